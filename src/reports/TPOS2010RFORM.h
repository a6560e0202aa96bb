#pragma once

#include "reports/ReportForm.h"

namespace pos::reports {

// 일일 매장 정산서: the day's sales, payments and stock movement of the
// signed-on store, for the date in the date box (today on opening). Enter in
// the date box or "  조회" runs it.
//
// The sheet reads head office's data only: when this counter's journal still
// holds slips of the store and day that are not at the server yet, a note
// above the sheet says how many (the screen only; pos-admin report runs
// anywhere and reads no counter's journal).
class TPOS2010RFORM : public ReportForm
{
    Q_OBJECT
public:
    explicit TPOS2010RFORM(app::AppServices& services, QWidget* parent = nullptr);

    QLabel* unsentNote() const { return m_unsentNote; }

protected:
    void afterInquiry(const ReportOutcome& outcome) override;

private:
    QLabel* m_unsentNote;
};

} // namespace pos::reports
