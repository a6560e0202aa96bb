// The monthly and daily sales status builders on the database: the reviewed
// sheets, the sale types each one counts, the daily report's two blocks.
#include "SalesStockFixture.h"

#include "reports/SalesStatus.h"

using namespace pos::db;
using namespace pos::reports;

namespace {

// Loads sale rows through the inherited fixture, has a report builder fill a sheet from them, and
// asserts on cells, formats and chart values. The expected totals are worked out from exactly
// those rows, so the rows must be in the database before a builder runs; only the label test needs
// none. The inherited build() makes a new sheet on each call and expects it to be filled, so an
// inquiry without data has to go to the builder directly. Where one builder runs twice, the test
// shows that its first inquiry leaves nothing behind.
class SalesStatusTest : public SalesStockTest
{
};

TEST_F(SalesStatusTest, MonthMatchesTheReviewedSheetWithARedTotal)
{
    loadMonth();
    MonthlySalesReport report;
    const SheetModel sheet = build(report, QStringLiteral("202612"));
    expectGolden(sheet, QStringLiteral("POS2020R_202612.csv"));
    ASSERT_EQ(sheet.maxRow(), 4) << "three dates and the total row";
    for (int c = 1; c <= 4; ++c) {
        // Colours keep red in the low byte, so 0x0000FF is red and 0 is black.
        EXPECT_EQ(sheet.format(4, c).fontColour, 0x0000FFu) << "total row in red, column " << c;
        EXPECT_TRUE(sheet.format(4, c).bold);
        EXPECT_EQ(sheet.format(4, c).top.style, 1);
        EXPECT_EQ(sheet.format(3, c).fontColour, 0u) << "date rows stay black";
    }
    EXPECT_TRUE(sheet.isNumber(4, 4));
}

TEST_F(SalesStatusTest, MonthChartHasEveryDayWithTheNetAmount)
{
    loadMonth();
    MonthlySalesReport report;
    build(report, QStringLiteral("202612"));
    const ReportChart chart = report.chart();
    // The chart has a slot for each day of December, even where the sheet has no row: day n sits
    // at index n - 1, so values[7] is the 8th.
    ASSERT_EQ(chart.categories.size(), 31);
    ASSERT_EQ(chart.values.size(), 31);
    EXPECT_EQ(chart.categories.first(), QStringLiteral("01"));
    EXPECT_DOUBLE_EQ(chart.values[0], 145000.0) << "190,000 + 50,000 - 95,000";
    EXPECT_DOUBLE_EQ(chart.values[7], 90000.0);
    // The 15th also has a line of work type 2 over 900,000; it adds nothing, which leaves the sale
    // of 270,000.
    EXPECT_DOUBLE_EQ(chart.values[14], 270000.0);
    EXPECT_DOUBLE_EQ(chart.values[4], 0.0) << "a day of rentals only";

    // An empty month clears both the sheet and the chart.
    SheetModel sheet;
    report.setupTemplate(sheet);
    // The fixture's build() would fail the test on any status but Filled. The report still holds
    // December's chart at this point, so a no-data path that skipped the reset would show below.
    const ReportOutcome outcome =
        report.build(session(), ReportParams{kStore, QStringLiteral("202610"), {}, {}, nullptr}, sheet);
    EXPECT_EQ(outcome.status, ReportOutcome::Status::NoData);
    EXPECT_TRUE(report.chart().isEmpty());
}

TEST_F(SalesStatusTest, DayMatchesTheReviewedSheet)
{
    loadDay();
    DailySalesReport report;
    const SheetModel sheet = build(report, QStringLiteral("20261215"));
    expectGolden(sheet, QStringLiteral("POS2021R_20261215.csv"));
}

// Rentals and donations are out of the month but in the day's summary and detail.
TEST_F(SalesStatusTest, RentalsCountInTheDayOnly)
{
    loadDay();
    MonthlySalesReport month;
    const SheetModel m = build(month, QStringLiteral("202612"));
    DailySalesReport day;
    const SheetModel d = build(day, QStringLiteral("20261215"));
    ASSERT_EQ(m.text(1, 1), QStringLiteral("2026/12/15"));
    const int total = d.maxRow();
    EXPECT_EQ(d.text(total, 1), QStringLiteral("총계"));
    // Net pieces of the 15th in the month: 2 + 1 - 1 + 1 + 1 = 4; the day has 5.
    EXPECT_EQ(d.number(total, 3), m.number(1, 2) + 1) << "the rental's one piece";
    // In money: 200,000 + 90,000 - 100,000 + 80,000 + 10,000 = 280,000 in the month, 330,000 in
    // the day.
    EXPECT_EQ(d.number(total, 6), m.number(1, 4) + 50000);
}

TEST_F(SalesStatusTest, OneSaleTypeGivesOneSummaryRowAThickLineAndABlankRow)
{
    addSales({{.date = "20261215", .slip = "0001", .quantity = "2", .actual = "200000"},
              {.date = "20261215", .slip = "0002", .size = "095", .sizePos = "02"}});
    DailySalesReport report;
    const SheetModel sheet = build(report, QStringLiteral("20261215"));
    // One summary row, the blank row, two detail rows and the total.
    ASSERT_EQ(sheet.maxRow(), 5);
    EXPECT_EQ(sheet.text(1, 1), QStringLiteral("판매"));
    EXPECT_EQ(sheet.text(1, 3), QStringLiteral("3"));
    for (int c = 1; c <= sheet.maxCol(); ++c) {
        EXPECT_EQ(sheet.format(1, c).bottom.style, 2) << "thick line under the summary, column " << c;
        EXPECT_TRUE(sheet.isEmpty(2, c)) << "blank row, column " << c;
    }
    // Detail rows do not follow the slips: size 095 is on slip 0002, yet stands before the 100 of
    // slip 0001.
    EXPECT_EQ(sheet.text(3, 1), QStringLiteral("MJ241001-10-095"));
    EXPECT_EQ(sheet.text(4, 1), QStringLiteral("MJ241001-10-100"));
    EXPECT_EQ(sheet.text(3, 7), QStringLiteral(" ")) << "a sale without a customer shows a single blank";
    EXPECT_EQ(sheet.text(5, 1), QStringLiteral("총계"));
    EXPECT_EQ(sheet.format(5, 1).fontColour, 0u) << "the daily total is black";

    // The next inquiry of another day drops the line of the last one.
    addSales({{.date = "20261216", .slip = "0001", .work = "1"}});
    const SheetModel next = build(report, QStringLiteral("20261216"));
    EXPECT_EQ(next.text(1, 1), QStringLiteral("환불"));
    EXPECT_EQ(next.text(1, 3), QStringLiteral("-1"));
}

TEST_F(SalesStatusTest, SaleCategoryLabels)
{
    struct Case
    {
        const char* code;
        const char* summary;
        const char* detail;
    };
    const Case cases[] = {{"0", "0:정상", "0:정상"},
                          {"1", "1:할인", "1:할인"},
                          {"2", "2:가격인하", "2:행사"},
                          {"3", "3:상설", "3:상설"},
                          {"4", "4:균일", "4:균일"},
                          {"5", "5:기타", "5:기타"},
                          {"6", "", ""},
                          {"A", "", ""},
                          {"", "", ""}};
    for (const Case& c : cases) {
        // Only code 2 reads differently in summary and detail. A code outside 0 to 5 gives an
        // empty text, not the code itself.
        EXPECT_EQ(SaleKindText(QString::fromLatin1(c.code)), QString::fromUtf8(c.summary)) << c.code;
        EXPECT_EQ(SaleKindText(QString::fromLatin1(c.code), true), QString::fromUtf8(c.detail)) << c.code;
    }
}

} // namespace
