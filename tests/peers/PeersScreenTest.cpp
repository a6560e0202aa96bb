// The two peer-brand screens driven by keys and clicks as the clerk uses them.
#include "PeersFixture.h"

#include "app/TXStrGrid.h"
#include "app/Widgets.h"
#include "peers/TPOS1010MForm.h"
#include "peers/TPOS1150MForm.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

using namespace pos::db;
using namespace pos::app;
using namespace pos::peers;

namespace {

// A screen shown and active, so that focus moves as it does for the clerk.
template <class Form> class Shown
{
public:
    // Focus checks and focusWidget() work only in an active window, so the constructor waits for
    // activation before a test sends keys.
    explicit Shown(AppServices& services) : m_form(new Form(services))
    {
        m_form->show();
        QApplication::setActiveWindow(m_form);
        EXPECT_TRUE(QTest::qWaitForWindowActive(m_form));
    }
    // If the form has already been destroyed, the QPointer is null and the delete does nothing.
    ~Shown() { delete m_form.data(); }
    Form* operator->() const { return m_form.data(); }
    // Counts both a hidden form and a destroyed one as closed, so tests needn't know which of the
    // two a screen does.
    bool closed() const { return m_form.isNull() || !m_form->isVisible(); }
    template <class W> W* child(const char* name) const
    {
        // Looks the control up by its object name. A miss is recorded as a failure, but null is
        // still returned to the caller.
        W* w = m_form->template findChild<W*>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }

private:
    QPointer<Form> m_form;
};

// Types into a cell: the first key opens the editor, the rest go to it, Enter ends.
void typeInCell(TXStrGrid* grid, int row, int col, const QString& text)
{
    // The order matters: the cell must be current and the grid focused before the first key,
    // because that key goes to the grid and the editor it opens takes the focus.
    grid->setFocus();
    grid->setCurrent(row, col);
    QTest::keyClicks(grid, text.left(1));
    QWidget* editor = QApplication::focusWidget();
    // Ends only this helper; the calling test runs on with the failure recorded.
    ASSERT_TRUE(qobject_cast<QLineEdit*>(editor) != nullptr) << "no cell editor opened";
    QTest::keyClicks(editor, text.mid(1));
    QTest::keyClick(editor, Qt::Key_Return);
}

// Both column ends are included, so 0 to 7 gives eight texts.
QStringList rowTexts(const TXStrGrid* grid, int row, int from, int to)
{
    QStringList out;
    for (int c = from; c <= to; ++c)
        out << grid->cell(row, c);
    return out;
}

// ------------------------------------------------------------ daily entry

class PeerEntryScreen : public PeersTest
{
protected:
    struct Screen
    {
        // The form member is built and shown before this body runs, so its controls exist. The
        // form owns them; the pointers are valid only as long as it lives.
        explicit Screen(AppServices& services) : form(services)
        {
            date = form.child<DateEdit>("salesDate");
            grid = form.child<TXStrGrid>("amounts");
        }
        void loadByKeys(const QString& digits)
        {
            date->setFocus();
            // Selecting the old date first makes the typed digits replace it.
            date->selectAll();
            QTest::keyClicks(date, digits);
            QTest::keyClick(date, Qt::Key_Return);
        }
        void click(const char* button) { QTest::mouseClick(form.child<QPushButton>(button), Qt::LeftButton); }
        // Columns are number, brand name, total, then sale types 0 to 4 in columns 3 to 7. The
        // hidden brand code is left out.
        QStringList row(int r) const { return rowTexts(grid, r, 0, 7); }

