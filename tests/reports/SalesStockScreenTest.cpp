// The sales and stock report screens driven as a clerk does: the monthly
// sheet's double-click opens the day, the stock status's style look-up and
// selectors, its drill-downs, the blocked period, the chart beside the sheet.
#include "SalesStockFixture.h"

#include "reports/ReportChartView.h"
#include "reports/SheetView.h"
#include "reports/TPOS2020RFORM.h"
#include "reports/TPOS2021RFORM.h"
#include "reports/TPOS2040RFORM.h"
#include "reports/TPOS2041RFORM.h"
#include "reports/TPOS2042RFORM.h"

#include "app/Widgets.h"

#include <QApplication>
#include <QCategoryAxis>
#include <QChart>
#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

using namespace pos::db;
using namespace pos::app;
using namespace pos::reports;

namespace {

// Tests may create forms with new and leave them open: TearDown deletes whatever is still there.
// Forms built on the stack instead are gone by then, because the test body ends before TearDown
// runs.
class SalesStockScreenTest : public SalesStockTest
{
protected:
    // The forms are deleted before the base fixture tears down, as they were built on its
    // services().
    void TearDown() override
    {
        // A form takes its own top-level children (pop-ups) along: hold them by guarded pointers.
        QList<QPointer<ReportForm>> forms;
        // The pointers are collected first and deleted in a second loop, since one deletion can
        // destroy other widgets in the list and leave raw pointers dangling.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* f = qobject_cast<ReportForm*>(w))
                forms << f;
        // A form that went with its parent reads as null here, and deleting null does nothing.
        for (const QPointer<ReportForm>& f : forms)
            delete f.data();
        SalesStockTest::TearDown();
    }

    // Double-clicks the cell (1-based) as the mouse does.
    static void doubleClick(ReportForm* form, int row, int col)
    {
        SheetView* view = form->sheetView();
        // The sheet counts from 1 and the table model from 0, so sheet cell (2, 1) is index (1,
        // 0). The rectangle is in viewport coordinates, which is why the clicks go to the viewport
        // and not to the view.
        const QRect cell = view->visualRect(view->model()->index(row - 1, col - 1));
        // A failure here leaves only this helper; the calling test runs on and must check the
        // outcome itself.
        ASSERT_TRUE(cell.isValid()) << "cell " << row << "," << col << " on screen";
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, cell.center());
    }

    template <typename T> static QList<T*> openForms()
    {
        QList<T*> forms;
        // Only visible forms count, so one that is closed but not yet deleted is left out.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* f = qobject_cast<T*>(w); f && f->isVisible())
                forms << f;
        return forms;
    }
};

TEST_F(SalesStockScreenTest, DoubleClickingADateOpensThatDay)
{
    loadMonth();
    auto* month = new TPOS2020RFORM(services());
    month->show();
    EXPECT_EQ(month->windowTitle(), QStringLiteral("월 판매현황 [ POS2020R ]"));
    EXPECT_EQ(month->statusLine()->text(),
              QStringLiteral("  ==>  일자를 더블클릭하면 상세 자료를  보실 수 있습니다."));
    month->dateBox()->setValue(QStringLiteral("202612"));
    month->dateBox()->setFocus();
    QTest::keyClick(month->dateBox(), Qt::Key_Return);
    // The streamed text is evaluated only on failure, when the list has a last message to show.
    ASSERT_TRUE(messages().empty()) << messages().last().text.toStdString();
    // The double-clicks below rely on this order: row 2 is the 8th, row 3 the 15th and row 4 the
    // total.
    ASSERT_EQ(month->sheet().text(2, 1), QStringLiteral("2026/12/08"));

    // The chart beside the sheet follows the inquiry.
    auto* chart = month->findChild<ReportChartView*>(QStringLiteral("chartView"));
    ASSERT_TRUE(chart);
    EXPECT_TRUE(chart->isVisible());
    // The chart has one category for each day of December, while the sheet has only three rows
    // above its total.
    EXPECT_EQ(chart->shown().categories.size(), 31);
    // At 1366 pixels across the sheet shows all its columns whole beside the
    // chart; the chart's amounts are grouped ("1,250,000") and its day
    // labels readable: every fifth day where the columns are narrow, every
    // day where there is room.
    month->resize(1366 - 16, 700);
    // Lets pending layout work finish before the widths are read.
    QApplication::processEvents();
    EXPECT_GE(month->sheetView()->width(), month->sheetView()->fullWidth());
    EXPECT_GE(chart->width(), 400);
    EXPECT_TRUE(chart->chart()->localizeNumbers());
    EXPECT_EQ(chart->chart()->locale().groupSeparator(), QStringLiteral(","));
    // Looks the axis up afresh on each call, so it holds no pointer to an axis that a resize may
    // have replaced. Another kind of axis gives a marker text, which fails the comparison legibly
    // instead of crashing.
    auto dayLabels = [chart] {
        const QList<QAbstractAxis*> axes = chart->chart()->axes(Qt::Horizontal);
        auto* days = axes.isEmpty() ? nullptr : qobject_cast<QCategoryAxis*>(axes.first());
        return days ? days->categoriesLabels() : QStringList{QStringLiteral("not a day axis")};
    };
    EXPECT_EQ(dayLabels(), (QStringList{"01", "05", "10", "15", "20", "25", "30"}));
    // 930 pixels for 31 days, about 30 for each label.
    chart->resize(31 * 30, 500);
    EXPECT_EQ(dayLabels().size(), 31);

    doubleClick(month, 2, 1);
    doubleClick(month, 3, 2);
    const QList<TPOS2021RFORM*> days = openForms<TPOS2021RFORM>();
    ASSERT_EQ(days.size(), 2) << "several daily screens may be open at once";
    // Top-level widgets come in no promised order, so the dates are sorted before comparing and
    // the form for the 8th is picked by its value.
    QStringList dates{days[0]->dateBox()->value(), days[1]->dateBox()->value()};
    dates.sort();
    EXPECT_EQ(dates, (QStringList{"20261208", "20261215"}));
    TPOS2021RFORM* day = days[0]->dateBox()->value() == QLatin1String("20261208") ? days[0] : days[1];
    EXPECT_EQ(day->windowTitle(), QStringLiteral("일별 판매 현황 [ POS2021R ]"));
    // The rental beside the sale counts in the day.
    EXPECT_EQ(day->sheet().text(1, 2), QStringLiteral("0:정상"));
    EXPECT_EQ(day->sheet().text(2, 2), QStringLiteral("1:할인"));
    EXPECT_TRUE(day->sheet().text(3, 1).isEmpty());
    EXPECT_EQ(day->sheet().text(4, 1), QStringLiteral("MJ241001-10-100"));
    EXPECT_FALSE(day->findChild<ReportChartView*>()) << "the daily report has no chart";

    // The total row holds no date: the message, and no daily screen.
    EXPECT_EQ(month->openDaily(4), nullptr);
    ASSERT_EQ(messages().count(), 1);
    EXPECT_EQ(messages().last().text, QStringLiteral("[*] 자료가 존재하지 않습니다........"));
    EXPECT_EQ(openForms<TPOS2021RFORM>().size(), 2);

    // Enter in the daily day box runs nothing.
    day->dateBox()->setValue(QStringLiteral("20261201"));
    QTest::keyClick(day->dateBox(), Qt::Key_Return);
    EXPECT_EQ(day->sheet().text(2, 2), QStringLiteral("1:할인"));
}

