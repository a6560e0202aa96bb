// Arrival and return summaries: the monthly sheets by date, kind and state
// and the daily sheets by product and price, for transfers between stores
// and head-office documents, without re-purchases.
#include "MovementFixture.h"

#include "reports/ArrivalReturnReports.h"
#include "reports/SheetModel.h"

using namespace pos::reports;

namespace {

class ArrivalReturnTest : public MovementTest
{
protected:
    void loadMonth()
    {
        partners();
        // The 3rd: one product arrives from head office at two prices, plus a
        // re-purchase issue that stays out; one transfer in taken in, one pending.
        shipment("20261203", kA, "0001", "0001", "0", "0", "090", "01", "3", "100000");
        shipment("20261203", kA, "0001", "0002", "0", "0", "090", "01", "2", "90000", "25", "67500");
        shipment("20261203", kA, "0002", "0001", "0", "1", "090", "01", "9", "100000");
        transfer("20261203", QStringLiteral("A1002"), kA, "0001", "1", "100000", "1");
        transfer("20261203", QStringLiteral("A1003"), kA, "0002", "2", "100000", "0");
        // The 5th: a return to head office and a transfer out not yet taken in.
        shipment("20261205", kA, "0003", "0001", "1", "0", "095", "02", "1", "100000");
        shipment("20261205", kA, "0004", "0001", "1", "1", "095", "02", "4", "100000");
        transfer("20261205", kA, QStringLiteral("A1002"), "0003", "1", "100000", "0");
        // Another store's document and another month.
        shipment("20261204", QStringLiteral("A1002"), "0001", "0001", "0", "0", "090", "01", "7", "100000");
        shipment("20261103", kA, "0001", "0001", "0", "0", "090", "01", "6", "100000");
    }

    template <typename Report> SheetModel build(const QString& store, const QString& date)
    {
        SheetModel sheet;
        Report report;
        report.setupTemplate(sheet);
        ReportParams params;
        params.storeCode = store;
        params.date = date;
        // Each store reads its sheets under its own login.
        std::unique_ptr<pos::db::Session> other;
        if (store != loginStore())
            other = openStoreSession(store);
        const ReportOutcome outcome = report.build(other ? *other : session(), params, sheet);
        EXPECT_TRUE(outcome.ok()) << outcome.error.toStdString();
        return sheet;
    }

    static QStringList column(const SheetModel& sheet, int col)
    {
        QStringList cells;
        for (int r = 1; r <= sheet.maxRow(); ++r)
            cells << sheet.text(r, col);
        return cells;
    }
};

TEST_F(ArrivalReturnTest, MonthlyArrivalsMatchTheReviewedSheet)
{
    loadMonth();
    const SheetModel sheet = build<MonthlyArrivalsReport>(kA, QStringLiteral("202612"));
    expectGolden(QStringLiteral("POS2100R_202612.csv"), sheet);
    // A date with a taken-in and a pending transfer gives two rows.
    EXPECT_EQ(column(sheet, 5), (QStringList{"미처리", "자료처리", "자료처리", ""}));
    EXPECT_EQ(sheet.text(4, 1), QStringLiteral("총계"));
    EXPECT_EQ(sheet.text(4, 3), QStringLiteral("8"));
}

TEST_F(ArrivalReturnTest, MonthlyReturnsMatchTheReviewedSheet)
{
    loadMonth();
    const SheetModel sheet = build<MonthlyReturnsReport>(kA, QStringLiteral("202612"));
    expectGolden(QStringLiteral("POS2110R_202612.csv"), sheet);
    EXPECT_EQ(sheet.columnHeading(4), QStringLiteral("반품금액"));
}

// A transfer the receiver has not taken in is pending on both sides.
TEST_F(ArrivalReturnTest, PendingTransferShowsForSenderAndReceiver)
{
    loadMonth();
    const SheetModel sent = build<MonthlyReturnsReport>(kA, QStringLiteral("202612"));
    const SheetModel received =
        build<MonthlyArrivalsReport>(QStringLiteral("A1002"), QStringLiteral("202612"));
    EXPECT_EQ(sent.text(1, 2), QStringLiteral("이동"));
    EXPECT_EQ(sent.text(1, 5), QStringLiteral("미처리"));
    ASSERT_EQ(received.maxRow(), 3) << "the transfer in and A1002's own arrival";
    EXPECT_EQ(received.text(1, 1), QStringLiteral("2026/12/04"));
    EXPECT_EQ(received.text(2, 1), QStringLiteral("2026/12/05"));
    EXPECT_EQ(received.text(2, 5), QStringLiteral("미처리"));
}

TEST_F(ArrivalReturnTest, DailyArrivalsByProductAndPrice)
{
    loadMonth();
    const SheetModel sheet = build<DailyArrivalsReport>(kA, QStringLiteral("20261203"));
    expectGolden(QStringLiteral("POS2101R_20261203.csv"), sheet);
    EXPECT_TRUE(sheet.isEmpty(1, 1)) << "rows start on row 2";
    // The product that came at two prices has two rows.
    EXPECT_EQ(column(sheet, 7).count(QStringLiteral("100,000")), 3);
    EXPECT_EQ(sheet.text(sheet.maxRow(), 3), QStringLiteral("8"));
}

TEST_F(ArrivalReturnTest, DailyReturnsNameTheReceivingStore)
{
    loadMonth();
    const SheetModel sheet = build<DailyReturnsReport>(kA, QStringLiteral("20261205"));
    expectGolden(QStringLiteral("POS2111R_20261205.csv"), sheet);
    EXPECT_EQ(sheet.text(2, 9), QStringLiteral("신세계강남"));
    EXPECT_EQ(sheet.text(2, 4), QStringLiteral("30")) << "the sender's own rate";
}

// An empty month or an unusable date (a double-click on the total row) gives
// a total row of zeros and no message.
TEST_F(ArrivalReturnTest, NothingFoundGivesATotalRowOfZeros)
{
    loadMonth();
    const SheetModel month = build<MonthlyArrivalsReport>(kA, QStringLiteral("202601"));
    EXPECT_EQ(month.maxRow(), 1);
    EXPECT_EQ(month.text(1, 1), QStringLiteral("총계"));
    EXPECT_EQ(month.text(1, 3), QStringLiteral("0"));
    const SheetModel day = build<DailyArrivalsReport>(kA, QString());
    EXPECT_EQ(day.maxRow(), 2);
    EXPECT_EQ(day.text(2, 1), QStringLiteral("총계"));
    EXPECT_EQ(day.text(2, 8), QStringLiteral("0"));
}

} // namespace
