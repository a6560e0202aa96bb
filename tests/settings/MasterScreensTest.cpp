// The discount, basic code, product information and data exchange screens
// driven by keys, the hidden menu items, and what every screen tells a screen
// reader.
#include "SettingsFixture.h"

#include "app/TPOS1000MForm.h"
#include "app/TXStrGrid.h"
#include "app/Widgets.h"
#include "settings/TPOS1100MForm.h"
#include "settings/TPOS1110MForm.h"
#include "settings/TPOS1120MForm.h"
#include "settings/TPOS1130MForm.h"
#include "settings/TPOS1140MForm.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>

#include <functional>

using namespace pos::app;
using namespace pos::db;
using namespace pos::settings;

namespace {

// Collects the cells of a grid row as shown, so a test can compare the whole row at once. Grid row
// 0 is the heading, so data starts at row 1 and gridRowCount() is one more than the number of
// records.
QStringList rowTexts(const TXStrGrid* grid, int row)
{
    QStringList out;
    for (int c = 0; c < grid->gridColCount(); ++c)
        out << grid->cell(row, c);
    return out;
}

// Sends a real mouse click instead of calling the slot, so a disabled button would not react, just
// as for the clerk.
void clickButton(QPushButton* button)
{
    QTest::mouseClick(button, Qt::LeftButton);
}

// The model has no heading row, so grid row 2 is model row 1. The events go to the viewport, which
// is where an item view receives the mouse and what visualRect() is measured in. The row must be
// scrolled into view, or its rectangle lies outside.
void doubleClickRow(TXStrGrid* grid, int row)
{
    const QRect rect = grid->visualRect(grid->model()->index(row - 1, 0));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, rect.center());
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, rect.center());
}

// ---------------------------------------------------------------- discounts

class DiscountScreen : public SettingsTest
{
protected:
    using Form = OpenForm<TPOS1120MForm>;
    // Writes the period straight into the table, past the checks of the screen, so a test starts
    // from rows that do not depend on the code it tests.
    void addPeriod(const char* store, const char* start, const char* end, const char* name, int rate,
                   const char* kind, int commission)
    {
        insertRow(QStringLiteral("할인정보"),
                  {"매장코드", "시작일자", "종료일자", "할인명", "할인율", "수수료구분", "수수료율"},
                  {store, start, end, name, rate, kind, commission});
    }
    // Plain pointers to widgets that the form owns, valid as long as the form in the test lives.
    struct Boxes
    {
        DateEdit* start;
        DateEdit* end;
        QLineEdit* name;
        QLineEdit* rate;
        QComboBox* kind;
        QLineEdit* commission;
        TXStrGrid* grid;
    };
    // Finds the widgets by object name, so renaming one in the form breaks these tests. The order
    // of the list must follow the members of Boxes.
    static Boxes boxes(const Form& f)
    {
        return {f.child<DateEdit>("startDate"),       f.child<DateEdit>("endDate"),
                f.child<QLineEdit>("discountName"),   f.child<QLineEdit>("discountRate"),
                f.child<QComboBox>("commissionKind"), f.child<QLineEdit>("commissionRate"),
                f.child<TXStrGrid>("periods")};
    }
};

