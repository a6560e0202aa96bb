// Stock-taking status by sale type, and re-purchase status by style or by
// date and style with its subtotals, lines and kinds.
#include "MovementFixture.h"

#include "reports/RepurchaseStatus.h"
#include "reports/SheetModel.h"
#include "reports/StockTakingStatus.h"

using namespace pos::reports;

namespace {

class StockTakingStatusTest : public MovementTest
{
protected:
    void loadCounts()
    {
        // Two counts of one variant add up; a price-cut variant; another day and store.
        count("20261210", kA, "0001", "000001", "0", "090", "2", "100000");
        count("20261210", kA, "0002", "000001", "0", "090", "1", "100000");
        count("20261210", kA, "0002", "000002", "2", "095", "1", "80000");
        count("20261211", kA, "0001", "000001", "0", "100", "5", "100000");
        count("20261210", QStringLiteral("A1002"), "0001", "000001", "0", "100", "4", "100000");
    }

    SheetModel build(const QString& date, const QString& choice)
    {
        SheetModel sheet;
        StockTakingStatusReport report;
        report.setupTemplate(sheet);
        ReportParams params{kA, date, {}, {choice}, nullptr};
        const ReportOutcome outcome = report.build(session(), params, sheet);
        EXPECT_TRUE(outcome.ok()) << outcome.error.toStdString();
        return sheet;
    }
};

TEST_F(StockTakingStatusTest, CountsOfTheDayMatchTheReviewedSheet)
{
    loadCounts();
    const SheetModel sheet = build(QStringLiteral("20261210"), QStringLiteral("전체"));
    expectGolden(QStringLiteral("POS2120R_20261210.csv"), sheet);
    EXPECT_EQ(sheet.text(1, 2), QStringLiteral("3"));
    EXPECT_EQ(sheet.text(3, 4), QStringLiteral("380,000"));
}

TEST_F(StockTakingStatusTest, SaleTypeAndEmptyDay)
{
    loadCounts();
    const SheetModel cut = build(QStringLiteral("20261210"), QStringLiteral("가격인하"));
    ASSERT_EQ(cut.maxRow(), 2);
    EXPECT_EQ(cut.text(1, 1), QStringLiteral("MJ241001-10-095"));
    EXPECT_EQ(cut.text(2, 4), QStringLiteral("80,000"));
    // A day without counts: only the total row, no message.
    const SheetModel empty = build(QStringLiteral("20261212"), QStringLiteral("정상"));
    ASSERT_EQ(empty.maxRow(), 1);
    EXPECT_EQ(empty.text(1, 1), QStringLiteral("총계"));
    EXPECT_EQ(empty.text(1, 2), QStringLiteral("0"));
}

class RepurchaseStatusTest : public MovementTest
{
protected:
    void loadPeriod()
    {
        levels();
        const QString j = QStringLiteral("MJ241001");
        const QString k = QStringLiteral("MK241301");
        const QString p = QStringLiteral("MP000001");
        storeDay(kA, "20261203", "L", "0", j, "2", "200000", "150000", "15000");
        storeDay(kA, "20261203", "B", "0", j, "1", "100000", "75000", "7500");
        storeDay(kA, "20261203", "M", "0", k, "1", "159000", "120000", "12000");
        storeDay(kA, "20261205", "C", "0", j, "3", "300000", "225000", "22500");
        // Returned and issued again: the total is 0 but the sums are not.
        storeDay(kA, "20261205", "L", "0", p, "1", "50000", "40000", "4000");
        storeDay(kA, "20261205", "B", "0", p, "1", "50000", "40000", "4000");
        // Left out: every sum 0, not a re-purchase, another store, outside the period.
        storeDay(kA, "20261205", "M", "0", QStringLiteral("MZ999999"), "0", "0");
        storeDay(kA, "20261205", "A", "0", j, "9", "900000");
        storeDay(QStringLiteral("A1002"), "20261205", "L", "0", j, "4", "400000");
        storeDay(kA, "20261216", "L", "0", j, "5", "500000");
    }

