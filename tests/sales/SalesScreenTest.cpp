/*
 * Drives the sales entry form with simulated keys and clicks, and checks what the clerk sees,
 * which messages appear and what reaches the sales table. The fixture shows a new form for each
 * test; a test scans codes into the input box, reads grid, labels and slip back, and posts with
 * F10 or on the way out. Messages pile up over a test, so their counts include earlier ones, and
 * the answer to a yes/no question has to be set before the key or click that raises it. The form
 * shares its context with the test, which changes the barcode layout or closing date there to
 * steer it.
 */
#include "SalesFixture.h"

#include "app/TXStrGrid.h"
#include "app/Widgets.h"
#include "sales/TPOS0000MForm.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

using namespace pos::db;
using namespace pos::app;
using namespace pos::sales;

namespace {

// Owns the form and finds its widgets by object name, so renaming a widget in the form breaks the
// tests here.
class SalesScreen : public SalesTest
{
protected:
    void SetUp() override
    {
        // The base comes first: the form is built from the session, context and messages it
        // provides.
        SalesTest::SetUp();
        m_form = std::make_unique<TPOS0000MForm>(session(), context(), messages(), services().settings,
                                                 services().trace);
        // A child widget counts as visible only while its window is shown, so the checks on panels
        // and lists depend on this.
        m_form->show();
    }

