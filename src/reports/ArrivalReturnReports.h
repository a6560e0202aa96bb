#pragma once

#include "reports/ReportBuilder.h"

#include <QString>

namespace pos::reports {

// Which goods a summary follows: those that reached the store (from head
// office and from other stores) or those that left it (back to head office
// and to other stores). Re-purchase documents are left out of both.
enum class GoodsFlow
{
    Arrivals,
    Returns
};

// 월 입점 현황 / 월 반품 현황: per date of a month, the goods moved by kind
// ("이동" between stores, "정상" with head office) and processing state, with
// quantity, amount at sale price and a total row.
class MonthlyFlowReport : public ReportBuilder
{
public:
    explicit MonthlyFlowReport(GoodsFlow flow) : m_flow(flow) {}
    // Rows of the month by date, kind and state (:p_매장코드, :p_From일자, :p_To일자).
    static QString statementSql(GoodsFlow flow);
    // "20261215" as the sheet shows it: "2026/12/15".
    static QString displayDate(const QString& yyyymmdd);

    void setupTemplate(SheetModel& sheet) const override;
    ReportOutcome build(db::Session& session, const ReportParams& params, SheetModel& sheet) override;

private:
    GoodsFlow m_flow;
};

// 일별 입점 현황 / 일별 반품 현황: one day's goods per product, kind and
// price, with the commission rate, supply and sale figures and the other
// store of a transfer; rows from row 2, then a total row.
class DailyFlowReport : public ReportBuilder
{
public:
    explicit DailyFlowReport(GoodsFlow flow) : m_flow(flow) {}
    // Rows of the day by product and price (:p_매장코드, :p_판매일자).
    static QString statementSql(GoodsFlow flow);

    void setupTemplate(SheetModel& sheet) const override;
    ReportOutcome build(db::Session& session, const ReportParams& params, SheetModel& sheet) override;

private:
    GoodsFlow m_flow;
};

class MonthlyArrivalsReport : public MonthlyFlowReport
{
public:
    MonthlyArrivalsReport() : MonthlyFlowReport(GoodsFlow::Arrivals) {}
};

class MonthlyReturnsReport : public MonthlyFlowReport
{
public:
    MonthlyReturnsReport() : MonthlyFlowReport(GoodsFlow::Returns) {}
};

class DailyArrivalsReport : public DailyFlowReport
{
public:
    DailyArrivalsReport() : DailyFlowReport(GoodsFlow::Arrivals) {}
};

class DailyReturnsReport : public DailyFlowReport
{
public:
    DailyReturnsReport() : DailyFlowReport(GoodsFlow::Returns) {}
};

} // namespace pos::reports