TEST_F(DiscountScreen, RegisterByKeysAddsAndReplaces)
{
    addPeriod("A1001", "20261101", "20261130", "가을 세일", 20, "1", 25);
    // This period of another store has the start date that is typed below. If the lookup ignored
    // the store, the boxes would fill instead of emptying.
    addPeriod("A1002", "20261201", "20261231", "다른 매장", 10, "0", 20);
    Form f(services());
    Boxes b = boxes(f);
    EXPECT_EQ(f->windowTitle(), QStringLiteral("할인 정보 등록 [ POS1120M ]"));
    // The heading and one period: the other store's row is not shown.
    ASSERT_EQ(b.grid->gridRowCount(), 2);
    EXPECT_EQ(rowTexts(b.grid, 1),
              (QStringList{"1", "2026/11/01", "2026/11/30", "가을 세일", "20", "1", "25"}));
    EXPECT_EQ(b.kind->currentText(), QStringLiteral("0:정상"));

    // A new start date: the boxes empty, the first class chosen.
    TypeEnter(b.start, QStringLiteral("20261201"));
    // Enter in a box moves on to the next one, so the clerk can fill the form without the mouse.
    // The focus checks down to the commission rate follow that path.
    EXPECT_EQ(f.focused(), b.end);
    EXPECT_EQ(b.kind->currentIndex(), 0);
    TypeEnter(b.end, QStringLiteral("20261224"));
    EXPECT_EQ(f.focused(), b.name);
    TypeEnter(b.name, QStringLiteral("winter 세일"));
    EXPECT_EQ(f.focused(), b.rate);
    TypeEnter(b.rate, QStringLiteral("30"));
    EXPECT_EQ(f.focused(), b.kind);
    // The box already shows the first class. It is emptied so that "2" is the whole text that is
    // searched for.
    b.kind->lineEdit()->clear();
    TypeEnter(b.kind->lineEdit(), QStringLiteral("2"));
    // The typed digit is completed to the item that contains it.
    EXPECT_EQ(b.kind->currentText(), QStringLiteral("2:가격인하"));
    EXPECT_EQ(f.focused(), b.commission);
    // Typed without Enter: the button takes the value from the box, and no Enter is needed to
    // confirm it.
    Type(b.commission, QStringLiteral("15"));
    clickButton(f.child<QPushButton>("registerButton"));
    // On failure the texts of the messages are printed, which tells at once why the registration
    // was refused.
    EXPECT_TRUE(messages().empty()) << messages().texts().join(QLatin1Char('|')).toStdString();
    ASSERT_EQ(b.grid->gridRowCount(), 3);
    // The name comes back in capitals. The row stands second because the list runs by start date.
    EXPECT_EQ(rowTexts(b.grid, 2),
              (QStringList{"2", "2026/12/01", "2026/12/24", "WINTER 세일", "30", "2", "15"}));
    // After a register the boxes are emptied, the commission rate is 0 and no class is chosen.
    EXPECT_TRUE(b.start->value().isEmpty());
    EXPECT_TRUE(b.name->text().isEmpty());
    // The state after a registration differs from the one after a new start date, where the first
    // class is chosen. Here no class is.
    EXPECT_EQ(b.commission->text(), QStringLiteral("0"));
    EXPECT_EQ(b.kind->currentIndex(), -1);

    // The same start date again replaces the period: the lookup fills the boxes first.
    TypeEnter(b.start, QStringLiteral("20261101"));
    // The values come from the row of 20261101 in the table, so the clerk changes what is stored
    // and need not type it all again.
    EXPECT_EQ(b.end->value(), QStringLiteral("20261130"));
    EXPECT_EQ(b.name->text(), QStringLiteral("가을 세일"));
    EXPECT_EQ(b.kind->currentText(), QStringLiteral("1:할인"));
    EXPECT_EQ(b.commission->text(), QStringLiteral("25"));
    // The lookup has put 20 into the box, which has to go before the new rate is typed.
    b.rate->clear();
    Type(b.rate, QStringLiteral("40"));
    clickButton(f.child<QPushButton>("registerButton"));
    // Still two periods, since the registration replaced the one from November. Cell 4 of the
    // first row, checked next, is its rate.
    EXPECT_EQ(count(QStringLiteral("할인정보 WHERE 매장코드 = 'A1001'")), 2);
    EXPECT_EQ(b.grid->cell(1, 4), QStringLiteral("40"));
    EXPECT_EQ(count(QStringLiteral("할인정보 WHERE 매장코드 = 'A1002'")), 1);
}

TEST_F(DiscountScreen, AClassNoItemContainsIsNamedAndTheFocusMovesOn)
{
    Form f(services());
    Boxes b = boxes(f);
    b.kind->lineEdit()->clear();
    // None of the classes contains an x, so the text cannot be completed to an item.
    TypeEnter(b.kind->lineEdit(), QStringLiteral("x"));
    EXPECT_EQ(messages().last().text, QStringLiteral("수수료구분이 없습니다."));
    EXPECT_EQ(messages().last().caption, QStringLiteral("선택오류"));
    EXPECT_EQ(messages().last().kind, QStringLiteral("warning"));
    // No class remains chosen, so the previous one cannot be registered by mistake. The focus
    // moves on all the same and does not hold the clerk in the box.
    EXPECT_EQ(b.kind->currentIndex(), -1);
    EXPECT_EQ(f.focused(), b.commission);
    b.kind->lineEdit()->clear();
    // Part of the caption is enough: "균일" stands behind the number in "4:균일", so the search is not
    // limited to the beginning of an item.
    TypeEnter(b.kind->lineEdit(), QStringLiteral("균일"));
    EXPECT_EQ(b.kind->currentText(), QStringLiteral("4:균일"));
}

