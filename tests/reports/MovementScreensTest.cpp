// The movement report screens driven as a clerk drives them: the monthly
// arrivals double-click, selectors that run the inquiry and are cleared by
// the date or product box, and the same reports without a display.
#include "MovementFixture.h"

#include "reports/GoodsFlowForms.h"
#include "reports/ReportChoiceBar.h"
#include "reports/ReportCommand.h"
#include "reports/SheetView.h"
#include "reports/TPOS2050RFORM.h"
#include "reports/TPOS2090RFORM.h"
#include "reports/TPOS2130RFORM.h"

#include "app/Widgets.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

using namespace pos::app;
using namespace pos::reports;

namespace {

// Drives the real forms with mouse and key events and reads the results back through the table
// model of the view. Forms made on the heap are left to TearDown; those on the stack are gone
// before it runs.
class MovementScreensTest : public MovementTest
{
protected:
    void TearDown() override
    {
        // Deleting a screen takes its own pop-ups along: hold every form by a guarded pointer.
        QList<QPointer<ReportForm>> forms;
        // Collecting and deleting are two passes, because deleting a form can destroy others that
        // are also in the list.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* form = qobject_cast<ReportForm*>(w))
                forms << form;
        // A form already destroyed with its owner has become a null pointer here, and deleting
        // null does nothing.
        for (const QPointer<ReportForm>& form : forms)
            delete form.data();
        // The base class is torn down last, after the forms that were built on its services.
        MovementTest::TearDown();
    }

    // Takes sheet coordinates, which start at 1, and shifts them to the model's, which start at 0:
    // cell 3,1 is index 2,0.
    static QString cell(ReportForm* form, int row, int col)
    {
        SheetTableModel* t = form->sheetView()->table();
        return t->data(t->index(row - 1, col - 1)).toString();
    }

    // A failed ASSERT returns from this helper alone; the calling test carries on and fails at its
    // next check.
    static void click(ReportChoiceBar* bar, const char* item)
    {
        QRadioButton* b = bar->button(QString::fromUtf8(item));
        ASSERT_TRUE(b) << item;
        // Four pixels from the left edge, at half height, lands on the round indicator. A radio
        // button reacts just on its indicator and label, so the middle of a wide button could miss
        // both.
        QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(4, b->height() / 2));
    }

    static void doubleClick(SheetView* view, int row, int col)
    {
        // Lets pending layout and paint events run first, so that the cell has its final place on
        // screen.
        QApplication::processEvents();
        // visualRect answers in viewport coordinates, which is why the clicks below go to the
        // viewport and not to the view.
        const QRect r = view->visualRect(view->model()->index(row - 1, col - 1));
        ASSERT_TRUE(r.isValid()) << "cell " << row << "," << col << " on screen";
        // A press selects the cell, the second click of a pair opens it.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, r.center());
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, r.center());
    }
};

