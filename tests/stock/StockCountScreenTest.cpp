/*
 * Drives the stock count form with key presses and mouse clicks, as a clerk would, and checks the
 * grid, totals, focus, messages and stored rows. The fixture CountScreen fills the product and
 * price tables, and its nested Screen opens the form and looks up the widgets the tests work with.
 * A typical path enters a count number, scans or types lines, saves or deletes, and then reads the
 * database back. Stored rows are looked up for store A1001 on 20261215, the date the form opens
 * with.
 */
#include "StockScreenTest.h"

#include "app/Widgets.h"
#include "db/Statement.h"
#include "stock/GridLookupChain.h"
#include "stock/TPOS1060MForm.h"

#include <QAction>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolButton>

using namespace pos::db;
using namespace pos::app;
using namespace pos::stock;

namespace {

// Counts how often a widget was shown.
struct ShowCounter : QObject
{
    // Qt drops a destroyed filter object from the widget it watched, so a counter can live on the
    // stack of a single test.
    explicit ShowCounter(QWidget* w) { w->installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* e) override
    {
        // The comparison adds 1 or 0. Returning false lets the event go on to the widget, so
        // counting does not change how it behaves.
        shown += e->type() == QEvent::Show;
        return false;
    }
    int shown = 0;
};

// Sets up two products whose prices and rates differ, so that a wrong lookup shows in the sums:
// MJ241001 at 389000 in three sizes, and MT241401 at 9990 with rate 25 in size 100.
class CountScreen : public ScreenTest
{
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        addStore("A1001", "롯데백화점 본점");
        for (const char* size : {"095", "100", "105"})
            addProduct("MJ241001", "10", size, size == QLatin1String("095") ? "02" : "03");
        addPrice("A1001", "MJ241001", "10", "0", "20260101", "20271231", "389000", "389000");
        addProduct("MT241401", "50", "100", "03");
        addPrice("A1001", "MT241401", "50", "0", "20260101", "20271231", "9990", "9990", "0", "25");
    }

    // Holds the open form together with plain pointers to its widgets. The form is constructed
    // before the constructor body runs, because the lookups go through it, and the pointers are of
    // use only as long as the form lives.
    struct Screen
    {
        explicit Screen(AppServices& services) : form(services)
        {
            date = form.child<DateEdit>("countDate");
            number = form.child<QLineEdit>("countNumber");
            barcode = form.child<QLineEdit>("barcode");
            grid = form.child<TXStrGrid>("lines");
            total = form.child<TXStrGrid>("totalRow");
            status = form.child<QLabel>("statusCaption");
            progress = form.child<QProgressBar>("saveProgress");
        }
        // Enters the number box (a number is proposed), types over it when
        // asked, and moves on with Enter (which loads the count).
        void enterNumber(const QString& typed = QString())
        {
            number->setFocus(Qt::TabFocusReason);
            // The default argument is a null string and means that the proposed number is kept.
            // Selecting the text first makes the typed number replace the proposal instead of
            // being added to it.
            if (!typed.isNull()) {
                number->selectAll();
                QTest::keyClicks(number, typed);
            }
            QTest::keyClick(number, Qt::Key_Return);
        }
        // The keys go straight to the barcode box without moving the focus there, so a test that
        // depends on the focus has to set it itself.
        void scan(const QString& code)
        {
            QTest::keyClicks(barcode, code);
            QTest::keyClick(barcode, Qt::Key_Return);
        }
        void click(const char* button) { QTest::mouseClick(form.child<QPushButton>(button), Qt::LeftButton); }
        QStringList line(int row) const { return RowTexts(grid, row, 0, 6); }
        // Quantity and amount sit in columns 4 and 6 here, the same columns as in the lines grid.
        QStringList totals() const { return {total->cell(1, 4), total->cell(1, 6)}; }
        // Leaves out the heading row but counts the blank entry line: two scanned products give 3,
        // a cleared screen gives 1.
        int lineCount() const { return grid->gridRowCount() - 1; }