TEST_F(DiscountScreen, RefusedInputKeepsTheBoxes)
{
    Form f(services());
    Boxes b = boxes(f);
    // The start date comes first and with Enter, because its lookup empties the other boxes when
    // no period is found. Values typed before it would be lost.
    TypeEnter(b.start, QStringLiteral("20261210"));
    Type(b.end, QStringLiteral("20261201"));
    Type(b.rate, QStringLiteral("10"));
    Type(b.commission, QStringLiteral("20"));
    clickButton(f.child<QPushButton>("registerButton"));
    EXPECT_EQ(messages().last().text, QStringLiteral("할인종료일이 할인시작일보다 앞설 수 없습니다."));
    EXPECT_EQ(count(QStringLiteral("할인정보")), 0);
    // After a refusal the boxes keep their content, so the clerk corrects the one wrong date. A
    // successful registration would have emptied them.
    EXPECT_EQ(b.start->value(), QStringLiteral("20261210"));
    EXPECT_EQ(b.rate->text(), QStringLiteral("10"));
}

TEST_F(DiscountScreen, DeleteAsksFirstAndAMissingPeriodChangesNothing)
{
    addPeriod("A1001", "20261101", "20261130", "가을 세일", 20, "1", 25);
    addPeriod("A1001", "20261201", "20261231", "겨울 세일", 30, "2", 15);
    Form f(services());
    Boxes b = boxes(f);
    // The double click copies the row into the boxes. The start date in its box then tells the
    // delete button which period is meant.
    doubleClickRow(b.grid, 2);
    EXPECT_EQ(b.start->value(), QStringLiteral("20261201"));
    EXPECT_EQ(b.name->text(), QStringLiteral("겨울 세일"));
    EXPECT_EQ(b.kind->currentText(), QStringLiteral("2:가격인하"));

    // The answer is set before the click, because the question is asked and answered while the
    // click is being handled.
    messages().answer(false);
    clickButton(f.child<QPushButton>("deleteButton"));
    EXPECT_EQ(messages().last().text, QStringLiteral("데이타를 삭제하시겠습니까?(Y/N)"));
    EXPECT_EQ(messages().last().caption, QStringLiteral("삭제 여부"));
    // The answer was no, so both periods are still there and the boxes keep their values for the
    // second try.
    EXPECT_EQ(count(QStringLiteral("할인정보")), 2);

    messages().answer(true);
    clickButton(f.child<QPushButton>("deleteButton"));
    EXPECT_EQ(count(QStringLiteral("할인정보")), 1);
    // The grid is read again after the delete: the heading and one period are left.
    EXPECT_EQ(b.grid->gridRowCount(), 2);
    EXPECT_TRUE(b.start->value().isEmpty());

    // No period starts on this date. The delete finds nothing, and the remaining period stays both
    // in the table and in the grid.
    TypeEnter(b.start, QStringLiteral("20260101"));
    clickButton(f.child<QPushButton>("deleteButton"));
    EXPECT_EQ(count(QStringLiteral("할인정보")), 1);
    EXPECT_EQ(b.grid->gridRowCount(), 2);
    EXPECT_EQ(b.grid->cell(1, 3), QStringLiteral("가을 세일"));
}

// -------------------------------------------------------------- basic codes

class CodeScreen : public SettingsTest
{
protected:
    // Head office's login: these tests write company-wide rows or several
    // stores' rows through one session.
    QString loginStore() const override { return QString(); }

    using Form = OpenForm<TPOS1130MForm>;
    // A code in group ZZ defines a group; in any other group it is an ordinary code. The remark is
    // filled so that a later registration, which sets it to one blank, can be noticed.
    void addCode(const char* group, const char* code, const char* name)
    {
        insertRow(QStringLiteral("기초코드"), {"구분", "코드", "코드명", "비고"},
                  {group, code, name, "메모"});
    }
};