TEST_F(MovementScreensTest, DoubleClickOnAMonthlyArrivalsRowOpensThatDay)
{
    partners();
    shipment("20261203", kA, "0001", "0001", "0", "0", "090", "01", "3", "100000");
    shipment("20261207", kA, "0002", "0001", "0", "0", "095", "02", "2", "100000");
    transfer("20261207", QStringLiteral("A1002"), kA, "0001", "1", "100000", "1");

    // Left for TearDown to delete, together with the day screens it opens.
    QPointer<TPOS2100RFORM> month = new TPOS2100RFORM(services());
    month->show();
    EXPECT_EQ(month->windowTitle(), QStringLiteral("월 입점 현황 [ POS2100R ]"));
    EXPECT_TRUE(month->statusLine()->isVisible());
    month->dateBox()->setValue(QStringLiteral("202612"));
    // Return in the date box runs the monthly inquiry; this screen needs no button press.
    QTest::keyClick(month->dateBox(), Qt::Key_Return);
    ASSERT_EQ(cell(month, 3, 1), QStringLiteral("2026/12/07"));

    // Row 3 is the 7th, as checked above. The day screen must receive it as 20261207, without the
    // slashes shown in the cell.
    doubleClick(month->sheetView(), 3, 3);
    QWidget* opened = nullptr;
    // The month form creates the day screen itself, so the test looks it up among the top-level
    // windows by object name. The static_cast below relies on that name.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("TPOS2101RFORM") && w->isVisible())
            opened = w;
    ASSERT_TRUE(opened) << "the daily arrivals screen";
    auto* day = static_cast<ReportForm*>(opened);
    EXPECT_EQ(day->windowTitle(), QStringLiteral("일별 입점 현황 [ POS2101R ]"));
    // The screen blocks input to the other windows, yet it opens without waiting to be closed, or
    // the double-click above would not have returned.
    EXPECT_EQ(day->windowModality(), Qt::ApplicationModal);
    EXPECT_EQ(day->dateBox()->value(), QStringLiteral("20261207"));
    // The 7th: the transfer and the head-office arrival, from row 2, then the total.
    EXPECT_EQ(cell(day, 2, 2), QStringLiteral("수평이동"));
    EXPECT_EQ(cell(day, 3, 1), QStringLiteral("MJ241001-10-095"));
    EXPECT_EQ(cell(day, 4, 1), QStringLiteral("총계"));
    // Two pieces from the head-office arrival and one from the transfer; the 3 pieces of the 3rd
    // are not in it.
    EXPECT_EQ(cell(day, 4, 3), QStringLiteral("3"));
    EXPECT_TRUE(messages().empty());

    // The total row hands over no date: a day screen with a total of zeros.
    ReportForm* empty = month->openDay(4);
    EXPECT_EQ(empty->dateBox()->value(), QString());
    EXPECT_EQ(cell(empty, 2, 1), QStringLiteral("총계"));
    EXPECT_EQ(cell(empty, 2, 3), QStringLiteral("0"));
}

// Covers both ways the date box can change: a key press that clears the choice, and a value set
// from code.
TEST_F(MovementScreensTest, SaleTypeRunsTheReceiptsAndTheDateClearsIt)
{
    storeYear(kA, "A", "0", kStyle, "10", "090", "01", "12", "1200000");
    storeYear(kA, "A", "2", kStyle, "10", "090", "01", "3", "240000");
    storeDay(kA, "20261203", "A", "0", kStyle, "2", "200000");
    TPOS2050RFORM form(services());
    // The form lives on the stack, so Qt must not delete it when it closes. The other stack forms
    // in these tests do the same.
    form.setAttribute(Qt::WA_DeleteOnClose, false);
    form.show();
    EXPECT_FALSE(form.inquireButton()->isVisible()) << "the selector runs the inquiry";
    EXPECT_EQ(form.saleTypes()->choice(), QString()) << "none chosen at first";
    form.dateBox()->setValue(QStringLiteral("20261215"));

    click(form.saleTypes(), "전체");
    // All types together: 12 + 3 from the year rows, less the 2 of the 3rd, is 13.
    EXPECT_EQ(cell(&form, 1, 10), QStringLiteral("13"));
    EXPECT_EQ(cell(&form, 2, 1), QStringLiteral("20261203"));
    click(form.saleTypes(), "가격인하");
    // Sale kind 2 has its 3 pieces in the year row and no day rows, so the total follows directly
    // in row 2.
    EXPECT_EQ(cell(&form, 1, 10), QStringLiteral("3"));
    EXPECT_EQ(cell(&form, 2, 1), QStringLiteral("총계"));

    // A new date clears the choice, so the same type runs again.
    QTest::keyClick(form.dateBox(), Qt::Key_Backspace);
    EXPECT_EQ(form.saleTypes()->choice(), QString());
    form.dateBox()->setValue(QStringLiteral("20261130"));
    click(form.saleTypes(), "가격인하");
    EXPECT_EQ(cell(&form, 1, 10), QStringLiteral("3"));
    EXPECT_TRUE(messages().empty());
}