        ShownForm<TPOS1060MForm> form;
        DateEdit* date;
        QLineEdit* number;
        QLineEdit* barcode;
        TXStrGrid* grid;
        TXStrGrid* total;
        QLabel* status;
        QProgressBar* progress;
    };

    int storedLines(const QString& number)
    {
        return count(QStringLiteral("영업재고실사일계 WHERE 거래처코드 = 'A1001' AND 실사일자 = '20261215' "
                                    "AND 실사번호 = '%1'")
                         .arg(number));
    }
    // The column name is placed in the SQL text because an identifier cannot be bound as a value.
    // The line is the six-digit text as stored, such as 000001.
    QString stored(const QString& column, const QString& number, const QString& line)
    {
        return scalar(QStringLiteral("SELECT %1 FROM 영업재고실사일계 WHERE 거래처코드 = 'A1001' "
                                     "AND 실사일자 = '20261215' AND 실사번호 = '%2' AND 실사순번 = '%3'")
                          .arg(column, number, line));
    }
    // Stores two pieces at 389000, hence the amount of 778000. The confirmed mark is given per
    // row, which lets a test mix "0" and "1" within one count.
    void storeRow(const QString& number, const QString& line, const QString& confirmed)
    {
        insertRow(
            QStringLiteral("영업재고실사일계"),
            {"실사일자", "거래처구분", "거래처코드", "실사번호", "실사순번", "판매구분", "확정여부", "품번",
             "색상", "사이즈위치", "사이즈", "실사수량", "실사판매금액", "판매단가", "수수료율"},
            {"20261215", "M", "A1001", number, line, "0", confirmed, "MJ241001", "10", "03", "100",
             Fixed4::fromInt(2), Fixed4::fromInt(778000), Fixed4::fromInt(389000), Fixed4::fromInt(20)});
    }
};

TEST_F(CountScreen, OpensOnTheWorkDateWithEveryBoxFoundByItsCaption)
{
    Screen s(services());
    EXPECT_EQ(s.form->windowTitle(), QStringLiteral("재고 실사 등록 [ POS1060M ]"));
    EXPECT_EQ(s.date->value(), QStringLiteral("20261215"));
    EXPECT_EQ(QApplication::focusWidget(), s.date);
    EXPECT_EQ(s.status->text(), QStringLiteral("실사미확정"));
    EXPECT_FALSE(s.progress->isVisible());
    EXPECT_EQ(s.grid->gridColCount(), 50);
    // Column 7 is read too, to show that the column after the amount has no heading.
    EXPECT_EQ(RowTexts(s.grid, 0, 0, 7),
              (QStringList{"No.", "품번", "색상", "사이즈", "수량", "판매단가", "판매금액", ""}));
    EXPECT_EQ(s.date->accessibleName(), QStringLiteral("실 사 일 자"));
    EXPECT_EQ(s.number->accessibleName(), QStringLiteral("실 사 번 호"));
    EXPECT_EQ(s.barcode->accessibleName(), QStringLiteral("바코드 입력"));
    EXPECT_EQ(s.form.child<QToolButton>("countListButton")->accessibleName(), QStringLiteral("목록"));
    EXPECT_EQ(s.form.child<QToolButton>("countCalendar")->accessibleName(), QStringLiteral("달력"));
    for (const auto& [name, caption] :
         {std::pair{"saveButton", "등록"}, {"deleteButton", "삭제"}, {"closeButton", "  종료"}})
        EXPECT_EQ(s.form.child<QPushButton>(name)->text(), QString::fromUtf8(caption));
    EXPECT_EQ(s.form.child<QAction>("deleteLineAction")->text(), QStringLiteral("한줄삭제"));
}