TEST_F(CodeScreen, ChoosingAGroupListsItsCodesAndRegisterAndDeleteWork)
{
    addCode("ZZ", "CL", "색상군");
    addCode("ZZ", "SZ", "사이즈군");
    addCode("CL", "01", "검정");
    addCode("CL", "02", "흰색");
    addCode("SZ", "01", "작음");
    Form f(services());
    auto* groups = f.child<QListWidget>("groups");
    auto* grid = f.child<TXStrGrid>("codes");
    auto* code = f.child<QLineEdit>("code");
    auto* name = f.child<QLineEdit>("codeName");
    EXPECT_EQ(f->windowTitle(), QStringLiteral("기초 코드 등록 [ POS1130M ]"));
    ASSERT_EQ(groups->count(), 2);
    EXPECT_EQ(groups->item(0)->text(), QStringLiteral("CL:색상군"));
    // No group is chosen at opening, so the grid shows its heading alone.
    EXPECT_EQ(groups->currentRow(), -1);
    EXPECT_EQ(grid->gridRowCount(), 1);

    // The click goes to the middle of the item in the list's viewport. Choosing the group lists
    // its codes and puts the focus on the code box, ready for typing.
    QTest::mouseClick(groups->viewport(), Qt::LeftButton, {},
                      groups->visualItemRect(groups->item(0)).center());
    // The heading and the two codes of CL. Code 01 of SZ is left out.
    ASSERT_EQ(grid->gridRowCount(), 3);
    EXPECT_EQ(rowTexts(grid, 2), (QStringList{"2", "CL", "02", "흰색"}));
    EXPECT_EQ(f.focused(), code);

    // An existing code gets the new name; the remark becomes one blank.
    TypeEnter(code, QStringLiteral("01"));
    EXPECT_EQ(f.focused(), name);
    Type(name, QStringLiteral("블랙"));
    clickButton(f.child<QPushButton>("registerButton"));
    EXPECT_EQ(grid->cell(1, 3), QStringLiteral("블랙"));
    EXPECT_TRUE(code->text().isEmpty());
    EXPECT_EQ(scalar(QStringLiteral("SELECT 비고 FROM 기초코드 WHERE 구분 = 'CL' AND 코드 = '01'")),
              QStringLiteral(" "));
    // Typed in small letters and stored in capitals, so "bk" and "BK" cannot become two codes. The
    // new row comes last because letters sort after digits.
    TypeEnter(code, QStringLiteral("bk"));
    Type(name, QStringLiteral("진검정"));
    clickButton(f.child<QPushButton>("registerButton"));
    ASSERT_EQ(grid->gridRowCount(), 4);
    EXPECT_EQ(rowTexts(grid, 3), (QStringList{"3", "CL", "BK", "진검정"}));

    // Delete asks nothing.
    doubleClickRow(grid, 2);
    // The double click has filled both boxes from the second row, and the delete below works on
    // that code.
    EXPECT_EQ(code->text(), QStringLiteral("02"));
    EXPECT_EQ(name->text(), QStringLiteral("흰색"));
    clickButton(f.child<QPushButton>("deleteButton"));
    // No question was recorded, unlike on the discount screen, so a click on the button deletes at
    // once.
    EXPECT_TRUE(messages().empty());
    EXPECT_EQ(grid->gridRowCount(), 3);
    // Codes 01 and BK remain in CL, and the code of SZ is untouched.
    EXPECT_EQ(count(QStringLiteral("기초코드 WHERE 구분 = 'CL'")), 2);
    EXPECT_EQ(count(QStringLiteral("기초코드 WHERE 구분 = 'SZ'")), 1);
}

TEST_F(CodeScreen, WithoutAGroupNothingIsListedOrWritten)
{
    addCode("ZZ", "CL", "색상군");
    Form f(services());
    // The code is filled in so that the missing group is the one thing to refuse.
    TypeEnter(f.child<QLineEdit>("code"), QStringLiteral("01"));
    clickButton(f.child<QPushButton>("registerButton"));
    EXPECT_EQ(messages().last().text, QStringLiteral("코드구분을 선택하세요."));
    // The one row is the group inserted above, so nothing was written.
    EXPECT_EQ(count(QStringLiteral("기초코드")), 1);
    EXPECT_EQ(f.child<TXStrGrid>("codes")->gridRowCount(), 1);
}

