#pragma once

#include "reports/ReportForm.h"

namespace pos::reports {

class ReportChoiceBar;

// 재고 실사 현황: the store's stock-taking counts of a date for the sale type
// chosen. Choosing a sale type runs the inquiry; changing the date clears
// the choice.
class TPOS2120RFORM : public ReportForm
{
    Q_OBJECT
public:
    explicit TPOS2120RFORM(app::AppServices& services, QWidget* parent = nullptr);
    ReportChoiceBar* saleTypes() const { return m_saleTypes; }

protected:
    ReportParams params() const override;

private:
    ReportChoiceBar* m_saleTypes;
};

} // namespace pos::reports
