#pragma once

#include "reports/ReportBuilder.h"

#include <QString>

namespace pos::reports {

// The daily store settlement: one sheet of the day's sales, their payment
// split and the stock movement from the opening to the closing stock.
class DailySettlementReport : public ReportBuilder
{
public:
    // Sales by work type and payments by kind, united (:p_매장코드, :p_일자).
    static QString salesAndPaymentsSql();
    // Stock movement of the day summed per class (:p_매장코드, :p_일자).
    static QString stockMovementSql();

    void setupTemplate(SheetModel& sheet) const override;
    ReportOutcome build(db::Session& session, const ReportParams& params, SheetModel& sheet) override;
};

} // namespace pos::reports