TEST_F(CodeScreen, ATypedGroupAndANewGroupRow)
{
    addCode("ZZ", "CL", "색상군");
    addCode("SZ", "01", "작음");
    {
        // The block destroys the first form before the second one is opened, as the group list has
        // to be read afresh.
        Form f(services());
        // A group typed into the group line counts by its first two characters.
        TypeEnter(f.child<QLineEdit>("groupLine"), QStringLiteral("szx"));
        // "szx" is put into capitals and cut to "SZ". The group need not be in the list: SZ has a
        // code here but no ZZ row.
        EXPECT_EQ(f->group(), QStringLiteral("SZ"));
        EXPECT_EQ(f.child<TXStrGrid>("codes")->gridRowCount(), 2);
        f.child<QLineEdit>("groupLine")->clear();
        // ZZ can be typed although the list does not offer it. A code registered there is a new
        // group, and this is how groups are added.
        TypeEnter(f.child<QLineEdit>("groupLine"), QStringLiteral("ZZ"));
        Type(f.child<QLineEdit>("code"), QStringLiteral("SZ"));
        Type(f.child<QLineEdit>("codeName"), QStringLiteral("사이즈군"));
        clickButton(f.child<QPushButton>("registerButton"));
        EXPECT_EQ(f.child<QListWidget>("groups")->count(), 1); // the list is read at opening
    }
    Form again(services());
    // The second form reads the list anew and finds CL and the SZ just registered.
    EXPECT_EQ(again.child<QListWidget>("groups")->count(), 2);
}

// ------------------------------------------------------ product information

class ProductScreen : public SettingsTest
{
protected:
    using Form = OpenForm<TPOS1110MForm>;
    // The base class has to set up its database before the products can be inserted. MJ241001 gets
    // three rows, an item and a price of its own. MP241201 keeps the price it was added with and
    // has no item, so the two styles can be told apart in the grid.
    void SetUp() override
    {
        SettingsTest::SetUp();
        addProduct(QStringLiteral("MJ241001"), QStringLiteral("BK"), QStringLiteral("100"),
                   QStringLiteral("03"));
        addProduct(QStringLiteral("MJ241001"), QStringLiteral("NV"), QStringLiteral("095"),
                   QStringLiteral("02"));
        addProduct(QStringLiteral("MJ241001"), QStringLiteral("NV"), QStringLiteral("100"),
                   QStringLiteral("03"));
        addProduct(QStringLiteral("MP241201"), QStringLiteral("GY"), QStringLiteral("082"),
                   QStringLiteral("03"));
        execSql(QStringLiteral(
            "UPDATE 영업작지마스터 SET 품목 = 'JK', 현판매가 = 289000 WHERE 품번 = 'MJ241001'"));
        insertRow(QStringLiteral("공통기초코드"), {"구분", "코드", "코드명"}, {"PM", "JK", "재킷"});
    }
};

TEST_F(ProductScreen, AnEmptyRangeListsEveryStyle)
{
    Form f(services());
    auto* grid = f.child<TXStrGrid>("products");
    EXPECT_EQ(f->windowTitle(), QStringLiteral("제품 정보 조회 [ POS1110M ]"));
    EXPECT_TRUE(f.child<QFrame>("rangePanel")->isVisible());
    EXPECT_EQ(f.focused(), f.child<QLineEdit>("fromStyle"));
    // Nothing is searched at opening; the panel waits for the range first.
    EXPECT_EQ(grid->gridRowCount(), 1);
    // Enter in the first box moves to the second, and Enter there runs the search and hides the
    // panel. Both boxes are left empty, which stands for no limit.
    QTest::keyClick(f.child<QLineEdit>("fromStyle"), Qt::Key_Return);
    EXPECT_EQ(f.focused(), f.child<QLineEdit>("toStyle"));
    QTest::keyClick(f.child<QLineEdit>("toStyle"), Qt::Key_Return);
    EXPECT_FALSE(f.child<QFrame>("rangePanel")->isVisible());
    // The heading and four products.
    ASSERT_EQ(grid->gridRowCount(), 5);
    // The code pads the colour to the session's colour length (2 here).
    EXPECT_EQ(rowTexts(grid, 1),
              (QStringList{"1", "MJ241001BK100", "MJ241001", "BK", "100", "289,000", "재킷"}));
    // The last cell is empty because the style has no item, but the product is listed all the
    // same.
    EXPECT_EQ(rowTexts(grid, 4), (QStringList{"4", "MP241201GY082", "MP241201", "GY", "082", "100,000", ""}));

    // The button brings the panel back for another search, without opening the screen again.
    clickButton(f.child<QPushButton>("againButton"));
    EXPECT_TRUE(f.child<QFrame>("rangePanel")->isVisible());
    // "mp" counts as "MP", and an empty upper box leaves the range open at the end. MP241201 is
    // the one style from there on, hence the heading and one row.
    TypeEnter(f.child<QLineEdit>("fromStyle"), QStringLiteral("mp"));
    TypeEnter(f.child<QLineEdit>("toStyle"), QString());
    EXPECT_EQ(grid->gridRowCount(), 2);
}

