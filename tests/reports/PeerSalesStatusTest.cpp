// The peer brands' sales status: the ranking sheet in both layouts and both
// orders against golden files, ranks and block lines, the empty period, the
// screen's keys and the headless command.
#include "ScreenTest.h"

#include "app/Widgets.h"
#include "db/Statement.h"
#include "reports/PeerSalesStatus.h"
#include "reports/ReportCommand.h"
#include "reports/SheetExport.h"
#include "reports/SheetModel.h"
#include "reports/TPOS2030RFORM.h"

#include <QApplication>
#include <QDate>
#include <QFile>
#include <QImage>
#include <QPointer>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

using namespace pos::db;
using namespace pos::app;
using namespace pos::reports;

namespace {

// Holds one set of sales that every test here reads. SetUp writes the master rows; a test calls
// loadPeriod itself before it builds a report.
class PeerStatusTest : public ScreenTest
{
protected:
    // Three days of A1001 over the five brands, with ties:
    //  12/01  01 and 02 share 정상 500,000 (01 has more in total); 03 leads by total.
    //  12/02  04 and 05 are equal in everything: the code decides.
    //  12/03  02 alone; a code that is not a peer brand is left out.
    // Rows of another store and outside the period are not counted. A1001
    // follows only 01 and 02: the others are listed all the same.
    void SetUp() override
    {
        // googletest calls just the most derived SetUp, so the base one has to be called here,
        // ahead of the first insert.
        ScreenTest::SetUp();
        addStore(QStringLiteral("A1001"), QStringLiteral("롯데백화점 본점"));
        const char* brands[][2] = {
            {"01", "한결"}, {"02", "누리옴므"}, {"03", "바른신사"}, {"04", "도시정장"}, {"05", "모던클래식"}};
        for (const auto& b : brands)
            insertRow(QStringLiteral("공통기초코드"), {"구분", "코드", "코드명"}, {"OB", b[0], b[1]});
        // Code 09 does exist, but in group JB and not OB. The sale booked on 09 thus shows that a
        // brand must come from the right code group, not merely have a known code.
        insertRow(QStringLiteral("공통기초코드"), {"구분", "코드", "코드명"}, {"JB", "09", "회사원"});
        for (const char* code : {"01", "02"})
            insertRow(QStringLiteral("동업계코드"), {"매장코드", "동업계코드", "동업계명"},
                      {"A1001", code, "x"});
    }
    // Type "0" is the normal sale that the 정상순 order ranks by; the other types count towards the
    // total alone.
    void sale(const char* date, const char* store, const char* brand, const char* type, qint64 amount)
    {
        insertRow(QStringLiteral("영업타사일매출"),
                  {"판매일자", "매장코드", "동업계브랜드", "판매구분", "매출금액"},
                  {date, store, brand, type, Fixed4::fromInt(amount)});
    }
    void loadPeriod()
    {
        // Totals of the first day: brand 01 has 520,000, brand 02 has 510,000 and brand 03 has
        // 700,000. By normal sales the order is 01, 02, 03; by total it is 03, 01, 02.
        sale("20261201", "A1001", "01", "0", 500000);
        sale("20261201", "A1001", "01", "1", 20000);
        sale("20261201", "A1001", "02", "0", 500000);
        sale("20261201", "A1001", "02", "4", 10000);
        sale("20261201", "A1001", "03", "0", 300000);
        sale("20261201", "A1001", "03", "2", 400000);
        // Brand 05 goes in before 04, so a report that kept the order of insertion would fail the
        // tie that the code must decide.
        sale("20261202", "A1001", "05", "0", 100000);
        sale("20261202", "A1001", "04", "0", 100000);
        sale("20261203", "A1001", "02", "3", 50000);
        sale("20261203", "A1001", "09", "0", 900000); // not a peer brand
        sale("20261203", "A1002", "01", "0", 800000); // another store
        sale("20261130", "A1001", "01", "0", 700000); // before the period
    }
    // The layout goes into the choices first and the order second, the same sequence the command
    // line test uses.
    static ReportParams params(const QString& date, const QString& layout, const QString& order)
    {
        ReportParams p;
        p.storeCode = QStringLiteral("A1001");
        p.date = date;
        p.choices << layout << order;
        return p;
    }
    // A missing file reads as empty, so the comparison fails on the content without a message
    // about the file.
    static QByteArray golden(const QString& name)
    {
        QFile f(QStringLiteral(POS_REPORTS_GOLDEN_DIR) + QLatin1Char('/') + name);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Must run before golden() is called: with the variable set, the rewritten file is the one
    // then compared. Without it nothing is written.
    static void offerGolden(const QString& name, const QByteArray& actual)
    {
        if (!qEnvironmentVariableIsSet("POS_UPDATE_GOLDEN"))
            return;
        QFile f(QStringLiteral(POS_REPORTS_GOLDEN_DIR) + QLatin1Char('/') + name);
        if (f.open(QIODevice::WriteOnly))
            f.write(actual);
    }
};

// The layout and order are Korean choice texts and are read as UTF-8; the golden file name is
// plain ASCII.
struct LayoutCase
{
    const char* name;
    const char* layout;
    const char* order;
    const char* golden;
};

class PeerStatusLayouts : public PeerStatusTest, public ::testing::WithParamInterface<LayoutCase>
{
};

TEST_P(PeerStatusLayouts, SheetMatchesGolden)
{
    const LayoutCase c = GetParam();
    loadPeriod();
    PeerSalesStatusReport report;
    SheetModel sheet;
    report.setupTemplate(sheet);
    // The period runs to the 15th although the last sale is on the 3rd, so days without sales must
    // add no rows.
    const ReportOutcome outcome = report.build(
        session(), params("20261201~20261215", QString::fromUtf8(c.layout), QString::fromUtf8(c.order)),
        sheet);
    ASSERT_TRUE(outcome.ok()) << outcome.error.toStdString();
    const QByteArray csv = SheetCsv(sheet);
    offerGolden(QString::fromLatin1(c.golden), csv);
    EXPECT_EQ(csv.toStdString(), golden(QString::fromLatin1(c.golden)).toStdString());
}

// The four cases are both layouts crossed with both orders, each with its own golden file.
INSTANTIATE_TEST_SUITE_P(
    Choices, PeerStatusLayouts,
    ::testing::Values(LayoutCase{"WholeByNormal", "전체", "정상순", "POS2030R_whole_normal.csv"},
                      LayoutCase{"WholeByTotal", "전체", "합계순", "POS2030R_whole_total.csv"},
                      LayoutCase{"ByDateByNormal", "일자별", "정상순", "POS2030R_bydate_normal.csv"},
                      LayoutCase{"ByDateByTotal", "일자별", "합계순", "POS2030R_bydate_total.csv"}),
    [](const ::testing::TestParamInfo<LayoutCase>& info) { return std::string(info.param.name); });

TEST_F(PeerStatusTest, DateBlocksRestartTheRankUnderAThinLine)
{
    loadPeriod();
    PeerSalesStatusReport report;
    SheetModel sheet;
    report.setupTemplate(sheet);
    ASSERT_TRUE(report.build(session(), params("20261201~20261203", "일자별", "정상순"), sheet).ok());
    ASSERT_EQ(sheet.maxRow(), 6);
    // The days have three, two and one brands with sales, so their blocks begin at rows 1, 4 and
    // 6.
    const int blockStarts[] = {1, 4, 6};
    QStringList ranks, dates;
    for (int r = 1; r <= sheet.maxRow(); ++r) {
        ranks << sheet.text(r, 2);
        dates << sheet.text(r, 1);
        const bool starts =
            std::find(std::begin(blockStarts), std::end(blockStarts), r) != std::end(blockStarts);
        // The line must span all nine columns, and the rows inside a block must have none, so both
        // values are checked.
        for (int c = 1; c <= 9; ++c)
            EXPECT_EQ(sheet.format(r, c).top.style, starts ? 1 : 0) << "row " << r << " col " << c;
    }
    // Brands 04 and 05 are level on the second day and still get ranks 1 and 2; a tie does not
    // share a rank.
    EXPECT_EQ(ranks, (QStringList{"1", "2", "3", "1", "2", "1"}));
    // The date stands in the first row of its block and the rows below it are left empty.
    EXPECT_EQ(dates, (QStringList{"20261201", "", "", "20261202", "", "20261203"}));
    // The sheet is finished: bold, selection at A1.
    EXPECT_TRUE(sheet.format(6, 9).bold);
    // numberFormat() answers for the current selection, so A1 gives the empty format and moving
    // the selection to row 6, column 4 gives the amount format.
    EXPECT_EQ(sheet.numberFormat(), QString());
    sheet.selectRange(6, 4, 6, 4);
    EXPECT_EQ(sheet.numberFormat(), QStringLiteral("#,##0"));

    // The chart beside it: each brand's total over the whole period, lying bars, largest on top.
    const ReportChart chart = report.chart();
    EXPECT_EQ(chart.orientation, ReportChart::Orientation::Horizontal);
    EXPECT_EQ(chart.title, QStringLiteral("동업계 매출 순위 (2026/12/01 ~ 2026/12/03)"));
    // The chart ranks by total even though this sheet was built in 정상순 order. Brand 02 passes 01
    // over the period: 510,000 + 50,000 = 560,000 against 520,000. The equal brands 04 and 05 stay
    // in code order.
    EXPECT_EQ(chart.categories, (QStringList{"바른신사", "누리옴므", "한결", "도시정장", "모던클래식"}));
    EXPECT_EQ(chart.values, (QList<double>{700000, 560000, 520000, 100000, 100000}));
}

TEST_F(PeerStatusTest, APeriodWithoutPeerSalesHasNoData)
{
    loadPeriod();
    PeerSalesStatusReport report;
    SheetModel sheet;
    report.setupTemplate(sheet);
    // The period starts the day after the last sale, and the sales outside it must not leak into
    // the result or the chart.
    EXPECT_EQ(report.build(session(), params("20261204~20261231", "전체", "정상순"), sheet).status,
              ReportOutcome::Status::NoData);
    EXPECT_TRUE(report.chart().isEmpty());
}

TEST_F(PeerStatusTest, ScreenRunsFromTheToDateWithItsChoices)
{
    loadPeriod();
    QPointer<TPOS2030RFORM> form = new TPOS2030RFORM(services());
    form->show();
    QApplication::setActiveWindow(form);
    // Keyboard focus is reported just for widgets in the active window, so the hasFocus() check
    // below depends on this wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(form));
    EXPECT_EQ(form->windowTitle(), QStringLiteral("동업계 현황 [ POS2030R ]"));
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));
    EXPECT_EQ(form->dateBox()->value(), today);
    EXPECT_EQ(form->toDateBox()->value(), today);

