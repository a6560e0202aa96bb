#pragma once

#include <QWidget>

class QLineEdit;
class QPushButton;
namespace pos::app {
struct AppServices;
class CalendarButton;
class DateEdit;
class NumberEdit;
class TXStrGrid;
class WaitPanel;
} // namespace pos::app

namespace pos::stock {

// 입 점 조 회: the shipment slips head office booked to the store from a
// chosen day to the end of its month, and on a double-click the lines of one
// slip with their prices, commission and supply figures. Read only.
class TPOS1020MForm : public QWidget
{
    Q_OBJECT
public:
    explicit TPOS1020MForm(app::AppServices& services, QWidget* parent = nullptr);

    // Lists the slips of the date box's day to the end of its month.
    void search();
    // Shows the lines of the slip in row `row` of the slip list.
    void openSlip(int row);

private:
    app::AppServices& m_services;
    app::DateEdit* m_date;
    app::CalendarButton* m_calendar;
    QPushButton* m_search;
    QPushButton* m_close;
    app::TXStrGrid* m_slips;
    app::DateEdit* m_slipDate;
    QLineEdit* m_slipNumber;
    app::NumberEdit* m_commission;
    app::TXStrGrid* m_lines;
    app::TXStrGrid* m_total;
    app::WaitPanel* m_wait;
};

} // namespace pos::stock
