#pragma once

#include "settings/DiscountPeriods.h"

#include <QWidget>

class QComboBox;
class QPushButton;

namespace pos::app {
struct AppServices;
class CalendarButton;
class DateEdit;
class TXStrGrid;
class UpperLineEdit;
} // namespace pos::app

namespace pos::settings {

// 할인 정보 등록: the store's discount periods, registered and deleted one at
// a time by their start date.
class TPOS1120MForm : public QWidget
{
    Q_OBJECT
public:
    explicit TPOS1120MForm(app::AppServices& services, QWidget* parent = nullptr);

    // The commands, as their buttons and keys run them.
    void lookUp();
    void registerPeriod();
    void deletePeriod();
    void chooseCommissionKind();
    // Copies grid row `row` (1..) into the boxes.
    void takeRow(int row);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void reload();
    void clearBoxes();

    app::AppServices& m_services;
    DiscountPeriods m_periods;
    app::DateEdit* m_start;
    app::CalendarButton* m_startCalendar;
    app::DateEdit* m_end;
    app::CalendarButton* m_endCalendar;
    app::UpperLineEdit* m_name;
    app::UpperLineEdit* m_rate;
    QComboBox* m_kind;
    app::UpperLineEdit* m_commissionRate;
    QPushButton* m_register;
    QPushButton* m_delete;
    QPushButton* m_close;
    app::TXStrGrid* m_grid;
    QList<QWidget*> m_enterOrder;
};

} // namespace pos::settings
