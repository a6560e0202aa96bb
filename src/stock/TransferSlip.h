#pragma once

#include "db/AmountRules.h"
#include "db/Fixed4.h"
#include "stock/ProductLookup.h"
#include "stock/ReturnSlip.h"
#include "stock/StockText.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <optional>

namespace pos::app {
struct AppServices;
}

namespace pos::stock {

// Columns of the transfer-out line grid. Columns 0 to 9 are shown; from 10 on
// the grid keeps the figures a save needs, hidden. Deleting a line moves
// columns 1 .. LastMoved; the numbers from NewSendNo on stay with their rows.
namespace TransferCol {
enum : int
{
    No = 0,
    Style = 1,
    Colour = 2,
    Size = 3,
    Quantity = 4,
    Price = 5,
    Rate = 6,
    Receiver = 7,
    ReceiverName = 8,
    SaleKind = 9,
    FirstHidden = 10,
    Brand = 11,
    SizePosition = 12,
    FirstPrice = 13,
    SendRounding = 14,
    SendVatKind = 15,
    SendVatHandling = 16,
    SendRate = 17,
    SendPrice = 18,
    RecvRounding = 21,
    RecvVatKind = 22,
    RecvVatHandling = 23,
    RecvRate = 24,
    RecvPrice = 25,
    Warehouse = 26,
    ReceiptFlag = 29,
    LastMoved = 30,
    NewSendNo = 31,
    NewSendSeq = 32,
    NewRecvNo = 33,
    NewRecvSeq = 34,
    SendNo = 35,
    SendSeq = 36,
    RecvNo = 37,
    RecvSeq = 38,
    Count = 39,
};
}

// The header texts of every grid column, hidden ones included.
QStringList TransferHeaders();

// A store's row of 공통거래처마스터 as the transfer screens read it.
struct StoreSettings
{
    QString code;        // 거래처코드
    QString name;        // 거래처약명
    QString rounding;    // 단수구분
    QString vatKind;     // 부가세구분
    QString vatHandling; // 부가세처리
    QString state;       // 진행구분: '0' trading, '3' business ended
};

// A transfer goes only to a store the receiving-store list offers: a store
// (거래처구분 'M') in business (진행구분 '0') other than the sender, whether
// the clerk picked it from the list or typed its code.
enum class ReceiverRefusal
{
    None,
    OwnStore,   // the signed-on store itself
    Unknown,    // no store of that code
    Ended,      // business ended ('3')
    NotTrading, // any other state than in business
};
// `store` is the receiver's row, nullptr when there is none.
ReceiverRefusal CheckReceiver(const QString& code, const QString& sender, const StoreSettings* store);
// What the clerk is told; "" for None.
QString ReceiverRefusalText(ReceiverRefusal refusal);

// One transfer line as the grid holds it (texts as shown or kept).
struct TransferLine
{
    QString style, colour, size;
    QString quantity;     // 이동수량
    QString price;        // the sender's current selling price as shown
    QString rate;         // the sender's commission rate as shown
    QString receiver;     // 반입매장코드
    QString receiverName; // 거래처약명 of the receiver
    QString saleKind;     // SaleKindLabel of the sender's price row
    QString brand;        // 브랜드
    QString sizePosition; // 사이즈위치, "00"
    QString firstPrice;   // 최초판매단가
    QString sendRounding; // the sender's 단수구분
    QString sendVatKind;  // the sender's 부가세구분
    QString sendVatHandling;
    QString sendRate;  // the sender's 매장수수료율, plain
    QString sendPrice; // the sender's 현판매단가, plain
    QString recvRounding;
    QString recvVatKind;
    QString recvVatHandling;
    QString recvRate;
    QString recvPrice;
    QString warehouse;   // 창고코드
    QString receiptFlag; // 인수증구분 of a loaded line
    // The numbers a loaded line is stored under; empty for a line not yet saved.
    QString sendNo, sendSeq, recvNo, recvSeq;

