#pragma once

#include "reports/ReportBuilder.h"

#include <QString>

namespace pos::reports {

// The label of a sale category (`판매구분`) read as a whole number, or ""
// for anything else. The daily detail calls category 2 "2:행사".
QString SaleKindText(const QString& code, bool detail = false);

// 월 판매현황: one row per sale date of a month with the signed quantity,
// gross and net amounts of the store's sales, rentals and donations left out,
// and a red total row. Beside it a chart of the net amount per day.
class MonthlySalesReport : public ReportBuilder
{
public:
    // Sums per sale date between :p_시작일자 and :p_종료일자 (:p_매장코드).
    static QString monthSql();
    // "2026/12/15" for "20261215".
    static QString dateText(const QString& yyyymmdd);

    void setupTemplate(SheetModel& sheet) const override;
    ReportOutcome build(db::Session& session, const ReportParams& params, SheetModel& sheet) override;
    bool hasChart() const override { return true; }
    ReportChart chart() const override { return m_chart; }

private:
    ReportChart m_chart;
};

// 일별 판매 현황: for one date, the summary by work type, sale category and
// discount rate, a thick line, a blank row, then the detail by product and
// customer and the total row.
class DailySalesReport : public ReportBuilder
{
public:
    // Sums per work type, sale category and discount rate (:p_매장코드, :p_일자).
    static QString summarySql();
    // Sums per product and sale, anonymous sales and customer sales united (:p_매장코드, :p_일자).
    static QString detailSql();

    void setupTemplate(SheetModel& sheet) const override;
    ReportOutcome build(db::Session& session, const ReportParams& params, SheetModel& sheet) override;
};

} // namespace pos::reports