// Takes one count through its whole life. The stored count 0001 makes the proposal 0002, and at
// the end it shows that deleting 0002 leaves other counts alone.
TEST_F(CountScreen, ScanSaveReloadAndDeleteACount)
{
    storeRow("0001", "000001", "0");
    Screen s(services());
    s.enterNumber();
    EXPECT_EQ(s.number->text(), QStringLiteral("0002"));
    EXPECT_EQ(QApplication::focusWidget(), s.barcode);
    for (int i = 0; i < 3; ++i)
        s.scan("MJ24100110100");
    s.scan("MT24140150100");
    EXPECT_TRUE(messages().empty()) << messages().last().text.toStdString();
    ASSERT_EQ(s.lineCount(), 3);
    // Three scans share one line: 3 x 389,000 = 1,167,000. With the 9,990 of the second product
    // the total becomes 1,176,990 for 4 pieces.
    EXPECT_EQ(s.line(1), (QStringList{"1", "MJ241001", "10", "100", "3", "389,000", "1,167,000"}));
    EXPECT_EQ(s.line(2), (QStringList{"2", "MT241401", "50", "100", "1", "9,990", "9,990"}));
    EXPECT_EQ(s.line(3), (QStringList{"3", "", "", "", "", "", ""}));
    EXPECT_EQ(s.totals(), (QStringList{"4", "1,176,990"}));
    EXPECT_EQ(s.grid->gridRow(), 3);

    // The spy and the counter have to be in place before the click. The bar is hidden again when
    // the save ends, so isVisible alone could not tell that it had been shown.
    QSignalSpy steps(s.progress, &QProgressBar::valueChanged);
    ShowCounter bar(s.progress);
    s.click("saveButton");
    EXPECT_EQ(bar.shown, 1);
    EXPECT_TRUE(messages().empty()) << messages().last().text.toStdString();
    EXPECT_EQ(storedLines("0002"), 2);
    EXPECT_EQ(stored("실사수량", "0002", "000001").toDouble(), 3.0);
    ASSERT_FALSE(steps.isEmpty());
    // The bar ends at 3 although two rows were stored, so its last value is not the number of
    // stored rows.
    EXPECT_EQ(steps.last().at(0).toInt(), 3);
    EXPECT_FALSE(s.progress->isVisible());
    // Cleared for the next count.
    EXPECT_EQ(s.number->text(), QString());
    EXPECT_EQ(s.lineCount(), 1);
    EXPECT_EQ(s.totals(), (QStringList{"", ""}));
    EXPECT_EQ(QApplication::focusWidget(), s.date);

    s.enterNumber("0002");
    EXPECT_EQ(s.status->text(), QStringLiteral("실사미확정"));
    ASSERT_EQ(s.lineCount(), 3);
    EXPECT_EQ(s.line(1), (QStringList{"1", "MJ241001", "10", "100", "3", "389,000", "1,167,000"}));
    EXPECT_EQ(s.totals(), (QStringList{"4", "1,176,990"}));
    // A scan into the loaded count raises its line; saving replaces the stored rows.
    s.scan("MT24140150100");
    EXPECT_EQ(s.grid->cell(2, 4), QStringLiteral("2"));
    s.click("saveButton");
    EXPECT_EQ(storedLines("0002"), 2);
    EXPECT_EQ(stored("실사수량", "0002", "000002").toDouble(), 2.0);

    // The save cleared the screen, so the count is loaded again before the delete. No answer is
    // set here and the delete goes through: a question counts as accepted unless the test says
    // otherwise.
    s.enterNumber("0002");
    s.click("deleteButton");
    EXPECT_EQ(messages().last().text, QStringLiteral("데이타를 삭제하시겠습니까?(Y/N)"));
    EXPECT_EQ(storedLines("0002"), 0);
    EXPECT_EQ(storedLines("0001"), 1);
    EXPECT_EQ(s.lineCount(), 1);
}

