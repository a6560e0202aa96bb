// Daily receipts and issues: the carried-over stock, the day rows of the
// month up to the reference date, the running stock and the sale-type filter.
#include "MovementFixture.h"

#include "reports/ReceiptsIssues.h"
#include "reports/SheetModel.h"

using namespace pos::reports;

namespace {

class ReceiptsIssuesTest : public MovementTest
{
protected:
    // Stock of 50 before November, 7 arrived in November, 4 of sale type '2';
    // December's movements on the 3rd, 5th, 10th and one after the
    // reference date (the 20th). The running totals hold them all.
    void loadMonth()
    {
        // Day rows of December.
        storeDay(kA, "20261203", "A", "0", kStyle, "10", "1000000");
        storeDay(kA, "20261203", "O", "0", kStyle, "2", "200000");
        storeDay(kA, "20261205", "K", "0", kStyle, "3", "300000");
        storeDay(kA, "20261205", "E", "0", kStyle, "1", "100000");
        storeDay(kA, "20261210", "9", "0", kStyle, "1", "100000");
        storeDay(kA, "20261210", "F", "0", kStyle, "2", "200000");
        storeDay(kA, "20261210", "O", "2", kStyle, "1", "80000");
        storeDay(kA, "20261220", "A", "0", kStyle, "5", "500000");
        // November, and another store's day: neither has a row.
        storeDay(kA, "20261130", "A", "0", kStyle, "7", "700000");
        storeDay(QStringLiteral("A1002"), "20261204", "A", "0", kStyle, "9", "900000");
        // Running totals since the start.
        storeYear(kA, "A", "0", kStyle, "10", "090", "01", "72", "7200000");
        storeYear(kA, "O", "0", kStyle, "10", "090", "01", "2", "200000");
        storeYear(kA, "K", "0", kStyle, "10", "090", "01", "3", "300000");
        storeYear(kA, "E", "0", kStyle, "10", "090", "01", "1", "100000");
        storeYear(kA, "9", "0", kStyle, "10", "090", "01", "1", "100000");
        storeYear(kA, "F", "0", kStyle, "10", "090", "01", "2", "200000");
        storeYear(kA, "A", "2", kStyle, "10", "090", "01", "4", "320000");
        storeYear(kA, "O", "2", kStyle, "10", "090", "01", "1", "80000");
        storeYear(QStringLiteral("A1002"), "A", "0", kStyle, "10", "090", "01", "9", "900000");
    }

    SheetModel build(const QString& date, const QString& choice)
    {
        SheetModel sheet;
        ReceiptsIssuesReport report;
        report.setupTemplate(sheet);
        ReportParams params;
        params.storeCode = kA;
        params.date = date;
        if (!choice.isEmpty())
            params.choices << choice;
        params.trace = &services().trace;
        const ReportOutcome outcome = report.build(session(), params, sheet);
        EXPECT_TRUE(outcome.ok()) << outcome.error.toStdString();
        return sheet;
    }
};

TEST_F(ReceiptsIssuesTest, MonthUpToTheReferenceDateMatchesTheReviewedSheet)
{
    loadMonth();
    const SheetModel sheet = build(QStringLiteral("20261215"), QStringLiteral("전체"));
    expectGolden(QStringLiteral("POS2050R_20261215.csv"), sheet);
    // The carried-over stock opens the sheet; the running stock ends where
    // the total row says, and the movement after the 15th is not in it.
    EXPECT_EQ(sheet.text(1, 1), QStringLiteral("전월이월"));
    EXPECT_EQ(sheet.text(1, 10), QStringLiteral("61"));
    EXPECT_EQ(sheet.text(4, 10), sheet.text(5, 10));
    EXPECT_EQ(sheet.text(5, 1), QStringLiteral("총계"));
    EXPECT_TRUE(sheet.format(5, 1).top.style == 1 && sheet.format(5, 1).bold);
    // Other movements show with their sign turned: one lost, two found is +1.
    EXPECT_EQ(sheet.text(4, 8), QStringLiteral("1"));
    EXPECT_TRUE(sheet.isNumber(4, 11));
    EXPECT_TRUE(traceFile(QStringLiteral("POS2.SQL")).contains(QStringLiteral(":p_기준일자")));
}

TEST_F(ReceiptsIssuesTest, PriceCutCountsOnlyItsOwnSaleType)
{
    loadMonth();
    const SheetModel sheet = build(QStringLiteral("20261215"), QStringLiteral("가격인하"));
    expectGolden(QStringLiteral("POS2050R_20261215_가격인하.csv"), sheet);
    EXPECT_EQ(sheet.maxRow(), 3);
    EXPECT_EQ(sheet.text(1, 10), QStringLiteral("4")) << "3 left now plus the one sold in December";
    EXPECT_EQ(sheet.text(2, 1), QStringLiteral("20261210"));
}

struct EmptyMonthCase
{
    const char* name;
    const char* date;
    bool withTotals;
    const char* stock; // J of the carried-over and the total row
};

class ReceiptsIssuesEmptyMonth : public ReceiptsIssuesTest,
                                 public ::testing::WithParamInterface<EmptyMonthCase>
{
};

// A month without movements still opens with the carried-over stock, even
// for a store without any totals.
TEST_P(ReceiptsIssuesEmptyMonth, HasTheCarriedOverAndTheTotalRow)
{
    if (GetParam().withTotals)
        loadMonth();
    const SheetModel sheet = build(QString::fromLatin1(GetParam().date), QString());
    ASSERT_EQ(sheet.maxRow(), 2);
    EXPECT_EQ(sheet.text(1, 1), QStringLiteral("전월이월"));
    EXPECT_EQ(sheet.text(1, 10), QString::fromLatin1(GetParam().stock));
    EXPECT_EQ(sheet.text(2, 1), QStringLiteral("총계"));
    EXPECT_EQ(sheet.text(2, 2), QStringLiteral("0"));
    EXPECT_EQ(sheet.text(2, 10), QString::fromLatin1(GetParam().stock));
}

INSTANTIATE_TEST_SUITE_P(Months, ReceiptsIssuesEmptyMonth,
                         ::testing::Values(EmptyMonthCase{"LaterMonth", "20270115", true, "72"},
                                           EmptyMonthCase{"BeforeTheFirstMovement", "20261202", true, "61"},
                                           EmptyMonthCase{"StoreWithoutTotals", "20261215", false, "0"}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
