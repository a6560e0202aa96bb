#pragma once

#include "reports/ReportBuilder.h"

#include <QString>

namespace pos::reports {

// 일별 수불 현황: for the month of the reference date, the stock carried over
// from the previous month, one row per day with movements up to that date
// (arrivals, returns, sales, other movements and the running stock) and a
// total row. The sale-type choice filters every figure.
class ReceiptsIssuesReport : public ReportBuilder
{
public:
    // The carried-over stock and the day rows of the month, summed per 일자
    // in ascending order (:p_매장코드, :p_시작일자, :p_기준일자, :p_From구분, :p_To구분).
    static QString statementSql();
    // The file that keeps the statement's text.
    static inline const QString kTraceFile = QStringLiteral("POS2.SQL");

    void setupTemplate(SheetModel& sheet) const override;
    ReportOutcome build(db::Session& session, const ReportParams& params, SheetModel& sheet) override;
};

} // namespace pos::reports