TEST_F(ProductScreen, ACodeLooksUpItsStyleByTheDefaultLayout)
{
    Form f(services());
    auto* grid = f.child<TXStrGrid>("products");
    auto* code = f.child<QLineEdit>("productCode");
    // No layout rows: 8 + 3 + 3 characters.
    TypeEnter(code, QStringLiteral("MJ241001NV 095"));
    // The code names one product, but the grid lists its whole style: the heading and three rows.
    // The cut gives "MJ241001", "NV " and "095", and the colour loses its blank.
    ASSERT_EQ(grid->gridRowCount(), 4);
    EXPECT_EQ(f.child<QLineEdit>("style")->text(), QStringLiteral("MJ241001"));
    EXPECT_EQ(f.child<QLineEdit>("colour")->text(), QStringLiteral("NV"));
    EXPECT_EQ(f.child<QLineEdit>("size")->text(), QStringLiteral("095"));
    EXPECT_EQ(f.child<QLineEdit>("price")->text(), QStringLiteral("289,000"));
    EXPECT_EQ(f.child<QLineEdit>("itemName")->text(), QStringLiteral("재킷"));
    // The focus goes to the price, the value the clerk looked the code up for.
    EXPECT_EQ(f.focused(), f.child<QLineEdit>("price"));

    // A style the master does not know: the cut pieces and a price of 0.
    code->clear();
    TypeEnter(code, QStringLiteral("MX999999RD 110"));
    // The lookup empties the grid, so no rows of the previous style stay beside the new code.
    EXPECT_EQ(grid->gridRowCount(), 1);
    // The pieces come from the cut alone, "MX999999", "RD " and "110", since there is no row to
    // take them from.
    EXPECT_EQ(f.child<QLineEdit>("style")->text(), QStringLiteral("MX999999"));
    EXPECT_EQ(f.child<QLineEdit>("colour")->text(), QStringLiteral("RD"));
    EXPECT_EQ(f.child<QLineEdit>("size")->text(), QStringLiteral("110"));
    EXPECT_EQ(f.child<QLineEdit>("price")->text(), QStringLiteral("0"));
    EXPECT_TRUE(f.child<QLineEdit>("itemName")->text().isEmpty());
}

TEST_F(ProductScreen, TheStoresLayoutCutsTheCodeAndARowCopiesBack)
{
    insertRow(QStringLiteral("환경설정"), {"매장코드", "구분", "설정값1"}, {"A1001", "07", "0108"});
    insertRow(QStringLiteral("환경설정"), {"매장코드", "구분", "설정값1"}, {"A1001", "08", "0902"});
    insertRow(QStringLiteral("환경설정"), {"매장코드", "구분", "설정값1"}, {"A1001", "09", "1103"});
    // Another store's layout with a colour of four characters. If it were used, the colour of the
    // code below would come out as "BK10".
    insertRow(QStringLiteral("환경설정"), {"매장코드", "구분", "설정값1"}, {"A1002", "08", "0904"});
    Form f(services());
    auto* grid = f.child<TXStrGrid>("products");
    // Thirteen characters without a blank: 1 to 8 are the style, 9 and 10 the colour, 11 to 13 the
    // size. The default layout would cut the colour as "BK1" and leave "00" for the size.
    TypeEnter(f.child<QLineEdit>("productCode"), QStringLiteral("MJ241001BK100"));
    EXPECT_EQ(f.child<QLineEdit>("colour")->text(), QStringLiteral("BK"));
    EXPECT_EQ(f.child<QLineEdit>("size")->text(), QStringLiteral("100"));
    // The rows run by colour and size, BK 100, NV 095 and NV 100, so the third is NV 100. Its code
    // is put together again without a blank, as the colour fills its two characters.
    doubleClickRow(grid, 3);
    EXPECT_EQ(f.child<QLineEdit>("productCode")->text(), QStringLiteral("MJ241001NV100"));
    EXPECT_EQ(f.child<QLineEdit>("colour")->text(), QStringLiteral("NV"));
    EXPECT_EQ(f.focused(), f.child<QLineEdit>("productCode"));
}