// Two size groups are registered so that the headings can be seen to change: the sheet opens with
// the heading of group ZZ and switches to group TP once the product is known.
TEST_F(MovementScreensTest, StockByStoreTakesTheProductBox)
{
    partners();
    colourCode("10", "블랙");
    addProduct(kStyle, QStringLiteral("10"), QStringLiteral("090"), QStringLiteral("01"));
    sizeGroup("TP", "01", "090");
    sizeGroup("TP", "02", "095");
    sizeGroup("ZZ", "01", "S");
    storeYear(QStringLiteral("A1002"), "A", "0", kStyle, "10", "095", "02", "4", "400000");

    TPOS2090RFORM form(services());
    form.setAttribute(Qt::WA_DeleteOnClose, false);
    form.show();
    EXPECT_FALSE(form.dateBox()->isVisible()) << "no date on this screen";
    EXPECT_EQ(form.productBox()->accessibleName(), form.findChild<QLabel*>("productLabel")->text());
    // Section 3 counts from 0, so this is sheet column 4, the first size column.
    EXPECT_EQ(form.sheetView()->table()->headerData(3, Qt::Horizontal).toString(), QStringLiteral("S"))
        << "the opening size columns";

    form.productBox()->setFocus();
    // Style MJ241001, colour 10 and size 095 typed as one string. The keys are lower case to show
    // that the box turns them into capitals.
    QTest::keyClicks(form.productBox(), QStringLiteral("mj24100110095"));
    EXPECT_EQ(form.productBox()->text(), QStringLiteral("MJ24100110095"));
    click(form.saleTypes(), "정상");
    EXPECT_EQ(cell(&form, 1, 1), QStringLiteral("신세계강남"));
    EXPECT_EQ(cell(&form, 1, 2), QStringLiteral("10:블랙"));
    // Column 5 is position 02 of the group, where the year row put the 4 pieces; its heading,
    // section 4, must read 095.
    EXPECT_EQ(cell(&form, 1, 5), QStringLiteral("4"));
    EXPECT_EQ(form.sheetView()->table()->headerData(4, Qt::Horizontal).toString(), QStringLiteral("095"));
    QTest::keyClick(form.productBox(), Qt::Key_Backspace);
    EXPECT_EQ(form.saleTypes()->choice(), QString()) << "a changed product clears the choice";
}

// Each kind picks out one of the two rows: the class L row of the 3rd for the first kind clicked,
// the class C row of the 4th for the second. The date in row 1 therefore tells which inquiry ran
// last.
TEST_F(MovementScreensTest, RepurchaseRunsOnAGroupingOnly)
{
    levels();
    storeDay(kA, "20261203", "L", "0", kStyle, "2", "200000", "150000", "15000");
    storeDay(kA, "20261204", "C", "0", kStyle, "1", "100000", "75000", "7500");
    TPOS2130RFORM form(services());
    form.setAttribute(Qt::WA_DeleteOnClose, false);
    form.show();
    EXPECT_EQ(form.kinds()->choice(), QStringLiteral("전체"));
    EXPECT_EQ(form.groupings()->choice(), QString());
    form.fromBox()->setValue(QStringLiteral("20261201"));
    form.toBox()->setValue(QStringLiteral("20261231"));

    click(form.kinds(), "할인재매입");
    // One empty row is the state of a sheet that has not been filled.
    EXPECT_EQ(form.sheet().maxRow(), 1);
    EXPECT_TRUE(cell(&form, 1, 1).isEmpty()) << "a kind without a grouping runs nothing";
    click(form.groupings(), "일자");
    EXPECT_EQ(cell(&form, 1, 1), QStringLiteral("2026-12-03"));
    EXPECT_EQ(cell(&form, 3, 1), QStringLiteral("합계"));
    click(form.kinds(), "재고재매입");
    EXPECT_EQ(cell(&form, 1, 1), QStringLiteral("2026-12-04")) << "a kind reruns the chosen grouping";

    // A changed date clears the grouping; a kind then runs nothing.
    form.toBox()->setValue(QStringLiteral("20261203"));
    EXPECT_EQ(form.groupings()->choice(), QString());
    click(form.kinds(), "전체");
    // Still the 4th: had the inquiry run, the new period ending on the 3rd would have put
    // 2026-12-03 in this row.
    EXPECT_EQ(cell(&form, 1, 1), QStringLiteral("2026-12-04"));
    EXPECT_TRUE(messages().empty());
    // An empty period: the no-data message, the sheet as it was.
    form.fromBox()->setValue(QStringLiteral("20260101"));
    form.toBox()->setValue(QStringLiteral("20260131"));
    click(form.groupings(), "품번");
    // ASSERT, because last() below needs a message to be there.
    ASSERT_EQ(messages().count(), 1);
    EXPECT_EQ(messages().last().text, QStringLiteral("[*] 자료가 존재하지 않습니다........"));
    EXPECT_EQ(cell(&form, 1, 1), QStringLiteral("2026-12-04"));
}