TEST_F(CountScreen, ATypedLineIsPricedAndCorrectedInTheGrid)
{
    Screen s(services());
    s.enterNumber();
    // Leading characters are enough when they lead to one product: "MT24" becomes MT241401, "5"
    // colour 50 and "1" size 100. Each accepted cell moves the cursor one column to the right.
    TypeInCell(s.grid, 1, 1, "MT24");
    EXPECT_EQ(s.grid->cell(1, 1), QStringLiteral("MT241401"));
    EXPECT_EQ(s.grid->gridCol(), 2);
    TypeInCell(s.grid, 1, 2, "5");
    EXPECT_EQ(s.grid->gridCol(), 3);
    TypeInCell(s.grid, 1, 3, "1");
    EXPECT_TRUE(messages().empty()) << messages().last().text.toStdString();
    EXPECT_EQ(s.line(1), (QStringList{"1", "MT241401", "50", "100", "1", "9,990", "9,990"}));
    EXPECT_EQ(s.grid->gridCol(), 4);
    EXPECT_EQ(s.barcode->text(), QString());

    // A refused quantity turns into 0 and the cursor stays in column 4, so the next entry corrects
    // it in place.
    TypeInCell(s.grid, 1, 4, "x");
    EXPECT_EQ(messages().last().text, QStringLiteral("실사수량이 정확하지 않습니다."));
    EXPECT_EQ(messages().last().caption, QStringLiteral("재고수량 오류"));
    EXPECT_EQ(s.grid->cell(1, 4), QStringLiteral("0"));
    EXPECT_EQ(s.grid->gridCol(), 4);
    TypeInCell(s.grid, 1, 4, "2");
    EXPECT_EQ(s.grid->cell(1, 6), QStringLiteral("19,980"));
    EXPECT_EQ(s.grid->gridCol(), 5);
    EXPECT_EQ(s.totals(), (QStringList{"2", "19,980"}));
    // The selling price corrected to 0: no amount, no supply amount.
    TypeInCell(s.grid, 1, 5, "0");
    EXPECT_EQ(s.grid->cell(1, 6), QStringLiteral("0"));
    EXPECT_EQ(s.grid->gridCol(), 6);
    EnterOnCell(s.grid, 1, 6);
    ASSERT_EQ(s.lineCount(), 2);
    EXPECT_EQ(s.grid->gridRow(), 2);
    EXPECT_EQ(s.grid->gridCol(), 1);

    // A scan of the typed product raises the typed line.
    s.barcode->setFocus();
    // The scan finds the line by its product, not by its price: the line now sells at 0 and is
    // still raised from 2 to 3.
    s.scan("MT24140150100");
    EXPECT_EQ(s.grid->cell(1, 4), QStringLiteral("3"));
    EXPECT_EQ(s.lineCount(), 2);

    s.click("saveButton");
    EXPECT_EQ(storedLines("0001"), 1);
    EXPECT_EQ(stored("판매단가", "0001", "000001").toDouble(), 0.0);
    EXPECT_EQ(stored("실사공급금액", "0001", "000001").toDouble(), 0.0);
    // The unit supply price does not follow the corrected selling price. It comes from the price
    // row: 9990 x 0.75 / 1.1 = 6811.36, stored as 6811.
    EXPECT_EQ(stored("공급단가", "0001", "000001").toDouble(), 6811.0);
}

TEST_F(CountScreen, BackspaceAndOneLineDeleteTakeLinesOut)
{
    Screen s(services());
    s.enterNumber();
    s.scan("MJ24100110095");
    s.scan("MJ24100110100");
    s.scan("MT24140150100");
    s.grid->setFocus();
    s.grid->setCurrent(1, 2);
    // Backspace in the colour column empties the cells from there on and keeps the style. The
    // line's 389,000 leaves the totals, which drop to 389,000 + 9,990 = 398,990.
    QTest::keyClick(s.grid, Qt::Key_Backspace);
    // Escape is sent if the key press left the focus in a line editor, so that no open editor
    // takes part in the steps that follow.
    if (auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget()))
        QTest::keyClick(editor, Qt::Key_Escape);
    EXPECT_EQ(s.line(1), (QStringList{"1", "MJ241001", "", "", "", "", ""}));
    EXPECT_EQ(s.totals(), (QStringList{"2", "398,990"}));

    auto* action = s.form.child<QAction>("deleteLineAction");
    s.grid->setCurrent(2, 1);
    // The refusal holds for one question. The second trigger sets no answer and deletes the line.
    messages().answer(false);
    action->trigger();
    EXPECT_EQ(messages().last().text, QStringLiteral("현재 LINE 을 삭제합니다."));
    EXPECT_EQ(messages().last().caption, QStringLiteral("삭제 확인"));
    EXPECT_EQ(s.lineCount(), 4);
    action->trigger();
    ASSERT_EQ(s.lineCount(), 3);
    EXPECT_EQ(s.line(2), (QStringList{"2", "MT241401", "50", "100", "1", "9,990", "9,990"}));
    EXPECT_EQ(s.totals(), (QStringList{"1", "9,990"}));
}

