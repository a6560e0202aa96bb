// The four stock drill-downs on the database: the reviewed sheets of one
// variant's history, the keys of the total row, the kept statement.
#include "SalesStockFixture.h"

#include "reports/StockDrillDown.h"
#include "reports/StockStatus.h"

#include "app/SessionContext.h"

#include "db/StatementTrace.h"

#include <QTemporaryDir>

#include <functional>
#include <memory>

using namespace pos::db;
using namespace pos::app;
using namespace pos::reports;

namespace {

// The blanks around the style are deliberate: the ledger test finds its full history with these
// keys, so they must be stripped on the way to the query.
const QHash<QString, QString> kLedgerKeys{{DrillDownKeys::kStyle, QStringLiteral(" MJ241001 ")},
                                          {DrillDownKeys::kColour, QStringLiteral("10")},
                                          {DrillDownKeys::kSize, QStringLiteral("100")},
                                          {DrillDownKeys::kSizePosition, QStringLiteral("03")}};

struct DrillDownCase
{
    const char* name;
    // A factory and not a report object, so that each test builds a fresh report and no state
    // passes from one test to the next.
    std::function<std::unique_ptr<ReportBuilder>()> make;
    const char* golden;
};

// googletest finds this by its name and signature and uses it to print the parameter; without it a
// failing case would be shown as raw bytes.
void PrintTo(const DrillDownCase& c, std::ostream* os)
{
    *os << c.name;
}

class StockDrillDownTest : public SalesStockTest, public ::testing::WithParamInterface<DrillDownCase>
{
};

TEST_P(StockDrillDownTest, HistoryMatchesTheReviewedSheet)
{
    loadHistory();
    const std::unique_ptr<ReportBuilder> report = GetParam().make();
    SheetModel sheet = build(*report, QStringLiteral("20261215"), kLedgerKeys);
    expectGolden(sheet, QString::fromLatin1(GetParam().golden));
    // The total is the last row whatever the number of movements, so it is addressed through
    // maxRow(); the line above it is checked on the same row.
    EXPECT_EQ(sheet.text(sheet.maxRow(), 1), QStringLiteral("총계"));
    EXPECT_EQ(sheet.format(sheet.maxRow(), 1).top.style, 1);
    EXPECT_FALSE(sheet.takeFocusRequest()) << "a drill-down leaves the focus where it is";
}

TEST_P(StockDrillDownTest, TheTotalRowCutIntoKeysFindsNothing)
{
    loadHistory();
    // The text of the total row has no style, colour and size to cut: its two characters all land
    // in the style, and colour and size come out empty. Opening a drill-down from that row
    // therefore asks for a style that doesn't exist.
    const StockRowKeys cut = CutStockRowKey(QStringLiteral("총계"), BarcodeLayout{1, 8, 9, 2, 11, 3}, false);
    const std::unique_ptr<ReportBuilder> report = GetParam().make();
    SheetModel sheet;
    report->setupTemplate(sheet);
    ReportParams params{kStore,
                        QStringLiteral("20261215"),
                        {{DrillDownKeys::kStyle, cut.style},
                         {DrillDownKeys::kColour, cut.colour},
                         {DrillDownKeys::kSize, cut.size},
                         {DrillDownKeys::kSizePosition, QString()}},
                        {},
                        nullptr};
    // No match is reported as NoData, which a caller can tell from a failed query.
    EXPECT_EQ(report->build(session(), params, sheet).status, ReportOutcome::Status::NoData);
}

const DrillDownCase kDrillDowns[] = {
    {"Ledger", [] { return std::make_unique<ProductLedgerReport>(); }, "POS2041R_20261215.csv"},
    {"Arrivals", [] { return std::make_unique<StockArrivalsReport>(); }, "POS2042R_20261215.csv"},
    {"Returns", [] { return std::make_unique<StockReturnsReport>(); }, "POS2043R_20261215.csv"},
    {"Sales", [] { return std::make_unique<StockSalesReport>(); }, "POS2044R_20261215.csv"},
};

// The name field becomes part of the test name, so it must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Reports, StockDrillDownTest, ::testing::ValuesIn(kDrillDowns),
                         [](const auto& info) { return std::string(info.param.name); });

class LedgerTest : public SalesStockTest
{
};

// The running stock: in by arrivals, out by returns, sales and adjustments;
// the total row ends on it.
TEST_F(LedgerTest, RunningStockAndSameDayRows)
{
    // Seven movement rows and the total. In row 4 an arrival of 2 and a return of 1 take the stock
    // from 11 to 12; in row 7 the sale and its refund cancel out and it stays at 9, which the
    // total row repeats.
    loadHistory();
    ProductLedgerReport report;
    const SheetModel sheet = build(report, QStringLiteral("20261215"), kLedgerKeys);
    QStringList stock;
    for (int r = 1; r <= sheet.maxRow(); ++r)
        stock << sheet.text(r, 7);
    EXPECT_EQ(stock, (QStringList{"10", "12", "11", "12", "10", "9", "9", "9"}));
    // One head-office row for an arrival and a return on the same date.
    EXPECT_EQ(sheet.text(4, 1), QStringLiteral("20261205"));
    EXPECT_EQ(sheet.text(4, 2), QStringLiteral("본사"));
    EXPECT_EQ(sheet.text(4, 3), QStringLiteral("2"));
    EXPECT_EQ(sheet.text(4, 4), QStringLiteral("1"));
    // A sale refunded on the same date nets to 0.
    EXPECT_EQ(sheet.text(7, 1), QStringLiteral("20261212"));
    EXPECT_EQ(sheet.text(7, 5), QStringLiteral("0"));
    // An earlier reference date ends the history there.
    const SheetModel earlier = build(report, QStringLiteral("20261201"), kLedgerKeys);
    // Two movements and the total. The total shows 12, the same figure the full history has after
    // its second row, so the end date cuts off later rows without changing the earlier ones.
    EXPECT_EQ(earlier.maxRow(), 3);
    EXPECT_EQ(earlier.text(3, 7), QStringLiteral("12"));
}

TEST_F(LedgerTest, SalesDrillDownKeepsItsStatementText)
{
    loadHistory();
    QTemporaryDir dir;
    // The trace writes into a directory of its own, so the file can hold nothing from another
    // test. It is declared before the parameters that point to it and outlives the build.
    const StatementTrace trace(dir.path());
    StockSalesReport report;
    SheetModel sheet;
    report.setupTemplate(sheet);
    ReportParams params{kStore, QStringLiteral("20261215"), kLedgerKeys, {}, &trace};
    ASSERT_TRUE(report.build(session(), params, sheet).ok());
    QFile kept(trace.pathOf(QStringLiteral("POS.SQL")));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    // The whole file is compared, not searched for a part, so it must hold this one statement and
    // nothing else; trimmed() only forgives blanks and line ends around it.
    EXPECT_EQ(QString::fromUtf8(kept.readAll()).trimmed(), StockSalesReport::salesSql());
}

} // namespace