// ---------------------------------------------------- data send and receive

TEST_F(SettingsTest, DataExchangeScreenShowsTheDayAndItsProcessDoesNothing)
{
    OpenForm<TPOS1100MForm> f(services());
    EXPECT_EQ(f->windowTitle(), QStringLiteral("자료 송,수신 처리 [ POS1100M ]"));
    // The date box gives its value as eight digits, whatever form it shows on the screen.
    EXPECT_EQ(f.child<DateEdit>("saleDate")->value(), QStringLiteral("20261215"));
    EXPECT_EQ(f.child<QCheckBox>("send")->text(), QStringLiteral("본사로 자료 올리기"));
    EXPECT_EQ(f.child<QPlainTextEdit>("sendText")->toPlainText(), QStringLiteral("전송내용"));
    EXPECT_EQ(f.child<QPlainTextEdit>("receiveText")->toPlainText(), QStringLiteral("수신내용"));
    // Sending is ticked so that the button has something it could act on. The checks then show
    // that it gives no message and leaves the screen open.
    f.child<QCheckBox>("send")->setChecked(true);
    clickButton(f.child<QPushButton>("processButton"));
    EXPECT_TRUE(messages().empty());
    EXPECT_TRUE(f->isVisible());
}

// ------------------------------------------------------- hidden menu items

class HiddenItems : public SettingsTest, public ::testing::WithParamInterface<bool>
{
};

TEST_P(HiddenItems, ShowHiddenShowsEveryHiddenItemAndItOpensItsScreen)
{
    // A copy, so switching the hidden items on does not change the settings the fixture hands out.
    Settings settings = services().settings;
    settings.showHiddenMenu = GetParam();
    AppServices appServices{session(), context(), messages(), settings, services().trace};
    // A QPointer turns null when its widget is destroyed elsewhere, so the clean-up at the end
    // cannot delete a screen twice.
    QList<QPointer<QWidget>> opened;
    ScreenCatalog catalog;
    // Makes the screens whose names begin with TPOS11 available to the menu. The discount item has
    // to be enabled for the trigger below to work.
    catalog.available = [](const QString& id) { return id.startsWith(QStringLiteral("TPOS11")); };
    // Stands in for the program's own catalogue and builds just the two screens this test opens.
    // It notes each request, so the size of the list shows how many screens were asked for.
    // Another name gives a null pointer.
    catalog.create = [&](const QString& id) -> QWidget* {
        QWidget* w = nullptr;
        if (id == QStringLiteral("TPOS1120MForm"))
            w = new TPOS1120MForm(appServices);
        else if (id == QStringLiteral("TPOS1100MForm"))
            w = new TPOS1100MForm(appServices);
        opened << w;
        return w;
    };
    {
        // The menu lives in its own block and is gone before the screens are deleted below.
        TPOS1000MForm menu(appServices, catalog);
        for (const char* item : {"메세지 관 리", "메세지 보내기", "받은 메세지 확인", "자료 송,수신 처리",
                                 "제품 정보 조회", "할인 기간 설정", "기초 코드 등록"})
            EXPECT_EQ(menu.item(QString::fromUtf8(item))->isVisible(), GetParam()) << item;
        // An ordinary item is visible with either setting, so the switch does not affect the whole
        // menu.
        EXPECT_TRUE(menu.item(QStringLiteral("환 경 설 정"))->isVisible());
        // A hidden item cannot be chosen by the clerk, so opening the screens is tried just when
        // the items are shown.
        if (GetParam()) {
            QAction* discounts = menu.item(QStringLiteral("할인 기간 설정"));
            ASSERT_TRUE(discounts->isEnabled());
            discounts->trigger();
            // Asserted before the first element is read. The title then proves that the item is
            // tied to the right screen.
            ASSERT_EQ(opened.size(), 1);
            EXPECT_EQ(opened[0]->windowTitle(), QStringLiteral("할인 정보 등록 [ POS1120M ]"));
            menu.item(QStringLiteral("자료 송,수신 처리"))->trigger();
            ASSERT_EQ(opened.size(), 2);
            EXPECT_EQ(opened[1]->windowTitle(), QStringLiteral("자료 송,수신 처리 [ POS1100M ]"));
        }
    }
    // Deleting a null pointer does nothing, so a screen that is already gone needs no check. The
    // constant view keeps the loop from copying the list.
    for (const QPointer<QWidget>& w : std::as_const(opened))
        delete w.data();
}

