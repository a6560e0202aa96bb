/*
 * Drives the returns screen as a clerk would, by scanning, typing into the grid, saving, loading
 * and deleting, and compares the grid with the stored order rows. SetUp stores warehouses,
 * products and prices; the nested Screen opens the form and keeps its boxes at hand; storedLines
 * reads back what a save wrote. A slip number has to be in place before anything is scanned, so
 * the tests enter the number box first. Messages are recorded by the fixture and answered from
 * there, which lets the tests decide the yes/no questions.
 */
#include "StockScreenTest.h"

#include "app/Widgets.h"
#include "db/Statement.h"
#include "stock/GridLookupChain.h"
#include "stock/TPOS1030MForm.h"

#include <QAction>
#include <QComboBox>
#include <QPushButton>

using namespace pos::db;
using namespace pos::app;
using namespace pos::stock;

namespace {

class ReturnScreen : public ScreenTest
{
protected:
    void SetUp() override
    {
        // The base class goes first, because the rows below need what it prepares.
        ScreenTest::SetUp();
        addWarehouse("C0001", "물류창고");
        addWarehouse("C0002", "반품창고");
        // Two colours with three sizes each make typed beginnings ambiguous: "1" fits both colours
        // and "10" fits the sizes 100 and 105 but not 095.
        for (const char* colour : {"10", "11"}) {
            addProduct("MJ241001", colour, "095", "02");
            addProduct("MJ241001", colour, "100", "03");
            addProduct("MJ241001", colour, "105", "04");
            addPrice("A1001", "MJ241001", colour, "0", "20260101", "20271231", "389000", "389000");
        }
        // Shares the beginning MJ2410 with the style above but has one colour, so the same row
        // serves the pick list of styles and the colour that fills itself in.
        addProduct("MJ241002", "10", "100", "03");
        addPrice("A1001", "MJ241002", "10", "0", "20260101", "20271231", "289000", "289000");
        // Uniform-price T-shirts: two colours booked as one style and colour.
        for (const char* colour : {"50", "10"}) {
            addProduct("MT241401", colour, "100", "03");
            addPrice("A1001", "MT241401", colour, "3", "20260101", "20271231", "39000", "29000", "0", "30",
                     "3", "MT240000", "00");
        }
        // A product without a price row.
        addProduct("MS241101", "50", "100", "03");
    }

    // An open returns screen with its widgets looked up once. The pointers belong to the form and
    // are valid as long as this object lives.
    struct Screen
    {
        explicit Screen(AppServices& services) : form(services)
        {
            date = form.child<DateEdit>("returnDate");
            number = form.child<QLineEdit>("slipNumber");
            warehouse = form.child<QComboBox>("warehouse");
            barcode = form.child<QLineEdit>("barcode");
            grid = form.child<TXStrGrid>("lines");
            total = form.child<TXStrGrid>("totalRow");
        }
        void scan(const QString& code)
        {
            // Moving the focus here already runs the screen's check for a slip number, so a test
            // without one would be sent away before the keys count.
            barcode->setFocus();
            QTest::keyClicks(barcode, code);
            QTest::keyClick(barcode, Qt::Key_Return);
        }
        // Enters the number box (which proposes one), types over it and loads.
        void load(const QString& no)
        {
            number->setFocus();
            // The proposed number is selected so that the typed one replaces it.
            number->selectAll();
            QTest::keyClicks(number, no);
            QTest::keyClick(number, Qt::Key_Return);
        }
        void click(const char* button) { QTest::mouseClick(form.child<QPushButton>(button), Qt::LeftButton); }
        // Columns 0 to 8: line number, style, colour, size, quantity, the quantity and date
        // confirmed by head office, sale kind and size position.
        QStringList line(int row) const { return RowTexts(grid, row, 0, 8); }
        // Leaves out the heading but counts the empty entry line at the bottom. One scanned
        // product therefore gives 2, and an empty screen gives 1.
        int lineCount() const { return grid->gridRowCount() - 1; }

