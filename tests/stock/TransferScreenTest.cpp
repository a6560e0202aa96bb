/*
 * Drives the transfer-out and transfer-in screens with keys and mouse clicks, then checks the
 * grids, the messages shown and the rows in the database. Two small drivers open a screen, look up
 * its widgets by object name and wrap the usual gestures. The fixture's stores and prices decide
 * what each test expects. Both screens work on the same transfer rows, so a slip saved by the
 * sender is what the receiver lists, and a receipt locks it for the sender. The signed-on store
 * has to be set before a screen is opened for it.
 */
#include "StockScreenTest.h"
#include "TransferFixture.h"

#include "app/Widgets.h"
#include "stock/GridLookupChain.h"
#include "stock/TPOS1040MForm.h"
#include "stock/TPOS1050MForm.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

using namespace pos::db;
using namespace pos::app;
using namespace pos::stock;

namespace {

// Adds the two screen drivers to the fixture's stores, products and row helpers. Each test creates
// the drivers it needs, so it can first prepare rows, settings or the signed-on store.
class TransferScreen : public TransferTest
{
protected:
    // Opens the transfer-out screen and keeps pointers to its widgets. The form owns the widgets,
    // so the pointers hold only while the form lives.
    struct Out
    {
        // The form is built and active before the body runs, so the lookups find its children. A
        // renamed widget fails here with its name in the message.
        explicit Out(AppServices& services) : form(services)
        {
            status = form.child<QLabel>("statusCaption");
            date = form.child<DateEdit>("transferDate");
            number = form.child<QLineEdit>("slipNumber");
            receiver = form.child<QComboBox>("receiver");
            warehouse = form.child<QComboBox>("warehouse");
            barcode = form.child<QLineEdit>("barcode");
            grid = form.child<TXStrGrid>("lines");
            total = form.child<TXStrGrid>("totalRow");
        }
        // Types like a hand scanner: the characters, then Enter. Nothing is read from the screen
        // until Enter has been handled.
        void scan(const QString& code)
        {
            barcode->setFocus();
            QTest::keyClicks(barcode, code);
            QTest::keyClick(barcode, Qt::Key_Return);
        }
        // The old number is selected first, so the typed one replaces it instead of being added to
        // it; Enter then loads the slip.
        void load(const QString& no)
        {
            number->setFocus();
            number->selectAll();
            QTest::keyClicks(number, no);
            QTest::keyClick(number, Qt::Key_Return);
        }
        // The clerk types a store code into the receiving-store box.
        void typeReceiver(const QString& code)
        {
            receiver->setFocus();
            receiver->lineEdit()->selectAll();
            QTest::keyClicks(receiver->lineEdit(), code);
        }
        // Picks a list entry by its code, since entries read "code:name". A code the list lacks
        // gives index -1, which clears the choice, so use it only for stores on offer.
        void chooseReceiver(const QString& code)
        {
            receiver->setCurrentIndex(receiver->findText(code, Qt::MatchStartsWith));
        }
        void click(const char* button) { QTest::mouseClick(form.child<QPushButton>(button), Qt::LeftButton); }
        QStringList line(int row) const { return RowTexts(grid, row, 0, 9); }
        // Leaves out the heading row but counts the empty entry line at the bottom: two scanned
        // products give 3, a fresh slip gives 1.
        int lineCount() const { return grid->gridRowCount() - 1; }

        ShownForm<TPOS1040MForm> form;
        QLabel* status;
        DateEdit* date;
        QLineEdit* number;
        QComboBox* receiver;
        QComboBox* warehouse;
        QLineEdit* barcode;
        TXStrGrid* grid;
        TXStrGrid* total;
    };