// Bool() runs the test with false and with true, named Default and ShowHidden.
INSTANTIATE_TEST_SUITE_P(Setting, HiddenItems, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "ShowHidden" : "Default"; });

// ------------------------------------------------------------ accessibility

struct ScreenCase
{
    const char* name;
    // A function and not a finished widget: the table of cases exists before a test has its
    // services, and a QWidget must not be created before the application object.
    std::function<QWidget*(AppServices&)> make;
};

class ScreenReader : public SettingsTest, public ::testing::WithParamInterface<ScreenCase>
{
};

// A screen reader speaks the accessible name, so a box without one is announced without its
// caption. The test walks through all child widgets of the screen, so a box added later is checked
// without a change here.
TEST_P(ScreenReader, EveryBoxHasItsCaptionAndEveryButtonItsText)
{
    // Gives the store its settings rows, which the settings screen can load. The same preparation
    // runs for the other screens.
    addSettings(QStringLiteral("A1001"), QStringLiteral("1111"));
    std::unique_ptr<QWidget> form(GetParam().make(services()));
    // The unique_ptr owns the form. If the form also deleted itself on closing, it would be
    // destroyed twice.
    form->setAttribute(Qt::WA_DeleteOnClose, false);
    // Shown before the search, because the tool buttons below are judged by whether they are
    // visible.
    form->show();
    const QList<QWidget*> widgets = form->findChildren<QWidget*>();
    int boxes = 0;
    for (QWidget* w : widgets) {
        // The kinds of widget that hold or list data. Widgets of other kinds are passed over.
        const bool box = qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w) ||
                         qobject_cast<QPlainTextEdit*>(w) || qobject_cast<QListWidget*>(w) ||
                         qobject_cast<TXStrGrid*>(w);
        // The editable combo's own line edit speaks for the combo.
        if (!box || qobject_cast<QComboBox*>(w->parentWidget()) ||
            w->parentWidget()->inherits("QAbstractSpinBox"))
            continue;
        // An editor inside a grid belongs to the grid, which is checked itself.
        if (qobject_cast<TXStrGrid*>(w->parentWidget()))
            continue; // a cell editor
        ++boxes;
        // A name of blanks alone counts as missing. The object name in the output tells which box
        // lacks its caption.
        EXPECT_FALSE(w->accessibleName().trimmed().isEmpty()) << w->objectName().toStdString();
    }
    // Guards against a test that passes because it found nothing to check.
    EXPECT_GT(boxes, 0);
    // Either a text or an accessible name will do, so a button that shows just a picture passes if
    // it has a name.
    for (QPushButton* b : form->findChildren<QPushButton*>())
        EXPECT_FALSE(b->text().trimmed().isEmpty() && b->accessibleName().isEmpty())
            << b->objectName().toStdString();
    // Qt puts tool buttons of its own into some widgets. Those that are not visible cannot be
    // reached by the clerk and are left out.
    for (QToolButton* b : form->findChildren<QToolButton*>())
        if (b->isVisible()) {
            EXPECT_FALSE(b->accessibleName().isEmpty() && b->text().trimmed().isEmpty())
                << b->objectName().toStdString();
        }
}

// A new screen joins the check with one more case here. The name becomes part of the test's name,
// and the function returns a new form that the test then owns.
INSTANTIATE_TEST_SUITE_P(
    Screens, ScreenReader,
    ::testing::Values(
        ScreenCase{"Settings", [](AppServices& s) -> QWidget* { return new TPOS1140MForm(s); }},
        ScreenCase{"Discounts", [](AppServices& s) -> QWidget* { return new TPOS1120MForm(s); }},
        ScreenCase{"BasicCodes", [](AppServices& s) -> QWidget* { return new TPOS1130MForm(s); }},
        ScreenCase{"Products", [](AppServices& s) -> QWidget* { return new TPOS1110MForm(s); }},
        ScreenCase{"DataExchange", [](AppServices& s) -> QWidget* { return new TPOS1100MForm(s); }}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