    form->dateBox()->setFocus();
    // Selects today's date so that the typed digits replace it.
    form->dateBox()->selectAll();
    QTest::keyClicks(form->dateBox(), QStringLiteral("20261201"));
    QTest::keyClick(form->dateBox(), Qt::Key_Return);
    EXPECT_TRUE(form->toDateBox()->hasFocus());
    EXPECT_EQ(form->sheet().maxRow(), 1); // Enter in the from-date box does not run it
    // Set before the to-date is entered, because Return in that box runs the report with the
    // choices as they then stand.
    form->findChild<QRadioButton*>(QStringLiteral("totalOrderChoice"))->setChecked(true);
    form->toDateBox()->selectAll();
    QTest::keyClicks(form->toDateBox(), QStringLiteral("20261203"));
    QTest::keyClick(form->toDateBox(), Qt::Key_Return);
    EXPECT_TRUE(messages().empty()) << messages().texts().join('|').toStdString();
    // The whole-period layout has one row per brand, so five rows, with 전체 in the date column.
    ASSERT_EQ(form->sheet().maxRow(), 5);
    EXPECT_EQ(form->sheet().text(1, 1), QStringLiteral("전체"));
    EXPECT_EQ(form->sheet().text(1, 3), QStringLiteral("바른신사"));
    // Column 9 is the total: 300,000 + 400,000 for brand 03.
    EXPECT_EQ(form->sheet().text(1, 9), QStringLiteral("700,000"));
    delete form.data();
}