    // Opens the transfer-in screen: the slips are listed in one grid, and the lines of the opened
    // slip appear in the other. The pointers live as long as the form, as in the driver above.
    struct In
    {
        explicit In(AppServices& services) : form(services)
        {
            pending = form.child<QRadioButton>("modePending");
            received = form.child<QRadioButton>("modeReceived");
            month = form.child<DateEdit>("monthDate");
            receiptDate = form.child<DateEdit>("receiptDate");
            slips = form.child<TXStrGrid>("slips");
            lines = form.child<TXStrGrid>("lines");
        }
        // Enter in the month box makes the screen read the slip list again.
        void refresh()
        {
            month->setFocus();
            QTest::keyClick(month, Qt::Key_Return);
        }
        void click(const char* button) { QTest::mouseClick(form.child<QPushButton>(button), Qt::LeftButton); }

        ShownForm<TPOS1050MForm> form;
        QRadioButton* pending;
        QRadioButton* received;
        DateEdit* month;
        DateEdit* receiptDate;
        TXStrGrid* slips;
        TXStrGrid* lines;
    };
};

TEST_F(TransferScreen, ScanSaveReloadAndDelete)
{
    Out s(services());
    EXPECT_EQ(s.form->windowTitle(), QStringLiteral("R / T 반 출 등 록 [ POS1040M ]"));
    EXPECT_EQ(s.status->text(), QStringLiteral("신규처리.."));
    EXPECT_EQ(s.date->value(), QStringLiteral("20261215"));
    // Trading stores other than the signed-on one, by code.
    ASSERT_EQ(s.receiver->count(), 2);
    EXPECT_EQ(s.receiver->currentText(), QStringLiteral("A1002:잠실점"));
    EXPECT_EQ(s.receiver->itemText(1), QStringLiteral("A1003:강남점"));
    EXPECT_EQ(s.warehouse->currentText(), QStringLiteral("C0001:물류창고"));
    // A width of 0 hides the brand column from the clerk while its cells stay in the grid.
    EXPECT_EQ(s.grid->gridColWidth(TransferCol::Brand), 0);

    // Entering the number box fetches the next free number. The day has no slips yet, so it is
    // 0001.
    s.number->setFocus();
    EXPECT_EQ(s.number->text(), QStringLiteral("0001"));
    // The code is style, colour and size run together: MJ241001, 10, 100.
    s.scan("MJ24100110100");
    // The same product scanned twice gives two lines.
    s.scan("MJ24100110100");
    ASSERT_EQ(s.lineCount(), 3);
    EXPECT_EQ(s.line(1),
              (QStringList{"1", "MJ241001", "10", "100", "1", "10,000", "30", "A1002", "잠실점", "0:정상"}));
    EXPECT_EQ(s.line(3), (QStringList{"3", "", "", "", "", "", "", "", "", ""}));
    // The line carries both stores' rates: 30 from A1001 in the visible part, and 25 from A1002 in
    // a further column.
    EXPECT_EQ(s.grid->cell(1, TransferCol::RecvRate), QStringLiteral("25"));
    EXPECT_EQ(s.grid->cell(1, TransferCol::Warehouse), QStringLiteral("C0001"));
    // A quantity typed into the grid is shown with separators and counted at once.
    TypeInCell(s.grid, 2, TransferCol::Quantity, "1200");
    EXPECT_EQ(s.grid->cell(2, TransferCol::Quantity), QStringLiteral("1,200"));
    // 1 + 1,200 pieces, and 1,201 x 10,000 = 12,010,000.
    EXPECT_EQ(s.total->cell(1, TransferCol::Quantity), QStringLiteral("1,201"));
    EXPECT_EQ(s.total->cell(1, TransferCol::Price), QStringLiteral("12,010,000"));
    // A misplaced separator is not read as 20: the clerk is told and the cell falls back to 0. A
    // line with 0 would not be stored, so a valid 2 is typed before the save.
    TypeInCell(s.grid, 2, TransferCol::Quantity, "2,0");
    EXPECT_EQ(messages().last().text, QStringLiteral("반품수량이 정확하지 않습니다."));
    EXPECT_EQ(s.grid->cell(2, TransferCol::Quantity), QStringLiteral("0"));
    TypeInCell(s.grid, 2, TransferCol::Quantity, "2");

    messages().clear();
    s.click("saveButton");
    EXPECT_TRUE(messages().empty()) << messages().texts().join("|").toStdString();
    EXPECT_EQ(storedRows("20261215", "반출번호, 반출연번, 반입매장코드, 이동수량, 창고코드"),
              (QStringList{"0001 0001 A1002 1 C0001", "0001 0002 A1002 2 C0001"}));
    // The screen starts the next slip.
    EXPECT_EQ(s.number->text(), QStringLiteral("0002"));
    EXPECT_EQ(s.lineCount(), 1);

    // Sets a different receiver first, so that finding A1002 after the load proves it came from
    // the slip.
    s.chooseReceiver("A1003");
    s.load("0001");
    EXPECT_EQ(s.status->text(), QStringLiteral("수정가능.."));
    EXPECT_EQ(s.receiver->currentText(), QStringLiteral("A1002:잠실점"));
    EXPECT_TRUE(s.receiver->isEnabled());
    ASSERT_EQ(s.lineCount(), 3);
    EXPECT_EQ(s.line(2),
              (QStringList{"2", "MJ241001", "10", "100", "2", "10,000", "30", "A1002", "잠실점", "0:정상"}));
    EXPECT_EQ(s.total->cell(1, TransferCol::Quantity), QStringLiteral("3"));

    // Deleting the first line keeps each line's numbers with it.
    s.grid->setCurrent(1, TransferCol::Style);
    s.form->deleteLine();
    // The remaining line moves up to row 1 but keeps sending line number 0002, and the save
    // removes row 0001 from the table.
    EXPECT_EQ(s.grid->cell(1, TransferCol::SendSeq), QStringLiteral("0002"));
    s.click("saveButton");
    EXPECT_EQ(storedRows("20261215", "반출연번, 이동수량"), QStringList{"0002 2"});

    // The save moved on to a new slip, so the old one has to be loaded again before it can be
    // deleted.
    s.load("0001");
    messages().clear();
    // The answer has to be set before the click, because the question comes up while the click is
    // being handled.
    messages().answer(true);
    s.click("deleteButton");
    EXPECT_EQ(messages().texts(), QStringList{"데이타를 삭제하시겠습니까?(Y/N)"});
    EXPECT_EQ(count("영업수평이동"), 0);
}

// Lines the clerk entered never go without a word: entering the number box
// again, typing another number or date asks first, and No keeps them; an
// empty slip is refused; the transfer-in screen says when nothing is open.
TEST_F(TransferScreen, LinesEnteredAreKeptUnlessTheClerkLetsThemGo)
{
    Out s(services());
    s.click("saveButton");
    ASSERT_EQ(messages().count(), 1);
    EXPECT_TRUE(messages().last().text.startsWith(QStringLiteral("저장할 자료가 없습니다.")));
    EXPECT_EQ(count(QStringLiteral("영업수평이동")), 0);

    messages().clear();
    s.number->setFocus();
    ASSERT_EQ(s.number->text(), QStringLiteral("0001"));
    s.scan("MJ24100110100");
    s.scan("MJ24100110095");
    ASSERT_EQ(s.lineCount(), 3);
    const QString question = QStringLiteral("입력한 자료가 있습니다. 지우시겠습니까?");

    // Back into the number box: asked, and No keeps the lines and the number.
    s.barcode->setFocus();
    messages().answer(false);
    s.number->setFocus();
    ASSERT_EQ(messages().count(), 1);
    EXPECT_EQ(messages().last().text, question);
    EXPECT_EQ(s.lineCount(), 3);
    EXPECT_EQ(s.number->text(), QStringLiteral("0001"));
    // Another number typed over it: asked again, No puts the number back.
    messages().answer(false);
    s.number->selectAll();
    // A single key over the selected number is enough to raise the question, before any Enter.
    QTest::keyClicks(s.number, QStringLiteral("0"));
    EXPECT_EQ(messages().count(), 2);
    EXPECT_EQ(s.number->text(), QStringLiteral("0001"));
    EXPECT_EQ(s.lineCount(), 3);
    // Another date: the same.
    messages().answer(false);
    s.date->setValue(QStringLiteral("20261216"));
    EXPECT_EQ(messages().count(), 3);
    EXPECT_EQ(s.date->value(), QStringLiteral("20261215"));
    EXPECT_EQ(s.lineCount(), 3);
    // The lines kept are saved under the number.
    s.click("saveButton");
    // Still the three questions from above, so the save itself said nothing.
    EXPECT_EQ(messages().count(), 3) << messages().texts().join("|").toStdString();
    EXPECT_EQ(count(QStringLiteral("영업수평이동")), 2);

    // Saved, the screen is ready for the next slip; Yes lets lines go.
    ASSERT_EQ(s.number->text(), QStringLiteral("0002"));
    s.scan("MJ24100110100");
    s.barcode->setFocus();
    messages().answer(true);
    s.number->setFocus();
    EXPECT_EQ(messages().count(), 4) << messages().texts().join("|").toStdString();
    EXPECT_EQ(s.lineCount(), 1);
    // The dropped line was never stored, so 0002 is still the next free number.
    EXPECT_EQ(s.number->text(), QStringLiteral("0002"));

    In in(services());
    messages().clear();
    in.click("registerButton");
    ASSERT_EQ(messages().count(), 1);
    EXPECT_TRUE(messages().last().text.startsWith(QStringLiteral("등록할 자료가 없습니다.")));
}

// The number shown is only a proposal until the save. If it has been taken by then, the slip is
// stored under the next free one, and the message names it because the clerk has already seen
// 0001.
TEST_F(TransferScreen, NumberTakenMeanwhileIsToldToTheClerk)
{
    Out s(services());
    s.number->setFocus();
    ASSERT_EQ(s.number->text(), QStringLiteral("0001"));
    s.scan("MJ24100110100");
    // Another counter of the store saves slip 0001 first.
    transferRow("20261215", "A1001", "A1003", "0001", "0001", "0001", "0001");
    messages().clear();
    s.click("saveButton");
    EXPECT_EQ(messages().texts(), QStringList{"전표번호 0002 (으)로 저장되었습니다."});
    EXPECT_EQ(storedRows("20261215", "반출번호, 반입매장코드"), (QStringList{"0001 A1003", "0002 A1002"}));
}

TEST_F(TransferScreen, TypedStyleColourAndSizeAddTheProduct)
{
    Out s(services());
    s.number->setFocus();
    // One style begins with these characters, so the entry is completed without a pick list.
    TypeInCell(s.grid, 1, TransferCol::Style, "MJ2410");
    EXPECT_EQ(s.grid->cell(1, TransferCol::Style), QStringLiteral("MJ241001"));
    // Two colours begin with "1": the pick list opens.
    TypeInCell(s.grid, 1, TransferCol::Colour, "1");
    PickList* pick = s.form->lookupChain()->pickList();
    ASSERT_TRUE(pick->isVisible());
    // The list offers 10 and 11; one step down and Enter take the second.
    QTest::keyClick(pick, Qt::Key_Down);
    QTest::keyClick(pick, Qt::Key_Return);
    EXPECT_EQ(s.grid->cell(1, TransferCol::Colour), QStringLiteral("11"));
    // Of the sizes 095 and 100 only 100 begins with "10". With the product complete, price, rate
    // and receiver are filled in, the cursor goes to the quantity and a new empty line is added.
    TypeInCell(s.grid, 1, TransferCol::Size, "10");
    EXPECT_EQ(s.line(1),
              (QStringList{"1", "MJ241001", "11", "100", "1", "10,000", "30", "A1002", "잠실점", "0:정상"}));
    EXPECT_EQ(s.grid->gridCol(), TransferCol::Quantity);
    EXPECT_EQ(s.lineCount(), 2);
    EXPECT_TRUE(messages().empty()) << messages().texts().join("|").toStdString();
}

// A product must be priced at both stores. MS241101 has a price at A1001 but none at A1002, the
// receiver first chosen, so the line is refused once the size completes it.
TEST_F(TransferScreen, RefusedProductLeavesNoHalfLine)
{
    Out s(services());
    s.number->setFocus();
    // Priced at the sender only.
    TypeInCell(s.grid, 1, TransferCol::Style, "MS2411");
    TypeInCell(s.grid, 1, TransferCol::Colour, "50");
    TypeInCell(s.grid, 1, TransferCol::Size, "100");
    EXPECT_EQ(messages().texts(), QStringList{"반입매장에 정보가 없습니다."});
    // The typed style, colour and size are cleared as well; only the line number remains, and the
    // line can be used again.
    EXPECT_EQ(s.line(1), (QStringList{"1", "", "", "", "", "", "", "", "", ""}));
    EXPECT_EQ(s.lineCount(), 1);
    // A typed receiver that is the store itself is refused too.
    s.receiver->setEditText("A1001");
    messages().clear();
    s.scan("MJ24100110100");
    EXPECT_EQ(messages().texts(), QStringList{"자기 매장으로는 반출할 수 없습니다."});
    EXPECT_EQ(s.lineCount(), 1);
}

// A code typed into the receiving-store box gets no further than the list
// would let it: a store that is not in business is refused at the scan and at
// the save, and the slip on screen stays as it was.
TEST_F(TransferScreen, TypedReceiverTheListDoesNotOfferIsRefused)
{
    Out s(services());
    s.number->setFocus();
    ASSERT_EQ(s.receiver->findText("A1007", Qt::MatchStartsWith), -1) << "not offered";
    // Typed in small letters, the code shows in capitals and so matches the stored store code.
    s.typeReceiver("a1007");
    EXPECT_EQ(s.receiver->currentText(), QStringLiteral("A1007"));
    s.scan("MJ24100110100");
    // A1007 also has no price for this product, yet the message is about the store's state, so
    // that check comes first.
    EXPECT_EQ(messages().texts(), QStringList{"[*] 반입매장이 거래중인 매장이 아닙니다......."});
    EXPECT_EQ(messages().last().caption, QStringLiteral("제품정보 오류"));
    EXPECT_EQ(s.lineCount(), 1);
    s.typeReceiver("A1009");
    messages().clear();
    // A1009 does have a price for this product; it is refused only because its business has ended,
    // and with a message of its own.
    s.scan("MJ24100110100");
    EXPECT_EQ(messages().texts(), QStringList{"[*] 반입매장이 거래종료된 매장입니다......."});
    EXPECT_EQ(s.lineCount(), 1);

    // A line booked for a store in business, then a typed code before the save.
    s.chooseReceiver("A1002");
    messages().clear();
    s.scan("MJ24100110100");
    ASSERT_EQ(s.lineCount(), 2) << messages().texts().join("|").toStdString();
    // Changes the box only. The line already on the slip still names A1002, yet the save checks
    // the box too and refuses.
    s.typeReceiver("A1007");
    s.click("saveButton");
    EXPECT_EQ(messages().texts(), QStringList{"[*] 반입매장이 거래중인 매장이 아닙니다......."});
    EXPECT_EQ(messages().last().caption, QStringLiteral("오류"));
    EXPECT_EQ(count("영업수평이동"), 0);
    EXPECT_EQ(s.lineCount(), 2);
    // The row texts start at column 0, so a column number also serves as the index here.
    EXPECT_EQ(s.line(1).value(TransferCol::Receiver), QStringLiteral("A1002"));
    EXPECT_EQ(s.status->text(), QStringLiteral("신규처리.."));
    EXPECT_EQ(s.number->text(), QStringLiteral("0001"));

    // Picked from the list again, the same slip is stored.
    s.chooseReceiver("A1002");
    messages().clear();
    s.click("saveButton");
    EXPECT_TRUE(messages().empty()) << messages().texts().join("|").toStdString();
    EXPECT_EQ(count("영업수평이동"), 1);
}

TEST_F(TransferScreen, ReceivedSlipIsLocked)
{
    transferRow("20261215", "A1001", "A1002", "0001", "0001", "0001", "0001");
    // Only this second line is marked received, which is enough to lock the whole slip.
    transferRow("20261215", "A1001", "A1002", "0001", "0002", "0001", "0002", "MJ241001", "1");
    Out s(services());
    s.load("0001");
    EXPECT_EQ(s.status->text(), QStringLiteral("수정불가..  "));
    EXPECT_FALSE(s.receiver->isEnabled());
    EXPECT_FALSE(s.warehouse->isEnabled());
    messages().clear();
    s.click("saveButton");
    s.click("deleteButton");
    EXPECT_EQ(messages().texts(),
              (QStringList{"데이타를 수정 할수 없습니다.", "데이타를 삭제 할수 없습니다."}));
    EXPECT_EQ(count("영업수평이동"), 2);
    // A new number opens everything again.
    s.number->clearFocus();
    s.number->setFocus();
    EXPECT_EQ(s.status->text(), QStringLiteral("신규처리.."));
    EXPECT_TRUE(s.receiver->isEnabled());
}

TEST_F(TransferScreen, WithoutSettingsTheScreenStopsOpening)
{
    // Has to come before the screen is created, because the settings are read while it opens. The
    // empty date below shows that opening stopped before the boxes were filled.
    execSql("DELETE FROM 환경설정");
    Out s(services());
    EXPECT_EQ(messages().texts(), QStringList{"환경설정이 불안정 합니다."});
    EXPECT_EQ(messages().last().caption, QStringLiteral("환경설정오류"));
    EXPECT_EQ(s.date->value(), QString());
}

TEST_F(TransferScreen, SentByOneStoreReceivedByTheOther)
{
    {
        // The inner block closes the sender's screen before the other store signs on.
        Out s(services());
        s.number->setFocus();
        s.scan("MJ24100110100");
        s.scan("MJ24100111095");
        s.click("saveButton");
        ASSERT_EQ(count("영업수평이동"), 2) << messages().texts().join("|").toStdString();
    }
    // A transfer of last month is not listed.
    transferRow("20261130", "A1003", "A1002", "0001", "0001", "0001", "0001");

    signOnAs("A1002");
    In r(services());
    EXPECT_EQ(r.form->windowTitle(), QStringLiteral("R / T 반 입 등 록 [ POS1050M ]"));
    EXPECT_TRUE(r.pending->isChecked());
    r.refresh();
    ASSERT_EQ(r.form->slips().size(), 1);
    // The slip's supply amount is the sum of its stored lines, 6,364 + 6,364 = 12,728. Working it
    // out again from the total would give 14,000 / 1.1 = 12,727.
    EXPECT_EQ(RowTexts(r.slips, 1, 0, 8),
              (QStringList{"1", "20261215", "본점", "0001", "2", "12728", "20000", "", "A1001"}));
    DoubleClickRow(r.slips, 1);
    ASSERT_EQ(r.form->openLines().size(), 2);
    EXPECT_EQ(RowTexts(r.lines, 2, 0, 11), (QStringList{"2", "MJ241001", "11", "095", "1", "10,000", "0",
                                                        "6,364", "6,364", "A1001", "본점", ""}));
    EXPECT_EQ(r.receiptDate->value(), QStringLiteral("20261215"));
    DoubleClickRow(r.lines, 1);
    EXPECT_EQ(r.lines->cell(1, 11), QStringLiteral("*"));
    // The receipt date may differ from the sending date; the rows stay under 20261215 and take
    // 20261216 as their receipt date.
    r.receiptDate->setValue("20261216");
    r.click("registerButton");
    EXPECT_EQ(storedRows("20261215", "인수증구분, 반입일자"), (QStringList{"1 20261216", "1 20261216"}));
    EXPECT_EQ(r.form->slips().size(), 0);

    QTest::mouseClick(r.received, Qt::LeftButton);
    ASSERT_EQ(r.form->slips().size(), 1);
    // Row 0 holds the headings; the date column now shows the receipt date instead of the sending
    // date.
    EXPECT_EQ(r.slips->cell(0, 1), QStringLiteral("반입일자"));
    EXPECT_EQ(r.slips->cell(1, 7), QStringLiteral("완료"));
    // The sender can no longer change the slip.
    signOnAs("A1001");
    {
        Out s(services());
        s.load("0001");
        EXPECT_EQ(s.status->text(), QStringLiteral("수정불가..  "));
    }
    signOnAs("A1002");
    r.slips->setCurrent(1, 1);
    r.click("deleteButton");
    // Deleting here cancels the receipt and keeps the transfer: the flag returns to 0 and the date
    // is emptied, which leaves just the joining space after the 0.
    EXPECT_EQ(storedRows("20261215", "인수증구분, 반입일자"), (QStringList{"0 ", "0 "}));
    EXPECT_EQ(r.form->slips().size(), 0);
}

// Slip 0002 has two lines and slip 0001 has one, so the test shows that cancelling covers a whole
// slip and leaves its neighbour alone.
TEST_F(TransferScreen, DeleteAsksAndTakesBackTheSelectedSlipOnly)
{
    transferRow("20261215", "A1001", "A1002", "0001", "0001", "0001", "0001", "MJ241001", "1");
    transferRow("20261215", "A1001", "A1002", "0002", "0001", "0002", "0001", "MJ241001", "1");
    transferRow("20261215", "A1001", "A1002", "0002", "0002", "0002", "0002", "MJ241001", "1");
    signOnAs("A1002");
    In r(services());
    QTest::mouseClick(r.received, Qt::LeftButton);
    ASSERT_EQ(r.form->slips().size(), 2);
    // The button acts on the current row, here the second slip.
    r.slips->setCurrent(2, 1);

    messages().answer(false);
    r.click("deleteButton");
    EXPECT_EQ(messages().last().kind, QStringLiteral("ask"));
    EXPECT_EQ(messages().last().text,
              QStringLiteral("반출일자 20261215 본점 전표번호 0002 의 반입을 취소하시겠습니까?"));
    EXPECT_EQ(storedRows("20261215", "반출번호, 인수증구분"), (QStringList{"0001 1", "0002 1", "0002 1"}));
    EXPECT_EQ(r.form->slips().size(), 2);

    messages().answer(true);
    r.click("deleteButton");
    EXPECT_EQ(storedRows("20261215", "반출번호, 인수증구분"), (QStringList{"0001 1", "0002 0", "0002 0"}));
    ASSERT_EQ(r.form->slips().size(), 1);
    EXPECT_EQ(r.slips->cell(1, 3), QStringLiteral("0001"));
    // One question per click, and no further message after the cancelling succeeds.
    EXPECT_EQ(messages().count(), 2);
}

TEST_F(TransferScreen, EveryBoxCarriesItsCaption)
{
    // The sending screen opens while A1001 is signed on; the store changes before the receiving
    // screen is created.
    Out s(services());
    signOnAs("A1002");
    In r(services());
    ExpectEveryBoxCaptioned(s.form.get());
    ExpectEveryBoxCaptioned(r.form.get());
}

} // namespace