    // Matches both name and type. A widget that is not found is recorded as a failure and comes
    // back as null, so the name in the output points to the cause.
    template <typename T> T* find(const char* name) const
    {
        T* w = m_form->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    QLineEdit* input() const { return find<QLineEdit>("inputBox"); }
    TXStrGrid* grid() const { return find<TXStrGrid>("slipGrid"); }
    QString label(const char* name) const { return find<QLabel>(name)->text(); }

    // Acts like a scanner that types the code and ends with Enter. The keys go straight to the
    // input box, whichever widget has the focus.
    void scan(const QString& code)
    {
        QTest::keyClicks(input(), code);
        QTest::keyClick(input(), Qt::Key_Return);
    }
    void key(Qt::Key k) { QTest::keyClick(input(), k); }
    // The same keys as a scan, but used where the entry mode decides what the text means: a
    // quantity, a discount rate or an amount.
    void typeEnter(const QString& text)
    {
        QTest::keyClicks(input(), text);
        QTest::keyClick(input(), Qt::Key_Return);
    }

    // A member of the derived class, so the form is destroyed before the members of the base
    // fixture.
    std::unique_ptr<TPOS0000MForm> m_form;
};

TEST_F(SalesScreen, ShowsTheStoreTheSlipNumberAndTheDate)
{
    EXPECT_EQ(m_form->windowTitle(), QStringLiteral("판 매 등 록"));
    EXPECT_EQ(label("storeLabel"), QStringLiteral("매장 : 롯데백화점 본점(A1001)"));
    EXPECT_EQ(label("slipLabel"), QStringLiteral("번호 : 0001"));
    EXPECT_EQ(label("dateLabel"), QStringLiteral("판매일자  2026 년 12 월 15 일"));
    // Row 0 is the heading and the last row is the blank one for the next entry, so a slip of n
    // lines has n + 2 rows.
    EXPECT_EQ(grid()->gridRowCount(), 2);
    EXPECT_EQ(grid()->cell(1, 0), QStringLiteral("1"));
    EXPECT_EQ(grid()->cell(0, 7), QStringLiteral("판매금액"));
    EXPECT_EQ(context().barcodeLayout.sizeStart, 11);
}

TEST_F(SalesScreen, StoreWithoutSettingsRowsShowsOnlyItsCode)
{
    execSql(QStringLiteral("DELETE FROM 환경설정"));
    // Clears the layout already held in the context; otherwise the scan below could still be cut
    // with it. Hiding and showing the form makes it read the store again.
    context().barcodeLayout = BarcodeLayout();
    m_form->hide();
    m_form->show();
    EXPECT_EQ(label("storeLabel"), QStringLiteral("매장 : (A1001)"));
    scan(QStringLiteral("MJ24100110100"));
    EXPECT_EQ(messages().last().text, QStringLiteral("품번이나 색상 혹은 사이즈입력 오류입니다.."));
}

TEST_F(SalesScreen, ScanningWritesPricedLinesAndTotals)
{
    // Lower case on purpose: the line must come out as MJ241001.
    scan(QStringLiteral("mj24100110100"));
    scan(QStringLiteral("C24100210100")); // 12 characters: the brand letter is added
    ASSERT_TRUE(messages().empty()) << messages().texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(grid()->gridRowCount(), 4);
    EXPECT_EQ(grid()->cell(3, 0), QStringLiteral("3"));
    EXPECT_EQ(grid()->cell(1, 1), QStringLiteral("MJ241001"));
    EXPECT_EQ(grid()->cell(1, 4), QStringLiteral("10,000"));
    EXPECT_EQ(grid()->cell(2, 1), QStringLiteral("MC241002"));
    EXPECT_EQ(grid()->cell(2, 6), QStringLiteral("30"));
    // A 30 percent discount on 20,000 leaves 14,000; with the 10,000 of the first line the total
    // is 24,000.
    EXPECT_EQ(grid()->cell(2, 8), QStringLiteral("14,000"));
    EXPECT_EQ(grid()->cell(2, 10), QStringLiteral("1:할인"));
    EXPECT_EQ(find<QLabel>("quantityTotal")->text(), QStringLiteral("2"));
    EXPECT_EQ(find<QLabel>("amountTotal")->text(), QStringLiteral("24,000"));
    EXPECT_TRUE(input()->text().isEmpty());
    EXPECT_EQ(label("prompt"), QStringLiteral("품번을 입력하세요....."));
    EXPECT_FALSE(traceFile(QStringLiteral("POS.SQL")).isEmpty());
    // The trace keeps the statement with its parameter names.
    EXPECT_TRUE(traceFile(QStringLiteral("POS.SQL")).contains(QStringLiteral(":p_매장코드")));
}

TEST_F(SalesScreen, UnknownProductsAndEmptyEnterAddNothing)
{
    typeEnter(QString());
    EXPECT_EQ(messages().last().text, QStringLiteral("품번이나 색상 혹은 사이즈입력 오류입니다.."));
    EXPECT_EQ(messages().last().caption, QStringLiteral("입력정보 오류"));
    // The code can now be cut and recognised, but nothing more is loaded for the product, so the
    // scan passes the entry check and ends in the second message.
    addProduct(QStringLiteral("MP000001"), QStringLiteral("10"), QStringLiteral("100"), QStringLiteral("03"));
    scan(QStringLiteral("MP00000110100"));
    EXPECT_EQ(messages().last().text, QStringLiteral("제품정보가 없습니다."));
    EXPECT_EQ(messages().last().caption, QStringLiteral("제품정보 오류"));
    EXPECT_EQ(grid()->gridRowCount(), 2);
    EXPECT_TRUE(input()->text().isEmpty());
}

TEST_F(SalesScreen, FunctionKeysWorkFromTheInputBox)
{
    scan(QStringLiteral("MJ24100110100"));
    // The second scan of the same product makes a line of its own instead of raising the first
    // line's quantity.
    scan(QStringLiteral("MJ24100110100"));
    key(Qt::Key_F4);
    EXPECT_EQ(m_form->entryMode(), EntryMode::Quantity);
    EXPECT_EQ(label("prompt"), QStringLiteral("수량을 입력 하세요....   "));
    key(Qt::Key_Escape); // hides nothing visible and keeps the mode
    typeEnter(QStringLiteral("3"));
    EXPECT_EQ(grid()->cell(2, 5), QStringLiteral("3"));
    // 3 pieces at 10,000. Enter also ends the quantity mode, so the next text is a product code
    // again.
    EXPECT_EQ(grid()->cell(2, 8), QStringLiteral("30,000"));
    EXPECT_EQ(m_form->entryMode(), EntryMode::ProductCode);

    // F2 turns the line into a return and flips its signs: 10,000 - 30,000 gives the total of
    // -20,000.
    key(Qt::Key_F2); // the current row is the last line now
    EXPECT_EQ(grid()->cell(2, 12), QStringLiteral("V"));
    EXPECT_EQ(grid()->cell(2, 5), QStringLiteral("-3"));
    EXPECT_EQ(find<QLabel>("amountTotal")->text(), QStringLiteral("-20,000"));

    // The rate works on the full 30,000 and the return keeps its sign: 10 percent off leaves
    // -27,000.
    key(Qt::Key_F6);
    typeEnter(QStringLiteral("10"));
    EXPECT_EQ(grid()->cell(2, 6), QStringLiteral("10"));
    EXPECT_EQ(grid()->cell(2, 8), QStringLiteral("-27,000"));

    // The amount is typed without a sign and takes that of the return. The 2,000 cut from -27,000
    // to -25,000 shows in column 9.
    key(Qt::Key_F5);
    typeEnter(QStringLiteral("25000"));
    EXPECT_EQ(grid()->cell(2, 8), QStringLiteral("-25,000"));
    EXPECT_EQ(grid()->cell(2, 9), QStringLiteral("-2,000"));

    // The table's own rows do not count the heading, so its row 0 is row 1 for cell() and
    // gridRowCount().
    grid()->setCurrentCell(0, 1); // the first line
    key(Qt::Key_Delete);
    EXPECT_EQ(grid()->gridRowCount(), 3);
    // The returned line has moved up from row 2, and the blank row after it is renumbered to 2.
    EXPECT_EQ(grid()->cell(1, 12), QStringLiteral("V"));
    EXPECT_EQ(grid()->cell(2, 0), QStringLiteral("2"));
}

TEST_F(SalesScreen, DiscountKeysRefuseOtherCategories)
{
    scan(QStringLiteral("MK24130120095")); // a price cut: "2:가격인하"
    key(Qt::Key_F6);
    EXPECT_EQ(messages().last().text, QStringLiteral("할인율은 정상과 할인만 조정가능합니다."));
    EXPECT_EQ(messages().last().caption, QStringLiteral("오류"));
    EXPECT_EQ(m_form->entryMode(), EntryMode::ProductCode);
    scan(QStringLiteral("MJ24100110100"));
    key(Qt::Key_F3);
    // One message from F6 and one from F3: the normal line is refused too, and the entry mode
    // stays as it was.
    EXPECT_EQ(messages().count(), 2);
    EXPECT_EQ(m_form->entryMode(), EntryMode::ProductCode);
}

TEST_F(SalesScreen, TailoringNeedsACustomer)
{
    scan(QStringLiteral("MJ24100110100"));
    key(Qt::Key_F7);
    auto* types = find<QListWidget>("saleTypeList");
    ASSERT_TRUE(types->isVisible());
    // Moving to the row is enough to choose it. Without a customer the list closes again and the
    // line keeps its normal type.
    types->setCurrentRow(1);
    EXPECT_EQ(messages().last().text, QStringLiteral("고객정보가 없습니다."));
    EXPECT_EQ(messages().last().caption, QStringLiteral("정보가 없습니다."));
    EXPECT_FALSE(types->isVisible());
    EXPECT_EQ(grid()->cell(1, 11), QStringLiteral("0:정상"));

    addCustomer(QStringLiteral("A1001-0001"), QStringLiteral("김민준"), QStringLiteral("A1001"));
    find<QLineEdit>("customerName")->setText(QStringLiteral("김민"));
    // The first part of the name fits just one customer, who is taken at once without a pick list.
    QTest::keyClick(find<QLineEdit>("customerName"), Qt::Key_Return);
    EXPECT_EQ(find<QLineEdit>("customerNo")->text(), QStringLiteral("A1001-0001"));
    key(Qt::Key_F7);
    types->setCurrentRow(1);
    // QListWidget signals only a change of the current row, and row 1 may still be current from
    // the first try, so the choice is made directly as well.
    m_form->chooseSaleType(1);
    EXPECT_EQ(grid()->cell(1, 11), QStringLiteral("1:마춤/예약"));
    ASSERT_TRUE(find<QWidget>("tailoringPanel")->isVisible());
    // Confirming without a size is refused; the panel stays usable and the size can be filled in
    // next.
    m_form->confirmTailoring();
    EXPECT_EQ(messages().last().text, QStringLiteral("맞춤사이즈가 없습니다."));
    // Typed in lower case; the slip stores A95.
    QTest::keyClicks(find<QLineEdit>("tailorSize"), QStringLiteral("a95"));
    find<DateEdit>("deliveryDate")->setValue(QStringLiteral("20261224"));
    QTest::mouseClick(find<QPushButton>("tailorOk"), Qt::LeftButton);
    EXPECT_EQ(grid()->cell(1, 17), QStringLiteral("A95"));
    EXPECT_EQ(grid()->cell(1, 18), QStringLiteral("0"));
    EXPECT_EQ(grid()->cell(1, 19), QStringLiteral("20261224"));
    EXPECT_FALSE(find<QWidget>("tailoringPanel")->isVisible());
}

TEST_F(SalesScreen, CustomerSearchPickListAndPoints)
{
    addCustomer(QStringLiteral("A1001-0001"), QStringLiteral("김민준"), QStringLiteral("A1001"),
                QStringLiteral("0212345678"));
    addCustomer(QStringLiteral("A1001-0002"), QStringLiteral("김서연"), QStringLiteral("A1001"));
    addPoints(QStringLiteral("A1001-0002"), QStringLiteral("20261001"), QStringLiteral("0"), 1590);
    auto* name = find<QLineEdit>("customerName");
    // Both customers start with this syllable, so the search has to open the list.
    name->setText(QStringLiteral("김"));
    QTest::keyClick(name, Qt::Key_Return);
    auto* pick = find<QTableWidget>("customerPickList");
    ASSERT_TRUE(pick->isVisible());
    EXPECT_EQ(pick->rowCount(), 2);
    pick->setCurrentCell(1, 0);
    QTest::keyClick(pick, Qt::Key_Return);
    EXPECT_FALSE(pick->isVisible());
    EXPECT_EQ(find<QLineEdit>("customerNo")->text(), QStringLiteral("A1001-0002"));
    EXPECT_EQ(find<QLabel>("points")->text(), QStringLiteral("1,590"));

    // A search that finds nobody keeps the customer taken before.
    name->clear();
    // Clearing from code is not a user's edit to QLineEdit and emits no textEdited. The erasing
    // that detaches a customer is tested with a real Backspace in NoScanIsLostInTheCustomerArea.
    name->setText(QStringLiteral("박"));
    QTest::keyClick(name, Qt::Key_Return);
    EXPECT_EQ(messages().last().text, QStringLiteral("고객에 대한 정보가 존재 하지 않습니다"));
    EXPECT_EQ(find<QLineEdit>("customerNo")->text(), QStringLiteral("A1001-0002"));
    EXPECT_EQ(find<QLabel>("points")->text(), QStringLiteral("1,590"));
}

TEST_F(SalesScreen, PostingClearsTheScreenAndShowsTheNextNumber)
{
    addCustomer(QStringLiteral("A1001-0001"), QStringLiteral("김민준"), QStringLiteral("A1001"));
    find<QLineEdit>("customerName")->setText(QStringLiteral("김민준"));
    QTest::keyClick(find<QLineEdit>("customerName"), Qt::Key_Return);
    scan(QStringLiteral("MJ24100110100"));
    scan(QStringLiteral("MC24100210100"));
    // Makes the second line a return, so one slip posts both kinds of line.
    key(Qt::Key_F2);
    key(Qt::Key_F10);
    ASSERT_TRUE(messages().empty()) << messages().texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(salesRows(), 2);
    EXPECT_EQ(salesRows(QStringLiteral("고객코드 = 'A1001-0001' AND 판매번호 = '0001'")), 2);
    // The return is stored with a positive quantity and marked by 작업구분 '1', although the grid
    // shows returns as negative.
    EXPECT_EQ(salesRows(QStringLiteral("판매연번 = '0002' AND 작업구분 = '1' AND 판매수량 = 1")), 1);
    // Back to the heading and the blank row, with the number moved on from 0001 to 0002.
    EXPECT_EQ(grid()->gridRowCount(), 2);
    EXPECT_EQ(label("slipLabel"), QStringLiteral("번호 : 0002"));
    EXPECT_TRUE(find<QLineEdit>("customerNo")->text().isEmpty());
    EXPECT_EQ(find<QLabel>("amountTotal")->text(), QStringLiteral("0"));
}

TEST_F(SalesScreen, UnsavedSlipQuestionOnExit)
{
    scan(QStringLiteral("MJ24100110100"));
    // Set before the click, because the question is asked and answered while the click is being
    // handled.
    messages().answer(false);
    QTest::mouseClick(find<QPushButton>("exitButton"), Qt::LeftButton);
    EXPECT_EQ(messages().last().text, QStringLiteral("저장되지 않은 내용이 있습니다. 저장 하시겠습니까?"));
    EXPECT_EQ(messages().last().caption, QStringLiteral("미저장 자료"));
    EXPECT_FALSE(m_form->isVisible());
    EXPECT_EQ(salesRows(), 0);
}

TEST_F(SalesScreen, ExitWithYesPostsAndAFailedPostKeepsTheProgramRunning)
{
    scan(QStringLiteral("MJ24100110100"));
    // The closing date now lies after the sale date of the 15th. The form must stay open, or the
    // unsaved slip would be lost.
    context().ClosingDate = QStringLiteral("20261216"); // posting will be refused
    messages().answer(true);
    QTest::mouseClick(find<QPushButton>("exitButton"), Qt::LeftButton);
    EXPECT_TRUE(m_form->isVisible());
    EXPECT_EQ(messages().last().text, QStringLiteral("등록제한기간입니다......"));
    context().ClosingDate = QStringLiteral("20261208");
    // The slip was kept after the refusal: it is posted now without a new scan.
    messages().answer(true);
    QTest::mouseClick(find<QPushButton>("exitButton"), Qt::LeftButton);
    EXPECT_FALSE(m_form->isVisible());
    EXPECT_EQ(salesRows(), 1);
}

TEST_F(SalesScreen, MenuWithNoDiscardsTheSlip)
{
    int opened = 0;
    // Replaces the real menu with a counter, so the test sees each opening without a second
    // window.
    m_form->setMenuOpener([&](TPOS0000MForm*) { ++opened; });
    QTest::mouseClick(find<QPushButton>("menuButton"), Qt::LeftButton);
    EXPECT_EQ(opened, 1);
    EXPECT_TRUE(messages().empty()); // an empty slip opens the menu without asking
    m_form->show();
    scan(QStringLiteral("MJ24100110100"));
    messages().answer(false);
    QTest::mouseClick(find<QPushButton>("menuButton"), Qt::LeftButton);
    EXPECT_EQ(opened, 2);
    EXPECT_FALSE(m_form->isVisible());
    // Two rows mean an empty slip: the line was dropped before the form was hidden.
    EXPECT_EQ(m_form->slip().rowCount(), 2);
    EXPECT_EQ(salesRows(), 0);
}

// F11 and F12 do what the buttons "메뉴[F11]" and "종료[F12]" do, with the
// same question about an unsaved slip.
TEST_F(SalesScreen, F11AndF12AreTheMenuAndExitButtons)
{
    int opened = 0;
    m_form->setMenuOpener([&](TPOS0000MForm*) { ++opened; });
    key(Qt::Key_F11);
    EXPECT_EQ(opened, 1);
    EXPECT_TRUE(messages().empty());
    EXPECT_FALSE(m_form->isVisible());
    m_form->show();
    scan(QStringLiteral("MJ24100110100"));
    messages().answer(false);
    key(Qt::Key_F11);
    EXPECT_EQ(opened, 2);
    // The empty slip asked nothing, so this is the first question of the test.
    ASSERT_EQ(messages().count(), 1);
    EXPECT_EQ(messages().last().text, QStringLiteral("저장되지 않은 내용이 있습니다. 저장 하시겠습니까?"));
    EXPECT_EQ(m_form->slip().rowCount(), 2) << "No discards the slip";

    m_form->show();
    scan(QStringLiteral("MJ24100110100"));
    messages().answer(true);
    key(Qt::Key_F12);
    // One more than before: F12 adds its question, and the post itself raises no message.
    EXPECT_EQ(messages().count(), 2);
    EXPECT_EQ(salesRows(), 1) << "Yes posts before the program ends";
    EXPECT_FALSE(m_form->isVisible());
}

// Whatever the clerk did in the customer area, the next scan reaches the
// product entry: Esc closes the pick list and gives the input box the focus,
// a code typed while a list is open goes to the input box, Tab leaves the
// customer name box, Del sends the focus back, and erasing the name of the
// customer taken detaches the customer.
TEST_F(SalesScreen, NoScanIsLostInTheCustomerArea)
{
    addCustomer(QStringLiteral("A1001-0001"), QStringLiteral("김민준"), QStringLiteral("A1001"));
    addCustomer(QStringLiteral("A1001-0002"), QStringLiteral("김서연"), QStringLiteral("A1001"));
    auto* name = find<QLineEdit>("customerName");
    auto* number = find<QLineEdit>("customerNo");
    auto* pick = find<QTableWidget>("customerPickList");
    // The name box is empty, so the search finds both customers and opens the list. An ASSERT in
    // here leaves only the lambda, not the test.
    auto search = [&] {
        name->setFocus();
        QTest::keyClick(name, Qt::Key_Return);
        ASSERT_TRUE(pick->isVisible());
        ASSERT_EQ(m_form->focusWidget(), pick);
    };
    search();
    QTest::keyClick(pick, Qt::Key_Escape);
    EXPECT_FALSE(pick->isVisible());
    EXPECT_EQ(m_form->focusWidget(), input());
    scan(QStringLiteral("MJ24100110100"));
    EXPECT_EQ(m_form->slip().rowCount(), 3);

    // Scanned into the open list: the list closes and the code is a product.
    search();
    // All characters are sent to the list, though the first one already closes it; those after it
    // must reach the input box as well.
    QTest::keyClicks(pick, QStringLiteral("mj24100110100"));
    EXPECT_FALSE(pick->isVisible());
    EXPECT_EQ(input()->text(), QStringLiteral("MJ24100110100"));
    // Sent to whichever widget has the focus, so the added line also proves that the focus moved
    // to the input box.
    QTest::keyClick(m_form->focusWidget(), Qt::Key_Return);
    EXPECT_EQ(m_form->slip().rowCount(), 4);
    EXPECT_TRUE(number->text().isEmpty()) << "no customer taken by the scanner's Enter";

    // Tab goes from the name box to the input box and back, past the boxes the search fills.
    name->setFocus();
    QTest::keyClick(name, Qt::Key_Tab);
    EXPECT_EQ(m_form->focusWidget(), input());
    QTest::keyClick(input(), Qt::Key_Tab);
    EXPECT_EQ(m_form->focusWidget(), name);

    // Del in the name box deletes the last line and the input box takes the next scan.
    QTest::keyClick(name, Qt::Key_Delete);
    EXPECT_EQ(m_form->slip().rowCount(), 3);
    EXPECT_EQ(m_form->focusWidget(), input());

    // Taken, then detached by erasing the name.
    search();
    // Enter without moving the cursor takes the first customer of the list.
    QTest::keyClick(pick, Qt::Key_Return);
    EXPECT_EQ(number->text(), QStringLiteral("A1001-0001"));
    name->setFocus();
    name->selectAll();
    // Pressed as a key, so it counts as the clerk's own edit and drops the customer together with
    // the points.
    QTest::keyClick(name, Qt::Key_Backspace);
    EXPECT_TRUE(number->text().isEmpty());
    EXPECT_EQ(find<QLabel>("points")->text(), QStringLiteral("0"));
    key(Qt::Key_F10);
    // Two scans less the deleted line leave one row, posted with NULL and not with an empty
    // customer code.
    EXPECT_EQ(salesRows(QStringLiteral("고객코드 IS NULL")), 1);
    EXPECT_TRUE(messages().empty()) << messages().texts().join(QLatin1Char('|')).toStdString();
}

// The columns the slip keeps for posting are hidden from the clerk: no
// width, out of the cursor's reach; posting still reads them.
TEST_F(SalesScreen, InternalColumnsAreHiddenAndStillPosted)
{
    scan(QStringLiteral("MJ24100110100"));
    // FirstInternalColumn divides the grid: the columns before it need a width, those from it on
    // must have none.
    for (int c = 0; c < SaleSlip::FirstInternalColumn; ++c)
        EXPECT_GT(grid()->gridColWidth(c), 0) << c;
    for (int c = SaleSlip::FirstInternalColumn; c < SaleSlip::ColumnCount; ++c)
        EXPECT_EQ(grid()->gridColWidth(c), 0) << c;
    grid()->setFocus();
    grid()->setCurrent(1, SaleSlip::Refund);
    // Refund is the last column the clerk can see, so neither Right nor End may go past it.
    QTest::keyClick(grid(), Qt::Key_Right);
    EXPECT_EQ(grid()->gridCol(), SaleSlip::Refund);
    QTest::keyClick(grid(), Qt::Key_End);
    EXPECT_EQ(grid()->gridCol(), SaleSlip::Refund);
    // Hidden only in the grid: the slip still holds the value that the post below writes.
    EXPECT_FALSE(m_form->slip().cell(1, SaleSlip::LastFirstPrice).isEmpty());
    key(Qt::Key_F10);
    EXPECT_EQ(salesRows(QStringLiteral("최초판매단가 > 0 AND 매장수수료율 IS NOT NULL")), 1);
}

TEST_F(SalesScreen, BackFromTheMenuShowsTheNumberAnotherCounterLeft)
{
    // Does nothing, so the form just stays hidden as it would behind an open menu.
    m_form->setMenuOpener([](TPOS0000MForm*) {});
    QTest::mouseClick(find<QPushButton>("menuButton"), Qt::LeftButton);
    EXPECT_FALSE(m_form->isVisible());
    // Another counter of the store posts a slip meanwhile.
    insertRow(QStringLiteral("영업판매"), {"판매일자", "매장코드", "판매번호", "판매연번", "품번"},
              {"20261215", "A1001", "0001", "0001", "MJ241001"});
    // Showing the form reads the next number again. The label and the context must agree, as 0001
    // has been used in the meantime.
    m_form->show(); // the menu closes
    EXPECT_EQ(label("slipLabel"), QStringLiteral("번호 : 0002"));
    EXPECT_EQ(context().SlipNumber, QStringLiteral("0002"));
}

TEST_F(SalesScreen, HiddenPanelChangesThePeriod)
{
    insertRow(QStringLiteral("등록제한"), {"기간"}, {7});
    QTest::mouseClick(find<QWidget>("periodToggle"), Qt::LeftButton);
    auto* box = find<QLineEdit>("periodBox");
    ASSERT_TRUE(find<QWidget>("periodPanel")->isVisible());
    EXPECT_EQ(box->text(), QStringLiteral("7"));
    // Refused before anything is written: the table keeps its 7.
    box->setText(QStringLiteral("abc"));
    QTest::mouseClick(find<QPushButton>("periodRegister"), Qt::LeftButton);
    EXPECT_EQ(messages().last().caption, QStringLiteral("입력오류"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT 기간 FROM 등록제한")), QStringLiteral("7"));
    box->setText(QStringLiteral("30"));
    QTest::mouseClick(find<QPushButton>("periodRegister"), Qt::LeftButton);
    // The outcome depends on the database: PostgreSQL refuses the change under a store's login,
    // while the other backend lets it through.
    if (isPostgres()) {
        // A store's login leaves the company-wide period to head office.
        EXPECT_EQ(messages().last().text, QStringLiteral("등록제한 기간은 본사에서만 변경할 수 있습니다."));
        EXPECT_EQ(scalar(QStringLiteral("SELECT 기간 FROM 등록제한")), QStringLiteral("7"));
    } else {
        EXPECT_EQ(messages().last().text, QStringLiteral("정상처리되었습니다......"));
        EXPECT_EQ(scalar(QStringLiteral("SELECT 기간 FROM 등록제한")), QStringLiteral("30"));
    }
    // The same spot closes the panel again.
    QTest::mouseClick(find<QWidget>("periodToggle"), Qt::LeftButton);
    EXPECT_FALSE(find<QWidget>("periodPanel")->isVisible());
}

// The hidden panel as head office uses it: the owner's login on PostgreSQL.
class OfficeSalesScreen : public SalesScreen
{
protected:
    QString loginStore() const override { return QString(); }
};

TEST_F(OfficeSalesScreen, HiddenPanelWithoutALimitRowSaysNothingWasChanged)
{
    QTest::mouseClick(find<QWidget>("periodToggle"), Qt::LeftButton);
    auto* box = find<QLineEdit>("periodBox");
    EXPECT_TRUE(box->text().isEmpty());
    box->setText(QStringLiteral("30"));
    QTest::mouseClick(find<QPushButton>("periodRegister"), Qt::LeftButton);
    // Changing a row that does not exist must not be reported as done; the clerk gets a warning
    // and no row is created.
    EXPECT_EQ(messages().texts(), QStringList{"등록제한 자료가 없어 기간을 변경하지 못했습니다."});
    EXPECT_EQ(messages().last().kind, QStringLiteral("warning"));
    EXPECT_EQ(messages().last().caption, QStringLiteral("등록불가"));
    EXPECT_EQ(count(QStringLiteral("등록제한")), 0);
    // The failed change must also end its transaction, or the next work on this session would run
    // inside it.
    EXPECT_FALSE(session().inTransaction());

    // With the row there, the same click changes it.
    insertRow(QStringLiteral("등록제한"), {"기간"}, {7});
    // The panel is still open with 30 in the box, so the only difference from the first click is
    // the row.
    QTest::mouseClick(find<QPushButton>("periodRegister"), Qt::LeftButton);
    EXPECT_EQ(messages().last().text, QStringLiteral("정상처리되었습니다......"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT 기간 FROM 등록제한")), QStringLiteral("30"));
}

} // namespace