        ShownForm<TPOS1030MForm> form;
        DateEdit* date;
        QLineEdit* number;
        QComboBox* warehouse;
        QLineEdit* barcode;
        TXStrGrid* grid;
        TXStrGrid* total;
    };

    // Reads the slip from the table, not from the screen. Each row becomes one text with its cells
    // in the order of the SELECT: line number, style, colour, size, size position, quantity, sale
    // kind, warehouse.
    QStringList storedLines(const QString& date, const QString& no)
    {
        Statement st(session(),
                     QStringLiteral("SELECT 지시연번, 품번, 색상, 사이즈, 사이즈위치, 지시수량, 판매구분, "
                                    "창고코드 FROM 영업출고지시 WHERE 매장코드 = 'A1001' AND 지시일자 = :d "
                                    "AND 지시번호 = :n ORDER BY 지시연번"));
        st.bindText("d", date);
        st.bindText("n", no);
        EXPECT_TRUE(st.open()) << st.lastError().toStdString();
        QStringList out;
        for (bool more = st.first(); more; more = st.next()) {
            QStringList cells;
            for (int c = 0; c < st.columnCount(); ++c)
                cells << st.text(c);
            out << cells.join(QLatin1Char(' '));
        }
        return out;
    }
};

TEST_F(ReturnScreen, ScanSaveReloadAndDelete)
{
    Screen s(services());
    EXPECT_EQ(s.form->windowTitle(), QStringLiteral("반 품 등 록 [ POS1030M ]"));
    ExpectEveryBoxCaptioned(s.form.get());
    EXPECT_EQ(s.warehouse->accessibleName(), QStringLiteral("반품창고"));
    EXPECT_EQ(s.date->value(), QStringLiteral("20261215"));
    ASSERT_EQ(s.warehouse->count(), 2);
    EXPECT_EQ(s.warehouse->currentText(), QStringLiteral("C0001:물류창고"));
    // The size position is kept in a column of width 0: the clerk does not see it, but it is saved
    // with the line.
    EXPECT_EQ(s.grid->gridColWidth(8), 0);

    // Entering the box proposes the day's next free number, and the scans below depend on it.
    s.number->setFocus();
    EXPECT_EQ(s.number->text(), QStringLiteral("0001"));
    s.scan("MJ24100110100");
    EXPECT_EQ(s.barcode->text(), QString());
    ASSERT_EQ(s.lineCount(), 2);
    // The barcode splits into MJ241001, 10 and 100. Quantity 1 is filled in, "0:정상" comes from the
    // price row and "03" from the product.
    EXPECT_EQ(s.line(1), (QStringList{"1", "MJ241001", "10", "100", "1", "", "", "0:정상", "03"}));
    EXPECT_EQ(s.line(2), (QStringList{"2", "", "", "", "", "", "", "", ""}));
    // A second scan raises the quantity instead of adding a line.
    s.scan("MJ24100110100");
    ASSERT_EQ(s.lineCount(), 2);
    EXPECT_EQ(s.grid->cell(1, 4), QStringLiteral("2"));
    // The uniform-price product in two colours ends on one line with size "00".
    s.scan("MT24140150100");
    s.scan("MT24140110100");
    ASSERT_EQ(s.lineCount(), 3);
    // Both colours of MT241401 are booked as MT240000 in colour 00, so the second scan finds the
    // line of the first and raises it to 2. The size becomes "00" and its position "01", not the
    // product's own 03.
    EXPECT_EQ(s.line(2), (QStringList{"2", "MT240000", "00", "00", "2", "", "", "3:균일", "01"}));
    // Two of each line; the total counts pieces, not lines.
    EXPECT_EQ(s.total->cell(1, 4), QStringLiteral("4"));
    EXPECT_TRUE(messages().empty()) << messages().texts().join("|").toStdString();

    s.warehouse->setFocus();
    // Changing the index from code leaves the lines in place, as the save below shows. A change by
    // key clears them, see the end of EntryChecksAndDeleteLine.
    s.warehouse->setCurrentIndex(1);
    s.click("saveButton");
    EXPECT_TRUE(messages().empty()) << messages().texts().join("|").toStdString();
    EXPECT_EQ(storedLines("20261215", "0001"),
              (QStringList{"0001 MJ241001 10 100 03 2 0 C0002", "0002 MT240000 00 00 01 2 3 C0002"}));
    // The screen is cleared and the next number proposed.
    EXPECT_EQ(s.lineCount(), 1);
    EXPECT_TRUE(s.grid->cell(1, 1).isEmpty());
    EXPECT_TRUE(s.number->hasFocus());
    EXPECT_EQ(s.number->text(), QStringLiteral("0002"));

    // Set back to the first warehouse, so that C0002 after loading must have come from the stored
    // slip.
    s.warehouse->setCurrentIndex(0);
    s.load("0001");
    EXPECT_TRUE(traceFile(QStringLiteral("POS.SQL")).contains(QStringLiteral("영업출고지시")));
    ASSERT_EQ(s.lineCount(), 3);
    EXPECT_EQ(s.line(1), (QStringList{"1", "MJ241001", "10", "100", "2", "", "", "0:정상", "03"}));
    EXPECT_EQ(s.line(2), (QStringList{"2", "MT240000", "00", "00", "2", "", "", "3:균일", "01"}));
    EXPECT_TRUE(s.grid->cell(3, 1).isEmpty());
    EXPECT_EQ(s.warehouse->currentText(), QStringLiteral("C0002:반품창고"));
    EXPECT_TRUE(s.warehouse->hasFocus());
    EXPECT_EQ(s.total->cell(1, 4), QStringLiteral("4"));

    s.click("deleteButton");
    ASSERT_EQ(messages().count(), 1);
    EXPECT_EQ(messages().last().text, QStringLiteral("데이타를 삭제하시겠습니까?(Y/N)"));
    // No answer was prepared, and the rows are gone: the fixture says yes unless told otherwise.
    EXPECT_TRUE(storedLines("20261215", "0001").isEmpty());
    EXPECT_EQ(s.lineCount(), 1);
    // With its rows deleted the number is free again and is proposed once more.
    EXPECT_EQ(s.number->text(), QStringLiteral("0001"));
}

TEST_F(ReturnScreen, TypedLinesGoThroughTheLookupChain)
{
    Screen s(services());
    // Gives the slip its number before the grid is used.
    s.number->setFocus();
    GridLookupChain* chain = s.form->lookupChain();
    PickList* pick = chain->pickList();

    // Nothing found: message, cell emptied, cursor stays.
    TypeInCell(s.grid, 1, 1, "ZZ");
    EXPECT_EQ(messages().last().text, QStringLiteral("제품정보가 없습니다."));
    EXPECT_EQ(messages().last().caption, QStringLiteral("제품정보 오류"));
    EXPECT_TRUE(s.grid->cell(1, 1).isEmpty());
    EXPECT_EQ(s.grid->gridCol(), 1);
    messages().clear();

    // Two styles begin with MJ2410: the pick list opens over the grid.
    TypeInCell(s.grid, 1, 1, "mj2410");
    ASSERT_TRUE(pick->isVisible());
    EXPECT_EQ(pick->openerColumn(), 1);
    EXPECT_EQ(pick->rowCount(), 2);
    EXPECT_EQ(pick->columnCount(), 2); // style and size group
    // Enter without moving takes the first entry, MJ241001, and the cursor goes on to the colour.
    QTest::keyClick(pick, Qt::Key_Return);
    EXPECT_FALSE(pick->isVisible());
    EXPECT_EQ(s.grid->cell(1, 1), QStringLiteral("MJ241001"));
    EXPECT_EQ(s.grid->gridCol(), 2);

    // Colours 10 and 11 begin with 1.
    TypeInCell(s.grid, 1, 2, "1");
    ASSERT_TRUE(pick->isVisible());
    EXPECT_EQ(pick->openerColumn(), 2);
    QTest::keyClick(pick, Qt::Key_Down);
    QTest::keyClick(pick, Qt::Key_Return);
    EXPECT_EQ(s.grid->cell(1, 2), QStringLiteral("11"));
    // The sale kind appears as soon as style and colour are known, since the price row depends on
    // these two and not on the size.
    EXPECT_EQ(s.grid->cell(1, 7), QStringLiteral("0:정상"));
    EXPECT_EQ(s.grid->gridCol(), 3);

    // Sizes 100 and 105 begin with 10: a double-click chooses.
    TypeInCell(s.grid, 1, 3, "10");
    ASSERT_TRUE(pick->isVisible());
    EXPECT_EQ(pick->openerColumn(), 3);
    EXPECT_EQ(pick->columnCount(), 3);
    // visualRect gives viewport coordinates, so the mouse events go to the viewport and not to the
    // list itself. Row 1 is the second entry, size 105.
    const QRect second = pick->visualRect(pick->model()->index(1, 0));
    QTest::mouseClick(pick->viewport(), Qt::LeftButton, {}, second.center());
    QTest::mouseDClick(pick->viewport(), Qt::LeftButton, {}, second.center());
    EXPECT_FALSE(pick->isVisible());
    // Choosing the size completes the line: quantity 1 and size position 04 are filled in along
    // with it.
    EXPECT_EQ(s.line(1), (QStringList{"1", "MJ241001", "11", "105", "1", "", "", "0:정상", "04"}));
    EXPECT_EQ(s.grid->gridCol(), 4);

    // Thousands separators are refused in the quantity cell.
    TypeInCell(s.grid, 1, 4, "1,000");
    EXPECT_EQ(messages().last().text, QStringLiteral("반품수량이 정확하지 않습니다."));
    EXPECT_EQ(messages().last().caption, QStringLiteral("반품수량 오류"));
    // A refused quantity becomes 0 and the cursor stays, so the line cannot be left with a number
    // the clerk did not mean.
    EXPECT_EQ(s.grid->cell(1, 4), QStringLiteral("0"));
    EXPECT_EQ(s.grid->gridCol(), 4);
    messages().clear();
    TypeInCell(s.grid, 1, 4, "3");
    EXPECT_TRUE(messages().empty());
    ASSERT_EQ(s.lineCount(), 2);
    EXPECT_EQ(s.grid->gridRow(), 2);
    EXPECT_EQ(s.grid->gridCol(), 1);
    EXPECT_EQ(s.total->cell(1, 4), QStringLiteral("3"));

    // A scan of the same product finds the typed line.
    s.scan("MJ24100111105");
    ASSERT_EQ(s.lineCount(), 2);
    // Typed and scanned lines are matched by product: 3 typed and 1 scanned make 4.
    EXPECT_EQ(s.grid->cell(1, 4), QStringLiteral("4"));

    // One colour only: it is filled at once. A style without a price row
    // for the colour stops in the colour column.
    TypeInCell(s.grid, 2, 1, "MJ241002");
    // Enter on an empty colour cell matches every colour of the style. MJ241002 has just colour
    // 10, so it is taken without a pick list.
    EnterOnCell(s.grid, 2, 2);
    EXPECT_EQ(s.grid->cell(2, 2), QStringLiteral("10"));
    EXPECT_EQ(s.grid->gridCol(), 3);
    // setCell writes straight into the grid without the look-up, which puts the one style without
    // a price in place of the finished one.
    s.grid->setCell(2, 1, QStringLiteral("MS241101"));
    s.grid->setCell(2, 2, QString());
    EnterOnCell(s.grid, 2, 2);
    EXPECT_EQ(messages().last().text, QStringLiteral("[*] 영업제품단가 자료가 없습니다...."));
    EXPECT_EQ(messages().last().caption, QStringLiteral("오류"));
    // The colour is filled in before the price is looked up, so "50" stays in the cell while the
    // cursor is held there.
    EXPECT_EQ(s.grid->cell(2, 2), QStringLiteral("50"));
    EXPECT_EQ(s.grid->gridCol(), 2);
}

TEST_F(ReturnScreen, FailedSaveKeepsTheLinesOnScreen)
{
    // Head office holds line 0001 of number 0001 under another work kind.
    insertRow(QStringLiteral("영업출고지시"),
              {"지시일자", "매장코드", "지시번호", "지시연번", "작업구분", "지시구분", "품번", "지시수량"},
              {"20261215", "A1001", "0001", "0001", "0", "0", "MJ241001", Fixed4::fromInt(7)});
    Screen s(services());
    s.load("0001");
    // The stored row is not shown, as loading takes only rows of the screen's own work kind. The
    // slip looks empty although its line number 0001 is in use.
    ASSERT_EQ(s.lineCount(), 1);
    s.scan("MJ24100110100");
    s.scan("MJ24100110095");
    s.click("saveButton");
    ASSERT_EQ(messages().count(), 1);
    EXPECT_EQ(messages().last().text, QStringLiteral(" 저장이 취소 되었습니다....."));
    EXPECT_EQ(messages().last().caption, QStringLiteral("Net Work Error"));
    // Just head office's row is left. The second scanned line would have been 0002, which was
    // free, but it was not kept either: a slip is saved whole or not at all.
    EXPECT_EQ(count(QStringLiteral("영업출고지시")), 1);
    ASSERT_EQ(s.lineCount(), 3);
    EXPECT_EQ(s.grid->cell(1, 3), QStringLiteral("100"));
    EXPECT_EQ(s.grid->cell(2, 3), QStringLiteral("095"));
    EXPECT_EQ(s.number->text(), QStringLiteral("0001"));

    // Entering the number box to take the next number asks before the lines
    // go; with a free number the same line goes in.
    messages().clear();
    // Prepared before the focus moves, because the question comes up during setFocus.
    messages().answer(true);
    s.number->setFocus();
    ASSERT_EQ(messages().count(), 1);
    EXPECT_EQ(messages().last().text, QStringLiteral("입력한 자료가 있습니다. 지우시겠습니까?"));
    // The proposal does count head office's row, so 0001 is passed over even though loading did
    // not show it.
    EXPECT_EQ(s.number->text(), QStringLiteral("0002"));
    EXPECT_EQ(s.lineCount(), 1);
    messages().clear();
    s.scan("MJ24100110100");
    s.click("saveButton");
    EXPECT_TRUE(messages().empty()) << messages().texts().join("|").toStdString();
    EXPECT_EQ(storedLines("20261215", "0002").size(), 1);
}

TEST_F(ReturnScreen, ProcessedSlipShowsConfirmationAndRefusesChanges)
{
    insertRow(QStringLiteral("영업출고지시"),
              {"지시일자", "매장코드", "지시번호", "지시연번", "작업구분", "지시구분", "판매구분", "창고코드",
               "품번", "색상", "사이즈위치", "사이즈", "지시수량", "출고수량", "출고일자"},
              {"20261210", "A1001", "0001", "0001", "1", "1", "0", "C0002", "MJ241001", "10", "03", "100",
               Fixed4::fromInt(2), Fixed4::fromInt(1), "20261211"});
    Screen s(services());
    s.date->setFocus();
    s.date->selectAll();
    QTest::keyClicks(s.date, "20261210");
    QTest::keyClick(s.date, Qt::Key_Return);
    EXPECT_TRUE(s.number->hasFocus());
    // Numbers are counted per day: 0001 is taken on the 10th, so 0002 comes next, while the 15th
    // would still begin with 0001.
    EXPECT_EQ(s.number->text(), QStringLiteral("0002"));
    s.load("0001");
    // Two were returned and one was confirmed on 11 December; these fill the two columns that are
    // empty on a slip head office has not handled yet.
    EXPECT_EQ(s.line(1), (QStringList{"1", "MJ241001", "10", "100", "2", "1", "20261211", "0:정상", "03"}));
    s.click("saveButton");
    EXPECT_EQ(messages().last().text, QStringLiteral(" 본사에서 마감처리 되었습니다..."));
    EXPECT_EQ(messages().last().caption, QStringLiteral("수정불가"));
    EXPECT_EQ(s.lineCount(), 2);
    s.click("deleteButton");
    EXPECT_EQ(messages().last().caption, QStringLiteral("삭제불가"));
    // The slip is still stored after both refusals.
    EXPECT_EQ(storedLines("20261210", "0001").size(), 1);
}

TEST_F(ReturnScreen, EntryChecksAndDeleteLine)
{
    Screen s(services());
    // The barcode box needs a slip number first; it sends the clerk there.
    s.date->setFocus();
    // Just moving the focus sets off the check. The screen then moves it again, to the number box,
    // which proposes 0001 as usual.
    s.barcode->setFocus();
    EXPECT_EQ(messages().last().text, QStringLiteral("먼저 반품일자,전표번호를 입력 하십시요."));
    EXPECT_EQ(messages().last().caption, QStringLiteral("정보 오류"));
    EXPECT_TRUE(s.number->hasFocus());
    EXPECT_EQ(s.number->text(), QStringLiteral("0001"));
    messages().clear();

    // A short number is refused when the box is left.
    s.number->selectAll();
    QTest::keyClicks(s.number, "12");
    // The number is checked when the box loses the focus, so going to any other box would do. The
    // focus comes back and the text is emptied.
    s.warehouse->setFocus();
    EXPECT_EQ(messages().last().text, QStringLiteral("전표번호를 확인해주세요."));
    EXPECT_EQ(messages().last().caption, QStringLiteral("제품정보 오류"));
    EXPECT_TRUE(s.number->hasFocus());
    EXPECT_TRUE(s.number->text().isEmpty());
    messages().clear();

    s.load("0001");
    s.scan("MJ24100110095");
    s.scan("MJ24100110100");
    s.scan("MJ24100110105");
    ASSERT_EQ(s.lineCount(), 4);
    QAction* deleteLine = s.form.child<QAction>("deleteLineAction");
    // Holds for one question: the first trigger is refused and the line stays, while the second
    // finds no prepared answer and goes through.
    messages().answer(false);
    s.grid->setCurrent(2, 1);
    deleteLine->trigger();
    EXPECT_EQ(s.lineCount(), 4);
    // The row is set again, so the second attempt does not rest on where the cursor was left after
    // the refusal.
    s.grid->setCurrent(2, 1);
    deleteLine->trigger();
    EXPECT_EQ(messages().last().text, QStringLiteral("현재 LINE 을 삭제합니다."));
    EXPECT_EQ(messages().last().caption, QStringLiteral("삭제 확인"));
    ASSERT_EQ(s.lineCount(), 3);
    EXPECT_EQ(s.line(1), (QStringList{"1", "MJ241001", "10", "095", "1", "", "", "0:정상", "02"}));
    EXPECT_EQ(s.line(2), (QStringList{"2", "MJ241001", "10", "105", "1", "", "", "0:정상", "04"}));
    EXPECT_TRUE(s.grid->cell(3, 1).isEmpty());
    EXPECT_EQ(s.total->cell(1, 4), QStringLiteral("2"));

    // Another warehouse clears the lines; the slip number stays.
    QTest::keyClick(s.warehouse, Qt::Key_Down);
    EXPECT_EQ(s.warehouse->currentIndex(), 1);
    EXPECT_EQ(s.lineCount(), 1);
    EXPECT_EQ(s.number->text(), QStringLiteral("0001"));
}

} // namespace