// Runs the same reports through the command line entry point, with output and errors caught in
// strings.
class MovementCommandTest : public MovementTest
{
protected:
    // Takes the arguments by value and adds the store itself, so tests leave --store out. The
    // texts are emptied first, so after a call m_out and m_err hold that run's output alone.
    // Returns the exit code.
    int run(QStringList args)
    {
        m_out.clear();
        m_err.clear();
        QTextStream out(&m_out);
        QTextStream err(&m_err);
        args << QStringLiteral("--store") << kA;
        ensureStoreRow(kA);
        return RunReportCommandLine(args, session(), out, err);
    }
    // A file that cannot be opened reads as an empty string. A check that some text is absent
    // would then pass, so pair it with one that expects text.
    QString read(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    QString m_out;
    QString m_err;
    // Made anew for each test and removed with its files when the fixture goes.
    QTemporaryDir m_dir;
};

TEST_F(MovementCommandTest, SelectorsAndDatesFromTheCommandLine)
{
    levels();
    partners();
    colourCode("10", "블랙");
    addProduct(kStyle, QStringLiteral("10"), QStringLiteral("090"), QStringLiteral("01"));
    sizeGroup("TP", "01", "090");
    storeYear(QStringLiteral("A1002"), "A", "2", kStyle, "10", "090", "01", "4", "320000");
    storeDay(kA, "20261203", "L", "0", kStyle, "2", "200000", "150000", "15000");
    storeDay(kA, "20261204", "C", "0", kStyle, "1", "100000", "75000", "7500");
    insertRow(QStringLiteral("환경설정"), {"매장코드", "구분", "설정값1"}, {"A1001", "07", "0108"});
    insertRow(QStringLiteral("환경설정"), {"매장코드", "구분", "설정값1"}, {"A1001", "08", "0902"});

    const QString repurchase = m_dir.filePath(QStringLiteral("r.csv"));
    // --choose is given once per selector: the first picks the kind, the second the grouping. The
    // period is two dates joined by "~".
    ASSERT_EQ(run({"POS2130R", "--date", "20261201~20261231", "--choose", "재고재매입", "--choose", "일자",
                   "--out", repurchase}),
              0)
        << m_err.toStdString();
    EXPECT_TRUE(read(repurchase).contains(QStringLiteral("2026-12-04,MJ241001,0")));
    EXPECT_FALSE(read(repurchase).contains(QStringLiteral("2026-12-03")));

    // Stock by store has no date; its product box is an option.
    const QString stock = m_dir.filePath(QStringLiteral("s.csv"));
    // The product is style and colour without a size, so every size of that colour is asked for.
    ASSERT_EQ(run({"POS2090R", "--option", "품번=MJ24100110", "--choose", "가격인하", "--out", stock}), 0)
        << m_err.toStdString();
    // The fourth field is the first size column, 090 in group TP, holding the 4 pieces of A1002.
    EXPECT_TRUE(read(stock).contains(QStringLiteral("신세계강남,10:블랙,4,4")));

    // A period the wrong way round is a usage error; an empty one the no-data exit.
    EXPECT_EQ(run({"POS2130R", "--date", "20261231~20261201", "--out", repurchase}), 2);
    EXPECT_EQ(run({"POS2130R", "--date", "20260101~20260131", "--out", repurchase}), 3);
    // Help ends with exit code 0 and goes to the output stream, not the error stream.
    EXPECT_EQ(run({"POS2100R", "--help"}), 0);
    EXPECT_TRUE(m_out.contains(QStringLiteral("월 입점 현황")));
    EXPECT_EQ(run({"POS2120R", "--help"}), 0);
    EXPECT_TRUE(m_out.contains(QStringLiteral("--choose")));
}

} // namespace
