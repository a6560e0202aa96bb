// The stock status builder on the database: the reviewed sheet, its
// selectors and reference date, the cut of a row's key for the drill-downs.
#include "SalesStockFixture.h"

#include "reports/StockStatus.h"

#include "app/SessionContext.h"

#include "db/StatementTrace.h"

#include <QTemporaryDir>

using namespace pos::db;
using namespace pos::app;
using namespace pos::reports;

namespace {

class StockStatusTest : public SalesStockTest
{
protected:
    // Column A and the store stock (F) of every row but the total.
    static QStringList rows(const SheetModel& sheet)
    {
        QStringList list;
        for (int r = 1; r < sheet.maxRow(); ++r)
            list << sheet.text(r, 1) + QLatin1Char('=') + sheet.text(r, 6);
        return list;
    }
};

TEST_F(StockStatusTest, AllVariantsMatchTheReviewedSheet)
{
    loadStockTotals();
    StockStatusReport report;
    const SheetModel sheet = build(report, QStringLiteral("20261215"));
    expectGolden(sheet, QStringLiteral("POS2040R_20261215.csv"));
    // Column I carries the size position for the ledger; the total row leaves it empty.
    EXPECT_EQ(sheet.text(2, 9), QStringLiteral("03"));
    EXPECT_TRUE(sheet.isEmpty(sheet.maxRow(), 9));
    EXPECT_EQ(sheet.format(sheet.maxRow(), 2).top.style, 1);
}

struct SelectorCase
{
    const char* name;
    const char* date;
    QHash<QString, QString> options;
    QStringList choices;
    QStringList expected; // "key=store stock" per row
};

void PrintTo(const SelectorCase& c, std::ostream* os)
{
    *os << c.name;
}

class StockSelectorTest : public StockStatusTest, public ::testing::WithParamInterface<SelectorCase>
{
};

TEST_P(StockSelectorTest, RowsAndStock)
{
    loadStockTotals();
    StockStatusReport report;
    const SheetModel sheet =
        build(report, QString::fromLatin1(GetParam().date), GetParam().options, GetParam().choices);
    EXPECT_EQ(rows(sheet), GetParam().expected) << database().backendName().toStdString();
}

const SelectorCase kSelectorCases[] = {
    // Zero store stock drops the sold-out size and the variant only others hold.
    {"InStockOnly",
     "20261215",
     {},
     {QStringLiteral("재고량이 있는것")},
     {"MJ241001-10-100=9", "MJ241001A-10-100=3"}},
    // A re-order shares its first 8 characters with the style: one row.
    {"ReordersMerged",
     "20261215",
     {},
     {StockStatusReport::kReordersMerged},
     {"MJ241001-10-095=0", "MJ241001-10-100=12", "MK240002-20-090=0"}},
    {"StylePrefix",
     "20261215",
     {{StockStatusReport::kStyleOption, QStringLiteral("mj241001a")}},
     {},
     {"MJ241001A-10-100=3"}},
    // A day earlier, the sale booked on the 15th is taken back out too.
    {"EarlierDate",
     "20261214",
     {},
     {},
     {"MJ241001-10-095=0", "MJ241001-10-100=10", "MJ241001A-10-100=3", "MK240002-20-090=0"}},
};

INSTANTIATE_TEST_SUITE_P(Selectors, StockSelectorTest, ::testing::ValuesIn(kSelectorCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(StockStatusTest, NoMatchingStyleIsNoDataAndTheStatementIsKept)
{
    loadStockTotals();
    QTemporaryDir dir;
    const StatementTrace trace(dir.path());
    StockStatusReport report;
    SheetModel sheet;
    report.setupTemplate(sheet);
    ReportParams params{
        kStore, QStringLiteral("20261215"), {{StockStatusReport::kStyleOption, "ZZ"}}, {}, &trace};
    EXPECT_EQ(report.build(session(), params, sheet).status, ReportOutcome::Status::NoData);
    QFile kept(trace.pathOf(QStringLiteral("sql.sql")));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    const QString sql = QString::fromUtf8(kept.readAll());
    EXPECT_TRUE(sql.contains(QStringLiteral(":p_품번"))) << "placeholders, not values";
    EXPECT_FALSE(sql.contains(QStringLiteral("ZZ%")));
}

TEST_F(StockStatusTest, ChartShowsTheStoreStockPerSize)
{
    loadStockTotals();
    StockStatusReport report;
    build(report, QStringLiteral("20261215"), {{StockStatusReport::kStyleOption, kStyle}});
    const ReportChart chart = report.chart();
    EXPECT_EQ(chart.categories, (QStringList{QStringLiteral("095"), QStringLiteral("100")}));
    EXPECT_EQ(chart.values, (QList<double>{0, 12}));
    EXPECT_TRUE(chart.title.contains(kStyle));
}

TEST(StockRowKeyTest, CutByTheBarcodeLayout)
{
    struct Case
    {
        const char* text;
        BarcodeLayout layout;
        bool merged;
        const char* style;
        const char* colour;
        const char* size;
    };
    const BarcodeLayout eight{1, 8, 9, 2, 11, 3};
    const BarcodeLayout nine{1, 9, 10, 2, 12, 3};
    const Case cases[] = {
        {"MJ241001-10-100", eight, false, "MJ241001", "10", "100"},
        {"MJ241001-10-100", eight, true, "MJ241001", "10", "100"},
        {"MJ241001A-10-100", nine, false, "MJ241001A", "10", "100"},
        // Merged re-orders keep 8 characters of a 9-character style.
        {"MJ241001-10-100", nine, true, "MJ241001", "10", "100"},
        {"총계", eight, false, "총계", "", ""},
    };
    for (const Case& c : cases) {
        const StockRowKeys keys = CutStockRowKey(QString::fromUtf8(c.text), c.layout, c.merged);
        EXPECT_EQ(keys.style, QString::fromUtf8(c.style)) << c.text << " merged " << c.merged;
        EXPECT_EQ(keys.colour, QString::fromUtf8(c.colour)) << c.text;
        EXPECT_EQ(keys.size, QString::fromUtf8(c.size)) << c.text;
    }
}

} // namespace