TEST_F(PeerStatusTest, HeadlessReportTakesThePeriodAndTheChoices)
{
    loadPeriod();
    QTemporaryDir dir;
    const QString csv = dir.filePath(QStringLiteral("peers.csv"));
    QString out, err;
    QTextStream o(&out), e(&err);
    const QString png = dir.filePath(QStringLiteral("peers.png"));
    // The period is element 4 of this list; the run without data below replaces it by that index,
    // so keep the position when adding arguments.
    const QStringList args{"POS2030R", "--store", "A1001",    "--date", "20261201~20261215",
                           "--choose", "일자별",  "--choose", "합계순", "--out",
                           csv,        "--chart", png};
    ensureStoreRow(QStringLiteral("A1001"));
    ASSERT_EQ(RunReportCommandLine(args, session(), o, e), 0) << err.toStdString();
    QFile f(csv);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The same golden file as the ByDateByTotal case, so the command must give exactly what a
    // direct build gives.
    EXPECT_EQ(f.readAll().toStdString(), golden(QStringLiteral("POS2030R_bydate_total.csv")).toStdString());
    // QImage is null when the file is missing or cannot be decoded, so this checks that a real
    // picture was written.
    QImage picture(png);
    ASSERT_FALSE(picture.isNull()) << "no chart picture written";
    EXPECT_GT(picture.width(), 200);

    QStringList empty = args;
    empty[4] = QStringLiteral("20270101~20270131");
    // Exit code 3 means that the period holds no data.
    EXPECT_EQ(RunReportCommandLine(empty, session(), o, e), 3);
}

} // namespace
