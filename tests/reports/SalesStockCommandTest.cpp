// `pos-admin report` for the sales and stock reports: the same sheets as the
// screens, selectors by --choose, drill-down keys by --option, and the chart
// as a PNG file and as its own page of the PDF.
#include "SalesStockFixture.h"

#include "reports/ReportChartView.h"
#include "reports/ReportCommand.h"

#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>

using namespace pos::db;
using namespace pos::reports;

namespace {

// Checks the sales and stock reports from command line to finished file. The inherited loaders
// insert rows, run() writes a report into the temporary folder, and read() brings the file back
// for comparison with a golden sheet or a search for single keys. Charts are checked through the
// pixels of the PNG and the page count of the PDF.
class SalesStockCommandTest : public SalesStockTest
{
protected:
    // An empty date leaves --date out altogether instead of passing an empty value. The extra
    // arguments go last, after the output file.
    int run(const QString& id, const QString& date, const QString& out, QStringList extra = {})
    {
        m_out.clear();
        m_err.clear();
        QTextStream o(&m_out);
        QTextStream e(&m_err);
        QStringList args{id, QStringLiteral("--store"), kStore, QStringLiteral("--out"), out};
        if (!date.isEmpty())
            args << QStringLiteral("--date") << date;
        ensureStoreRow(kStore);
        return RunReportCommandLine(args + extra, session(), o, e);
    }
    // A file that cannot be opened reads as empty bytes, so a missing report shows up as a failed
    // comparison.
    QByteArray read(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Counts page objects in the raw PDF. The [^s] keeps out the /Pages tree node, which would
    // otherwise add one. Latin-1 turns each byte into one character, so binary streams do not
    // disturb the search, but the page objects themselves must be stored uncompressed.
    static int pdfPages(const QByteArray& pdf)
    {
        return static_cast<int>(
            QString::fromLatin1(pdf).count(QRegularExpression(QStringLiteral("/Type\\s*/Page[^s]"))));
    }
    QString path(const char* name) const { return m_dir.filePath(QString::fromLatin1(name)); }

    QString m_out;
    QString m_err;
    QTemporaryDir m_dir;
};

TEST_F(SalesStockCommandTest, MonthWithItsChart)
{
    loadMonth();
    ASSERT_EQ(run("POS2020R", "202612", path("m.csv"), {"--chart", path("m.png")}), 0) << m_err.toStdString();
    EXPECT_EQ(read(path("m.csv")), golden(QStringLiteral("POS2020R_202612.csv")));
    const QImage png(path("m.png"));
    ASSERT_FALSE(png.isNull());
    EXPECT_EQ(png.size(), QSize(1200, 700));
    // Bars are drawn: some pixels carry the bar colour.
    int barPixels = 0;
    // Every second pixel in both directions is sampled, 600 x 350 points. The colour must match
    // exactly, so blended edge pixels do not count, and more than 100 hits means roughly 400
    // pixels of solid bar.
    for (int y = 0; y < png.height(); y += 2)
        for (int x = 0; x < png.width(); x += 2)
            barPixels += png.pixelColor(x, y) == QColor(0x3b, 0x6e, 0xa8);
    EXPECT_GT(barPixels, 100);

    // The PDF carries the chart on a page after the sheet's one.
    ASSERT_EQ(run("POS2020R", "202612", path("m.pdf")), 0) << m_err.toStdString();
    EXPECT_EQ(pdfPages(read(path("m.pdf"))), 2);
}

TEST_F(SalesStockCommandTest, ChartOnlyForReportsThatHaveOne)
{
    loadDay();
    EXPECT_EQ(run("POS2021R", "20261215", path("d.csv"), {"--chart", path("d.png")}), 2);
    EXPECT_TRUE(m_err.startsWith(QStringLiteral("차트가 없는 보고서입니다: POS2021R")))
        << m_err.toStdString();
    EXPECT_EQ(run("POS2020R", "202612", path("m.csv"), {"--chart", path("m.jpg")}), 2);
    EXPECT_TRUE(m_err.startsWith(QStringLiteral("--chart 는 .png 파일이어야 합니다"))) << m_err.toStdString();
    // The CSV path was valid, so its absence shows that a refused chart stops the whole run, not
    // just the picture.
    EXPECT_FALSE(QFile::exists(path("d.csv")));
}

TEST_F(SalesStockCommandTest, StockStatusSelectorsAndDrillDownKeys)
{
    loadStockTotals();
    loadHistory();
    ASSERT_EQ(run("POS2040R", "20261215", path("s.csv")), 0) << m_err.toStdString();
    EXPECT_EQ(read(path("s.csv")), golden(QStringLiteral("POS2040R_20261215.csv")));

    // The style key works as a prefix: MJ24 keeps MJ241001 and drops MK240002. The selector then
    // drops size 095, where 5 arrived and 5 were sold, leaving 0.
    ASSERT_EQ(
        run("POS2040R", "20261215", path("in.csv"), {"--choose", "재고량이있는것", "--option", "품번=MJ24"}),
        0)
        << m_err.toStdString();
    const QString inStock = QString::fromUtf8(read(path("in.csv")));
    EXPECT_TRUE(inStock.contains(QStringLiteral("MJ241001-10-100,")));
    EXPECT_FALSE(inStock.contains(QStringLiteral("MJ241001-10-095,")));
    EXPECT_FALSE(inStock.contains(QStringLiteral("MK240002")));

    // --option is repeated once per key; the four together name a single variant, as a drill-down
    // from a stock row would.
    ASSERT_EQ(run("POS2041R", "20261215", path("l.csv"),
                  {"--option", "품번=MJ241001", "--option", "색상=10", "--option", "사이즈=100", "--option",
                   "사이즈위치=03"}),
              0)
        << m_err.toStdString();
    EXPECT_EQ(read(path("l.csv")), golden(QStringLiteral("POS2041R_20261215.csv")));
    // The total row's label is no real style, so nothing matches. An empty result has its own exit
    // code, 3, apart from bad arguments and failures.
    EXPECT_EQ(run("POS2044R", "20261215", path("x.csv"), {"--option", "품번=총계"}), 3);
    EXPECT_EQ(m_err.trimmed(), QStringLiteral("[*] 자료가 존재하지 않습니다........"));
}

TEST_F(SalesStockCommandTest, HelpListsTheOptionsAndTheChart)
{
    m_out.clear();
    QTextStream o(&m_out);
    QTextStream e(&m_err);
    // Help needs neither --store nor --out and still exits 0.
    ASSERT_EQ(RunReportCommandLine({"POS2040R", "--help"}, session(), o, e), 0);
    for (const char* word :
         {"재고 현황", "--option 품번=", "--choose", "재고량이있는것", "리오다포함", "--chart"})
        EXPECT_TRUE(m_out.contains(QString::fromUtf8(word))) << word << "\n" << m_out.toStdString();
    // Both calls write to the same buffer; without this, the --chart from the first help text
    // would fail the last check.
    m_out.clear();
    ASSERT_EQ(RunReportCommandLine({"POS2041R", "--help"}, session(), o, e), 0);
    EXPECT_TRUE(m_out.contains(QStringLiteral("사이즈위치=")));
    EXPECT_FALSE(m_out.contains(QStringLiteral("--chart")));
}

} // namespace
