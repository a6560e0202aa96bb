#pragma once

#include "reports/ReportForm.h"

class QRadioButton;

namespace pos::reports {

// 고객별 구매 현황: the customers who bought in the store during the period
// "구매기간", ranked by the number of purchases, the quantity or the amount.
// Enter in the to-date box or "  조회" runs it; a double-click on a row opens
// that customer's purchase ledger for the same period.
class TPOS2060RFORM : public ReportForm
{
    Q_OBJECT
public:
    explicit TPOS2060RFORM(app::AppServices& services, QWidget* parent = nullptr);

    app::DateEdit* toDateBox() const { return m_to; }
    // Opens the ledger of the customer on sheet row `row` (as a double-click does).
    QWidget* openLedger(int row);

protected:
    ReportParams params() const override;

private:
    app::DateEdit* m_to;
    QList<QRadioButton*> m_ranks;
};

} // namespace pos::reports