    ReportOutcome run(SheetModel& sheet, const QStringList& choices,
                      const QString& period = QStringLiteral("20261201~20261215"))
    {
        RepurchaseStatusReport report;
        ReportParams params{kA, period, {}, choices, nullptr};
        return report.build(session(), params, sheet);
    }
};

TEST_F(RepurchaseStatusTest, ByStyleGivesEachStyleAndTheTotal)
{
    loadPeriod();
    SheetModel sheet;
    ASSERT_TRUE(run(sheet, {QStringLiteral("품번")}).ok());
    expectGolden(QStringLiteral("POS2130R_품번_전체.csv"), sheet);
    EXPECT_EQ(sheet.maxCol(), 13);
    EXPECT_EQ(sheet.columnHeading(1), QStringLiteral("품번"));
    EXPECT_EQ(sheet.columnHeading(13), QStringLiteral("합계판매"));
    EXPECT_EQ(sheet.fixedCols(), 1);
    EXPECT_TRUE(sheet.isNumber(1, 2));
    EXPECT_EQ(sheet.text(sheet.maxRow(), 1), QStringLiteral("합계"));
}

TEST_F(RepurchaseStatusTest, ByDateShowsEachDateOnceWithItsSubtotal)
{
    loadPeriod();
    SheetModel sheet;
    ASSERT_TRUE(run(sheet, {QStringLiteral("일자"), QStringLiteral("전체")}).ok());
    expectGolden(QStringLiteral("POS2130R_일자_전체.csv"), sheet);
    // 12-03: two styles and the subtotal; 12-05: two styles and the subtotal; the total.
    ASSERT_EQ(sheet.maxRow(), 7);
    EXPECT_EQ(sheet.text(1, 1), QStringLiteral("2026-12-03"));
    EXPECT_TRUE(sheet.text(2, 1).isEmpty());
    EXPECT_EQ(sheet.text(3, 2), QStringLiteral("소계"));
    EXPECT_EQ(sheet.text(4, 1), QStringLiteral("2026-12-05"));
    // The date's first row has a teal line above it; the rows under it a white one in A.
    EXPECT_EQ(sheet.format(4, 5).top, (SheetEdge{1, 0x808000}));
    EXPECT_EQ(sheet.format(2, 1).top, (SheetEdge{1, 0xFFFFFF}));
    EXPECT_EQ(sheet.format(7, 1).top, (SheetEdge{1, 0x808000})) << "the total row starts a group too";
    EXPECT_TRUE(sheet.isNumber(1, 3) && !sheet.isNumber(1, 2));
}

struct KindCase
{
    const char* name;
    const char* kind;
    const char* styles; // column A, "|" between rows
};

class RepurchaseKinds : public RepurchaseStatusTest, public ::testing::WithParamInterface<KindCase>
{
};

TEST_P(RepurchaseKinds, SelectTheirMovementCodes)
{
    loadPeriod();
    SheetModel sheet;
    ASSERT_TRUE(run(sheet, {QString::fromUtf8(GetParam().kind), QStringLiteral("품번")}).ok());
    QStringList rows;
    for (int r = 1; r <= sheet.maxRow(); ++r)
        rows << sheet.text(r, 1);
    EXPECT_EQ(rows.join(QLatin1Char('|')), QString::fromUtf8(GetParam().styles));
}

INSTANTIATE_TEST_SUITE_P(Kinds, RepurchaseKinds,
                         ::testing::Values(KindCase{"Discount", "할인재매입", "MJ241001|MP000001|합계"},
                                           KindCase{"Stock", "재고재매입", "MJ241001|MK241301|합계"},
                                           KindCase{"All", "전체", "MJ241001|MK241301|MP000001|합계"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Nothing found: the no-data outcome, and the last result stays on the sheet.
TEST_F(RepurchaseStatusTest, EmptyPeriodKeepsTheSheet)
{
    loadPeriod();
    SheetModel sheet;
    ASSERT_TRUE(run(sheet, {QStringLiteral("일자")}).ok());
    const QByteArray before = sheetText(sheet);
    EXPECT_EQ(run(sheet, {QStringLiteral("품번")}, QStringLiteral("20260101~20260131")).status,
              ReportOutcome::Status::NoData);
    EXPECT_EQ(sheetText(sheet), before);
    // A new result replaces every column and line of the last one.
    ASSERT_TRUE(run(sheet, {QStringLiteral("품번")}).ok());
    EXPECT_EQ(sheet.maxRow(), 4);
    EXPECT_EQ(sheet.columnHeading(2), QStringLiteral("반품수량"));
    EXPECT_EQ(sheet.format(4, 3).top.style, 0) << "the teal line of the last result is gone";
}

} // namespace