        Shown<TPOS1010MForm> form;
        DateEdit* date;
        TXStrGrid* grid;
    };
};

TEST_F(PeerEntryScreen, OpensOnTheWorkDateWithTheFollowedBrandsAndTheirAmounts)
{
    addPeerSale("20261215", "A1001", "02", "0", 300000);
    addPeerSale("20261215", "A1001", "02", "3", 1500);
    addPeerSale("20261215", "A1001", "03", "0", 5000); // a brand A1001 does not follow
    Screen s(services());
    EXPECT_EQ(s.form->windowTitle(), QStringLiteral("동업계 매출등록 [ POS1010M ]"));
    EXPECT_EQ(s.date->value(), QStringLiteral("20261215"));
    EXPECT_TRUE(s.date->hasFocus());
    // Row 0 is the heading, so two followed brands make three rows. The stored 03 row adds none.
    ASSERT_EQ(s.grid->gridRowCount(), 3);
    EXPECT_EQ(s.row(1), (QStringList{"1", "한결", "0", "0", "0", "0", "0", "0"}));
    // Type 0 lands in column 3 and type 3 in column 6; the total is 300,000 + 1,500 = 301,500.
    EXPECT_EQ(s.row(2), (QStringList{"2", "누리옴므", "301,500", "300,000", "0", "0", "1,500", "0"}));
    EXPECT_EQ(s.grid->cell(2, TPOS1010MForm::BrandCode), QStringLiteral("02"));
    // Width 0 hides the code from the clerk while each row keeps it for saving.
    EXPECT_EQ(s.grid->gridColWidth(TPOS1010MForm::BrandCode), 0);
    EXPECT_TRUE(messages().empty());

    // Another date: Enter loads it and puts the cursor on the first amount.
    s.loadByKeys("20261214");
    // Amounts of the earlier date must be cleared, not left standing, when the new date has none.
    EXPECT_EQ(s.row(2), (QStringList{"2", "누리옴므", "0", "0", "0", "0", "0", "0"}));
    EXPECT_TRUE(s.grid->hasFocus());
    EXPECT_EQ(s.grid->gridRow(), 1);
    EXPECT_EQ(s.grid->gridCol(), TPOS1010MForm::FirstAmount);
}

TEST_F(PeerEntryScreen, TypingEnterAndSavingByKeys)
{
    addPeerSale("20261215", "A1001", "03", "0", 5000); // unfollowed: goes when the date is saved
    Screen s(services());

    // Commas and letters are not taken; Enter formats, moves right and totals.
    typeInCell(s.grid, 1, 3, "1,2a00");
    // The comma and the "a" are dropped while typing, which leaves 1200; Enter then formats it.
    EXPECT_EQ(s.grid->cell(1, 3), QStringLiteral("1,200"));
    EXPECT_EQ(s.grid->gridCol(), 4);
    EXPECT_EQ(s.grid->cell(1, 2), QStringLiteral("1,200"));
    typeInCell(s.grid, 1, 7, "30");
    // Column 7 is the last amount, so Enter goes on to column 3 of the next row. The total of the
    // row just left becomes 1,200 + 30 = 1,230.
    EXPECT_EQ(s.grid->gridRow(), 2);
    EXPECT_EQ(s.grid->gridCol(), 3);
    EXPECT_EQ(s.grid->cell(1, 2), QStringLiteral("1,230"));
    typeInCell(s.grid, 2, 5, "2500000");
    // Enter in the last cell of the last row stays there and still totals.
    typeInCell(s.grid, 2, 7, "9");
    EXPECT_EQ(s.grid->gridRow(), 2);
    EXPECT_EQ(s.grid->gridCol(), 7);
    EXPECT_EQ(s.row(2), (QStringList{"2", "누리옴므", "2,500,009", "0", "0", "2,500,000", "0", "9"}));

    s.click("saveButton");
    ASSERT_EQ(messages().count(), 1);
    EXPECT_EQ(messages().last().kind, QStringLiteral("info"));
    EXPECT_EQ(messages().last().text, QStringLiteral(" 저장이 완료 되었습니다....."));
    EXPECT_EQ(messages().last().caption, QStringLiteral("저장 완료"));
    // The sale type is the column less 3, so the 30 from column 7 is stored as type 4. Brand 03
    // isn't in the grid, and its 5000 goes with the replaced date.
    EXPECT_EQ(storedDay("20261215", "A1001"),
              (QStringList{"01 0 1200 A1001", "01 4 30 A1001", "02 2 2500000 A1001", "02 4 9 A1001"}));
    // Reloaded from the database.
    EXPECT_EQ(s.row(1), (QStringList{"1", "한결", "1,230", "1,200", "0", "0", "0", "30"}));
}

TEST_F(PeerEntryScreen, AmountsThatAreNotWholeNumbersAreNotSaved)
{
    addPeerSale("20261215", "A1001", "01", "0", 100);
    Screen s(services());
    typeInCell(s.grid, 2, 4, "-5");
    // The minus gets through typing and Enter, so only the check at save stops it.
    EXPECT_EQ(s.grid->cell(2, 4), QStringLiteral("-5"));
    s.click("saveButton");
    ASSERT_EQ(messages().count(), 1);
    EXPECT_EQ(messages().last().kind, QStringLiteral("error"));
    EXPECT_EQ(messages().last().caption, QStringLiteral("입력오류"));
    // Enter had moved the cursor on, so the save must bring it back. The bad cell is row 1, type 1
    // of the collected rows, which is grid row 2, column 4.
    EXPECT_EQ(s.grid->gridRow(), 2);
    EXPECT_EQ(s.grid->gridCol(), 4);
    // The refusal comes before the database is touched, so the old amount survives.
    EXPECT_EQ(storedDay("20261215", "A1001"), QStringList{"01 0 100 A1001"});
}

TEST_F(PeerEntryScreen, AFailedSaveKeepsTheTypedAmounts)
{
    // Only inserts are refused, so the screen still opens and loads normally.
    refuseInsertsOfBrand("02");
    Screen s(services());
    typeInCell(s.grid, 1, 3, "700");
    typeInCell(s.grid, 2, 3, "800");
    s.click("saveButton");
    EXPECT_EQ(messages().last().text, QStringLiteral(" 저장이 취소 되었습니다....."));
    // Reloading after a failure would wipe what the clerk typed; the grid is reloaded only after a
    // save that worked.
    EXPECT_EQ(s.grid->cell(1, 3), QStringLiteral("700"));
    EXPECT_EQ(s.grid->cell(2, 3), QStringLiteral("800"));
    // Brand 01 is not refused, yet its 700 isn't stored either: the date is saved whole or not at
    // all.
    EXPECT_TRUE(storedDay("20261215", "A1001").isEmpty());
}

TEST_F(PeerEntryScreen, WithoutFollowedBrandsOneBlankRowAndNothingStored)
{
    execSql("DELETE FROM 동업계코드 WHERE 매장코드 = 'A1001'");
    addPeerSale("20261215", "A1001", "01", "0", 100);
    Screen s(services());
    // Heading plus one blank row, so the grid still has a cell to stand on.
    ASSERT_EQ(s.grid->gridRowCount(), 2);
    EXPECT_EQ(s.row(1), (QStringList{"1", "", "0", "0", "0", "0", "0", "0"}));
    typeInCell(s.grid, 1, 3, "500");
    s.click("saveButton");
    // The date is replaced by nothing: the old amount goes, no row without a brand appears.
    EXPECT_TRUE(storedDay("20261215", "A1001").isEmpty());
}

// ------------------------------------------------------------ settings

class PeerSettingsScreen : public PeersTest
{
};

TEST_F(PeerSettingsScreen, ToggleAndSaveTheFollowedBrands)
{
    Shown<TPOS1150MForm> form(services());
    EXPECT_EQ(form->windowTitle(), QStringLiteral("동업계 설정 [ POS1150M ]"));
    auto* grid = form.child<TXStrGrid>("brands");
    // Heading plus the five basic codes, followed or not.
    ASSERT_EQ(grid->gridRowCount(), 6);
    EXPECT_EQ(rowTexts(grid, 1, 0, 3), (QStringList{"1", "01", "한결", "*"}));
    EXPECT_EQ(rowTexts(grid, 3, 0, 3), (QStringList{"3", "03", "바른신사", ""}));

    // Double-click marks a brand; Space on the current row unmarks another.
    const QRect cell = grid->visualRect(grid->model()->index(2, 1));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(grid->cell(3, 3), QStringLiteral("*"));
    grid->setFocus();
    grid->setCurrent(1, 1);
    QTest::keyClick(grid, Qt::Key_Space);
    // Unmarking leaves a single blank, while a brand never marked holds an empty text. Code that
    // reads this column must treat both as not followed.
    EXPECT_EQ(grid->cell(1, 3), QStringLiteral(" "));

    QTest::mouseClick(form.child<QPushButton>("saveButton"), Qt::LeftButton);
    EXPECT_EQ(messages().last().text, QStringLiteral(" 저장이 완료 되었습니다....."));
    // Brand 02 was not touched and must be saved along with the newly marked 03, since the save
    // replaces the whole list.
    EXPECT_EQ(followed("A1001"), (QStringList{"02 누리옴므", "03 바른신사"}));
    EXPECT_TRUE(form.closed());

    // The entry screen now offers the new list.
    Shown<TPOS1010MForm> entry(services());
    auto* amounts = entry.child<TXStrGrid>("amounts");
    // Heading plus brands 02 and 03; the screen was opened after the save, so it read the new
    // list.
    ASSERT_EQ(amounts->gridRowCount(), 3);
    EXPECT_EQ(amounts->cell(2, 1), QStringLiteral("바른신사"));
}

TEST_F(PeerSettingsScreen, NoBrandsAtAllKeepsOneEmptyRowAndStoresNothing)
{
    // Both tables have to be cleared, because the choices come from the basic codes and from the
    // store's own stored rows.
    execSql("DELETE FROM 공통기초코드");
    execSql("DELETE FROM 동업계코드 WHERE 매장코드 = 'A1001'");
    Shown<TPOS1150MForm> form(services());
    auto* grid = form.child<TXStrGrid>("brands");
    ASSERT_EQ(grid->gridRowCount(), 2);
    EXPECT_EQ(rowTexts(grid, 1, 0, 3), (QStringList{"", "", "", ""}));
    // Called directly to toggle a row that has no brand. Whatever it does to the mark, the save
    // below must succeed without storing a row with an empty code.
    form->toggleCurrent();
    EXPECT_EQ(form->save(), SaveOutcome::Done);
    EXPECT_TRUE(followed("A1001").isEmpty());
}

} // namespace
