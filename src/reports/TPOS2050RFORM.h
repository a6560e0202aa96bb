#pragma once

#include "reports/ReportForm.h"

namespace pos::reports {

class ReportChoiceBar;

// 일별 수불 현황: the month of the reference date, day by day, for the sale
// type chosen. There is no "  조회": choosing a sale type runs the inquiry,
// and changing the date clears the choice so the same type can run again.
class TPOS2050RFORM : public ReportForm
{
    Q_OBJECT
public:
    explicit TPOS2050RFORM(app::AppServices& services, QWidget* parent = nullptr);
    ReportChoiceBar* saleTypes() const { return m_saleTypes; }

protected:
    ReportParams params() const override;

private:
    ReportChoiceBar* m_saleTypes;
};

} // namespace pos::reports