TEST_F(SalesStockScreenTest, DrillDownsOpenFromTheStockStatus)
{
    loadStockTotals();
    loadHistory();
    auto* stock = new TPOS2040RFORM(services());
    stock->show();
    EXPECT_FALSE(stock->blocked());
    stock->dateBox()->setValue(QStringLiteral("20261215"));
    QTest::keyClicks(stock->styleBox(), QStringLiteral("MJ241001A"));
    QTest::mouseClick(stock->inquireButton(), Qt::LeftButton);
    ASSERT_TRUE(messages().empty()) << messages().last().text.toStdString();
    ASSERT_EQ(stock->sheet().text(1, 1), QStringLiteral("MJ241001A-10-100"));
    // With the style cleared the inquiry lists other styles too, and row 2 becomes the one that
    // the drill-downs below open.
    stock->styleBox()->clear();
    QTest::mouseClick(stock->inquireButton(), Qt::LeftButton);
    ASSERT_EQ(stock->sheet().text(2, 1), QStringLiteral("MJ241001-10-100"));

    // The column chooses the drill-down: column 2 opens the TPOS2042RFORM, column 1 the
    // TPOS2041RFORM.
    doubleClick(stock, 2, 2);
    QList<TPOS2042RFORM*> arrivals = openForms<TPOS2042RFORM>();
    ASSERT_EQ(arrivals.size(), 1);
    EXPECT_EQ(arrivals[0]->windowModality(), Qt::ApplicationModal);
    EXPECT_EQ(arrivals[0]->keysLabel()->text(), QStringLiteral("MJ241001  -  10"));
    EXPECT_EQ(arrivals[0]->sheet().text(1, 3), QStringLiteral("MJ241001-10-095"));
    EXPECT_FALSE(arrivals[0]->dateBox()->isVisible()) << "a drill-down has no date box";
    // An application-modal window blocks input to the others, so it is closed before the stock
    // sheet is used again.
    QTest::mouseClick(arrivals[0]->closeButton(), Qt::LeftButton);
    // Deferred deletions wait for an event loop, which the test does not run, so they are
    // delivered by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(openForms<TPOS2042RFORM>().isEmpty());

    doubleClick(stock, 2, 1);
    const QList<TPOS2041RFORM*> ledgers = openForms<TPOS2041RFORM>();
    ASSERT_EQ(ledgers.size(), 1);
    // The key holds the size's position, "03", while the label shows the size itself, "100".
    EXPECT_EQ(ledgers[0]->keys().sizePosition, QStringLiteral("03"));
    EXPECT_EQ(ledgers[0]->keysLabel()->text(), QStringLiteral("MJ241001  -  10  -  100"));
    EXPECT_EQ(ledgers[0]->sheet().text(ledgers[0]->sheet().maxRow(), 7), QStringLiteral("9"));

    // Other columns open nothing; the total row finds nothing and shows nothing.
    EXPECT_EQ(stock->openDrillDown(2, 6), nullptr);
    EXPECT_EQ(stock->openDrillDown(stock->sheet().maxRow(), 4), nullptr);
    // Two calls returned null but only one message came: column 6 is ignored silently, the total
    // row is reported.
    EXPECT_EQ(messages().count(), 1);
    EXPECT_EQ(messages().last().text, QStringLiteral("[*] 자료가 존재하지 않습니다........"));
}