// One confirmed row out of two is enough to lock the whole count against saving and deleting.
TEST_F(CountScreen, AConfirmedCountIsShownAndCannotBeSavedOrDeleted)
{
    storeRow("0003", "000001", "0");
    storeRow("0003", "000002", "1");
    Screen s(services());
    s.enterNumber("0003");
    EXPECT_EQ(s.status->text(), QStringLiteral("실사 확정"));
    ASSERT_EQ(s.lineCount(), 3);
    ShowCounter bar(s.progress);
    s.click("saveButton");
    EXPECT_EQ(bar.shown, 0) << "a refused save showed the progress bar";
    EXPECT_EQ(messages().last().text, QStringLiteral(" 저장이 취소 되었습니다....."));
    EXPECT_EQ(messages().last().caption, QStringLiteral("Net Work Error"));
    s.click("deleteButton");
    EXPECT_EQ(messages().last().text, QStringLiteral(" 삭제가 취소 되었습니다....."));
    EXPECT_EQ(storedLines("0003"), 2);
    EXPECT_EQ(s.lineCount(), 3);
    // The totals stay empty for a confirmed count even though its two lines are listed.
    EXPECT_EQ(s.totals(), (QStringList{"", ""}));
}

TEST_F(CountScreen, CountNumbersAreCheckedAndPickedFromTheDaysList)
{
    storeRow("0003", "000001", "0");
    storeRow("0003", "000002", "0");
    storeRow("0005", "000001", "0");
    Screen s(services());
    // "001" is too short and "0000" has the right length but no value above zero, so length and
    // value are each put to the test.
    for (const char* wrong : {"001", "0000"}) {
        messages().clear();
        s.enterNumber(QString::fromLatin1(wrong));
        QTest::keyClick(s.number, Qt::Key_Tab);
        EXPECT_EQ(messages().last().text, QStringLiteral("전표번호를 확인해주세요.")) << wrong;
        EXPECT_EQ(messages().last().caption, QStringLiteral("제품정보 오류"));
        EXPECT_EQ(s.number->text(), QString());
        EXPECT_EQ(QApplication::focusWidget(), s.number);
    }

    s.number->setFocus(Qt::TabFocusReason);
    QTest::mouseClick(s.form.child<QToolButton>("countListButton"), Qt::LeftButton);
    PickList* list = s.form->countList();
    ASSERT_TRUE(list->isVisible());
    // The list has one row per count, not per stored line. Count 0003 has two lines of 2 pieces,
    // which gives the 4 checked next.
    ASSERT_EQ(list->rowCount(), 2);
    EXPECT_EQ(list->item(0, 2)->text(), QStringLiteral("4"));
    list->setCurrentCell(0, 0);
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_FALSE(list->isVisible());
    EXPECT_EQ(s.number->text(), QStringLiteral("0003"));
    EXPECT_EQ(QApplication::focusWidget(), s.number);
    // Leaving the box loads the chosen count.
    QTest::keyClick(s.number, Qt::Key_Return);
    ASSERT_EQ(s.lineCount(), 3);
    EXPECT_EQ(s.totals(), (QStringList{"4", "1,556,000"}));
}

TEST_F(CountScreen, TheBarcodeBoxWaitsForDateAndNumber)
{
    Screen s(services());
    // Entering the barcode box too early sends the focus to the date, the first box that has to be
    // filled.
    s.barcode->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(messages().last().text, QStringLiteral("먼저 실사일자,실사번호를 입력 하십시요."));
    EXPECT_EQ(messages().last().caption, QStringLiteral("정보 오류"));
    EXPECT_EQ(QApplication::focusWidget(), s.date);
}

} // namespace