    bool hasStyle() const { return !style.trimmed().isEmpty(); }
    bool isStored() const { return !sendNo.isEmpty(); }
};

// The line a scan books: product, the sender's price row and settings, the
// receiver's price row and settings, and the warehouse.
TransferLine BookTransferLine(const ProductRow& product, const QString& style, const QString& colour,
                              const QString& size, const PriceRow& senderPrice, const StoreSettings& sender,
                              const PriceRow& receiverPrice, const StoreSettings& receiver,
                              const QString& warehouse);

// Both sides' supply figures of a line, each with that store's own price,
// commission rate, rounding and VAT kind. A store whose VAT kind is neither
// '0' nor '1' is figured without VAT, as kind '1'.
struct TransferFigures
{
    db::SupplyResult sending;
    db::SupplyResult receiving;
};
TransferFigures ComputeTransferFigures(const TransferLine& line, qint64 quantity);

// Sum of the quantities and of quantity x selling price over the lines with a
// style (separators removed, anything else counts as 0).
struct TransferTotals
{
    db::Fixed4 quantity;
    db::Fixed4 amount;
};
TransferTotals TransferTotal(const QList<TransferLine>& lines);

// Sum of the receipt flags of loaded lines; above 0 when any line was received.
int ReceiptSum(const QList<TransferLine>& lines);

// A line as a save writes it, with the four numbers it is stored under.
struct StoredTransferLine
{
    qint64 quantity = 0;
    QString sendNo, sendSeq, recvNo, recvSeq;
    TransferLine line;
};

// The lines a save stores: those with a style and a non-zero whole quantity
// (thousands separators allowed). Numbers are filled in by NumberTransferLines.
QList<StoredTransferLine> StorableTransferLines(const QList<TransferLine>& lines);

// Gives every storable line its numbers.
// - A new slip: the sending number `sendNo` on every line with the line's
//   grid position as its sending line number; per receiver one receiving
//   number from `nextReceiving` (called once per receiver, in order of first
//   appearance) and the line numbers "0001", "0002" ... in grid order.
// - A loaded slip: stored lines keep their numbers; a line added to it gets
//   the slip's sending number and the next free sending line number of the
//   slip, and the receiving number its receiver already has in the slip (the
//   next free line number under it) or a fresh one from `nextReceiving`.
// Grid positions are the 1-based positions in the list StorableTransferLines was given.
struct NumberingInput
{
    bool newSlip = true;
    QString sendNo;
};
template <class NextReceiving>
bool NumberTransferLines(QList<StoredTransferLine>& lines, const QList<int>& positions,
                         const NumberingInput& in, NextReceiving nextReceiving);

// Where each storable line sits in the grid (1-based), parallel to StorableTransferLines.
QList<int> StorablePositions(const QList<TransferLine>& lines);

// Reads and writes the signed-on store's transfer-out slips (영업수평이동
// rows with 반출매장코드 = the store). Save and delete tell the clerk
// themselves: refusals with their messages, database failures through
// RecoverFromWriteError.
class TransferSlipStore
{
public:
    explicit TransferSlipStore(app::AppServices& services) : m_services(services) {}

    // The stores a transfer may go to (see CheckReceiver), as "code:name", by code.
    bool receivingStores(QStringList* items, QString* error);
    // The warehouses, as "code:name", by code.
    bool warehouses(QStringList* items, QString* error);
    // True when the settings hold a row of kind '11' (any store).
    bool settingsReady(bool* ready, QString* error);
    // A store's partner row; false with an empty error when there is none.
    bool storeSettings(const QString& code, StoreSettings* out, QString* error);

    // The next sending number of the store and date ("0001" when there is none).
    bool nextNumber(const QString& date, QString* number, QString* error);
    // The lines stored under the slip number (as four digits).
    bool load(const QString& date, const QString& number, QList<TransferLine>* lines, QString* error);

    // Looks a product up for the receiving store `receiver` and books its
    // line; on a refusal the clerk is told and nothing is returned
    // (*productMissing when the product itself was not found).
    std::optional<TransferLine> bookProduct(const app::ProductCodeParts& parts, const QString& date,
                                            const QString& receiver, const QString& warehouse,
                                            const StoreSettings& sender, bool* productMissing = nullptr);

