#pragma once

#include "reports/ReportForm.h"

namespace pos::app {
class CalendarButton;
class DateEdit;
} // namespace pos::app

namespace pos::reports {

class ReportChoiceBar;

// 재매입 현황: the re-purchase movements of a period, by style or by date and
// style. Choosing a grouping runs the inquiry; choosing a kind runs it again
// when a grouping is chosen; changing either date clears the grouping.
class TPOS2130RFORM : public ReportForm
{
    Q_OBJECT
public:
    explicit TPOS2130RFORM(app::AppServices& services, QWidget* parent = nullptr);
    app::DateEdit* fromBox() const { return dateBox(); }
    app::DateEdit* toBox() const { return m_to; }
    ReportChoiceBar* kinds() const { return m_kinds; }
    ReportChoiceBar* groupings() const { return m_groupings; }

protected:
    ReportParams params() const override;

private:
    app::DateEdit* m_to;
    app::CalendarButton* m_toCalendar;
    ReportChoiceBar* m_kinds;
    ReportChoiceBar* m_groupings;
};

} // namespace pos::reports
