#pragma once

#include "stock/TransferReceipt.h"

#include <QWidget>

class QPushButton;
class QRadioButton;

namespace pos::app {
struct AppServices;
class CalendarButton;
class DateEdit;
class TXStrGrid;
} // namespace pos::app

namespace pos::stock {

// R/T 반입: the transfers other stores sent to this store. The slip list
// shows a month's transfers still to be received (or already received); a
// double-click lists a sending store's lines of that day, "등록" marks them
// received on the receipt date and "삭제" takes the receipt of the selected
// slip back, after asking.
class TPOS1050MForm : public QWidget
{
    Q_OBJECT
public:
    explicit TPOS1050MForm(app::AppServices& services, QWidget* parent = nullptr);

    ReceiptMode mode() const;
    const QList<IncomingSlip>& slips() const { return m_slips; }
    const QList<IncomingLine>& openLines() const { return m_lines; }

    // The commands, as their keys, clicks and buttons run them.
    void refresh();
    void openSlip(int row);
    void toggleCheck(int row);
    void registerReceipt();
    void cancelReceipt();

private:
    void clearLines();
    void readError(const QString& error);

    app::AppServices& m_services;
    TransferReceiptStore m_store;
    QRadioButton* m_pending;
    QRadioButton* m_received;
    app::DateEdit* m_month;
    app::CalendarButton* m_monthCalendar;
    app::DateEdit* m_receiptDate;
    app::CalendarButton* m_receiptCalendar;
    QPushButton* m_register;
    QPushButton* m_delete;
    QPushButton* m_close;
    app::TXStrGrid* m_slipGrid;
    app::TXStrGrid* m_lineGrid;
    QList<IncomingSlip> m_slips;
    QList<IncomingLine> m_lines;
};

} // namespace pos::stock