TEST_F(SalesStockScreenTest, StyleLookUp)
{
    addProduct(QStringLiteral("MJ241001"), QStringLiteral("10"), QStringLiteral("100"), QStringLiteral("03"));
    addProduct(QStringLiteral("MJ241002"), QStringLiteral("10"), QStringLiteral("100"), QStringLiteral("03"));
    addProduct(QStringLiteral("MK240002"), QStringLiteral("20"), QStringLiteral("090"), QStringLiteral("01"));
    TPOS2040RFORM stock(services());
    // The form lives on the stack, so closing it must not delete it.
    stock.setAttribute(Qt::WA_DeleteOnClose, false);
    stock.show();
    // Keyboard focus needs an active window.
    QApplication::setActiveWindow(&stock);
    UpperLineEdit* box = stock.styleBox();
    QTableWidget* list = stock.styleList();

    // One style: taken, trimmed, and the focus goes on to the first selector.
    box->setFocus();
    QTest::keyClicks(box, QStringLiteral("mk"));
    // Space starts the look-up just as Return does below, and is not left in the text.
    QTest::keyClick(box, Qt::Key_Space);
    EXPECT_EQ(box->text(), QStringLiteral("MK240002"));
    EXPECT_FALSE(list->isVisible());

    // Several: the list, and a typed key takes its current row.
    box->setText(QStringLiteral(" mj24 "));
    // " mj24 " becomes "MJ24", which begins both MJ241001 and MJ241002 but not MK240002.
    QTest::keyClick(box, Qt::Key_Return);
    ASSERT_TRUE(list->isVisible());
    EXPECT_EQ(box->text(), QStringLiteral("MJ24"));
    EXPECT_EQ(list->rowCount(), 2);
    EXPECT_EQ(list->item(1, 1)->text(), QStringLiteral("상품 MJ241002"));
    // Down moves from the first row to the second, so Return takes MJ241002.
    QTest::keyClick(list, Qt::Key_Down);
    EXPECT_TRUE(list->isVisible()) << "moving is not choosing";
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_FALSE(list->isVisible());
    EXPECT_EQ(box->text(), QStringLiteral("MJ241002"));

    // Esc leaves the list without taking a style.
    box->setText(QStringLiteral("MJ"));
    QTest::keyClick(box, Qt::Key_Return);
    ASSERT_TRUE(list->isVisible());
    QTest::keyClick(list, Qt::Key_Escape);
    EXPECT_FALSE(list->isVisible());
    EXPECT_EQ(box->text(), QStringLiteral("MJ"));

    // None: the message, an empty box.
    box->setText(QStringLiteral("ZZ"));
    QTest::keyClick(box, Qt::Key_Return);
    // A count of one also shows that the earlier look-ups, Esc included, gave no message.
    ASSERT_EQ(messages().count(), 1);
    EXPECT_EQ(messages().last().text, QStringLiteral("[*] 품번코드가 없습니다........"));
    EXPECT_EQ(messages().last().caption, QStringLiteral("오류"));
    EXPECT_EQ(box->text(), QString());
}

TEST_F(SalesStockScreenTest, BlockedPeriodDisablesTheInquiry)
{
    // The value reads as two eight-digit dates, 2000-01-01 to 9999-12-31, a period that covers
    // today.
    insertRow(QStringLiteral("공통기초코드"), {"구분", "코드", "코드명"}, {"SD", "TF", "2000010199991231"});
    TPOS2040RFORM blocked(services());
    blocked.setAttribute(Qt::WA_DeleteOnClose, false);
    EXPECT_TRUE(blocked.blocked());
    for (QWidget* w : std::initializer_list<QWidget*>{blocked.dateBox(), blocked.calendarButton(),
                                                      blocked.stockSelector(), blocked.inquireButton()})
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    EXPECT_TRUE(blocked.styleBox()->isEnabled());
    EXPECT_TRUE(blocked.reorderSelector()->isEnabled());

    // The same start now ends at 2000-12-31, so the period is past. Without a WHERE the update
    // changes all rows of the table.
    execSql(QStringLiteral("UPDATE 공통기초코드 SET 코드명 = '2000010120001231'"));
    // A second form is built because the first was constructed under the old period.
    TPOS2040RFORM open(services());
    open.setAttribute(Qt::WA_DeleteOnClose, false);
    EXPECT_FALSE(open.blocked());
    EXPECT_TRUE(open.inquireButton()->isEnabled());
}

} // namespace
