#pragma once

#include <QWidget>

struct AppServices;
class CalendarButton;
class DateEdit;
class NumberEdit;
class QLineEdit;
class QPushButton;
class TXStrGrid;
class WaitPanel;

// 입 점 조 회: the shipment slips head office booked to the store from a
// chosen day to the end of its month, and on a double-click the lines of one
// slip with their prices, commission and supply figures. Read only.
class TPOS1020MForm : public QWidget
{
    Q_OBJECT
public:
    explicit TPOS1020MForm(AppServices& services, QWidget* parent = nullptr);

    // Lists the slips of the date box's day to the end of its month.
    void search();
    // Shows the lines of the slip in row `row` of the slip list.
    void openSlip(int row);

private:
    AppServices& m_services;
    DateEdit* m_date;
    CalendarButton* m_calendar;
    QPushButton* m_search;
    QPushButton* m_close;
    TXStrGrid* m_slips;
    DateEdit* m_slipDate;
    QLineEdit* m_slipNumber;
    NumberEdit* m_commission;
    TXStrGrid* m_lines;
    TXStrGrid* m_total;
    WaitPanel* m_wait;
};