    // Stores the slip in one transaction. A new slip is written under fresh
    // sending and receiving numbers (*savedNumber tells the sending number);
    // a loaded slip replaces its stored rows. When another counter or store
    // takes a number meanwhile, fresh numbers are read and the save runs again.
    CommandOutcome save(const QString& date, const QString& number, const QString& receiver, bool newSlip,
                        const QList<TransferLine>& lines, QString* savedNumber);
    // Asks, then removes the slip's rows for the receiving store.
    CommandOutcome remove(const QString& date, const QString& number, const QString& receiver,
                          const QList<TransferLine>& lines);

private:
    enum class Attempt
    {
        Ok,
        Received,
        Conflict,
        Failed
    };
    Attempt saveOnce(const QString& date, const QString& number, bool newSlip,
                     const QList<TransferLine>& lines, QString* savedNumber);
    bool checkReceivers(const QString& receiver, const QList<TransferLine>& lines);
    // Reads the receiving store `code` into *out and tells the clerk when a
    // transfer cannot go there: at a scan as the other scan refusals, at a
    // save as a save's refusals. False on a refusal or a read error.
    bool openReceiver(const QString& code, bool atSave, StoreSettings* out);
    bool numbersTaken(const QString& date, const QList<StoredTransferLine>& stored);
    // The next sending number of `store` on `date`, or with `receiving` the
    // next receiving number of the receiving store `store`.
    bool maxNumber(bool receiving, const QString& date, const QString& store, QString* next);
    bool deleteOpenRows(const QString& date, const QString& number, const QString* receiver);
    bool receivedRows(const QString& date, const QString& number, int* count);
    CommandOutcome fail();

    app::AppServices& m_services;
};

// --- template -------------------------------------------------------------------------

template <class NextReceiving>
bool NumberTransferLines(QList<StoredTransferLine>& lines, const QList<int>& positions,
                         const NumberingInput& in, NextReceiving nextReceiving)
{
    struct Receiving
    {
        QString receiver, number;
        int lastSeq = 0;
    };
    QList<Receiving> receiving;
    auto slot = [&receiving](const QString& receiver, const QString& number) -> Receiving* {
        for (Receiving& r : receiving)
            if (r.receiver == receiver && (number.isEmpty() || r.number == number))
                return &r;
        return nullptr;
    };
    int lastSendSeq = 0;
    if (!in.newSlip) {
        for (const StoredTransferLine& s : std::as_const(lines)) {
            if (!s.line.isStored())
                continue;
            lastSendSeq = std::max(lastSendSeq, s.line.sendSeq.toInt());
            Receiving* r = slot(s.line.receiver, s.line.recvNo);
            if (!r) {
                receiving.append({s.line.receiver, s.line.recvNo, 0});
                r = &receiving.last();
            }
            r->lastSeq = std::max(r->lastSeq, s.line.recvSeq.toInt());
        }
    }
    for (int i = 0; i < lines.size(); ++i) {
        StoredTransferLine& s = lines[i];
        if (!in.newSlip && s.line.isStored()) {
            s.sendNo = s.line.sendNo;
            s.sendSeq = s.line.sendSeq;
            s.recvNo = s.line.recvNo;
            s.recvSeq = s.line.recvSeq;
            continue;
        }
        s.sendNo = in.sendNo;
        s.sendSeq = in.newSlip ? FourDigits(positions.value(i)) : FourDigits(++lastSendSeq);
        Receiving* r = slot(s.line.receiver, QString());
        if (!r) {
            QString number;
            if (!nextReceiving(s.line.receiver, &number))
                return false;
            receiving.append({s.line.receiver, number, 0});
            r = &receiving.last();
        }
        s.recvNo = r->number;
        s.recvSeq = FourDigits(++r->lastSeq);
    }
    return true;
}

} // namespace pos::stock
