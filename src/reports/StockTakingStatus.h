#pragma once

#include "reports/ReportBuilder.h"

#include <QString>

namespace pos::reports {

// 재고 실사 현황: what the store counted on a stock-taking date, per product
// variant (count, sale price, counted value) with a total row. The sale-type
// choice filters the count rows.
class StockTakingStatusReport : public ReportBuilder
{
public:
    // Counts of the day per variant (:p_매장코드, :p_실사일자, :p_From구분, :p_To구분).
    static QString statementSql();

    void setupTemplate(SheetModel& sheet) const override;
    ReportOutcome build(db::Session& session, const ReportParams& params, SheetModel& sheet) override;
};

} // namespace pos::reports
