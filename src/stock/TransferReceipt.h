#pragma once

#include "db/Fixed4.h"
#include "stock/ReturnSlip.h"

#include <QList>
#include <QString>

namespace pos::app {
struct AppServices;
}

namespace pos::stock {

// What the transfer-in screen lists: transfers still to be received, or
// those already received.
enum class ReceiptMode
{
    Pending,
    Received
};

// One transfer slip addressed to the store, as the slip list shows it.
struct IncomingSlip
{
    QString date;       // 발생일자
    QString sender;     // 반출매장코드
    QString senderName; // 거래처약명
    QString number;     // 반출번호
    db::Fixed4 quantity;
    db::Fixed4 supplyAmount; // sum of 반출공급금액
    db::Fixed4 saleAmount;   // sum of 이동수량 x 반출현판매단가
};

// One line of the transfers a store sent on a day.
struct IncomingLine
{
    QString style, colour, sizePosition, size;
    db::Fixed4 quantity;
    db::Fixed4 price;        // the sender's current selling price
    db::Fixed4 supplyPrice;  // the sender's unit supply price
    db::Fixed4 supplyAmount; // the sender's supply amount
    QString sender, senderName;
    QString date; // 발생일자
    QString sendNo, sendSeq;
    QString sizeGroup; // 사이즈구분 of the style
};

// The range of transfer dates a month box lists: its month's first day to
// its year and month followed by "31".
struct MonthRange
{
    QString from, to;
};
MonthRange MonthOf(const QString& date);

// The receiving side of store-to-store transfers: the rows of 영업수평이동
// addressed to the signed-on store. Only the receipt flag and date are written.
class TransferReceiptStore
{
public:
    explicit TransferReceiptStore(app::AppServices& services) : m_services(services) {}

    // The slips addressed to the store in the month of `monthDate`.
    bool listSlips(const QString& monthDate, ReceiptMode mode, QList<IncomingSlip>* slips, QString* error);
    // The lines of every slip `sender` sent on `date` in the mode's state.
    bool openSlip(const QString& date, const QString& sender, ReceiptMode mode, QList<IncomingLine>* lines,
                  QString* error);
    // Marks every line received on `receiptDate`, in one transaction. When the
    // sending store changed or deleted a line meanwhile (or it was received
    // already), nothing is written and the clerk is told to list again.
    CommandOutcome registerReceipt(const QList<IncomingLine>& lines, const QString& receiptDate);
    // Returns the lines of the one chosen slip to not received, after the
    // clerk said yes, in one transaction. Refused when a line was received on
    // a date before the closing date, or when the slip is no longer received
    // (another counter cancelled it meanwhile).
    CommandOutcome cancelReceipt(const IncomingSlip& slip);

private:
    CommandOutcome fail();
    // Locks every row the sending store sent the store on `date`, so that a
    // save or delete of the sender and this store's receipt wait for each
    // other instead of locking each other's rows crosswise.
    bool lockSendersDay(const QString& date, const QString& sender);
    // How many lines of the slip are received and the earliest date they were
    // received on (the transfer date where a receipt date is missing).
    bool receivedLines(const IncomingSlip& slip, int* count, QString* earliest);

    app::AppServices& m_services;
};

} // namespace pos::stock
