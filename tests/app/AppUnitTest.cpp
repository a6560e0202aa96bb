/*
 * Pins down the behaviour of the application's small helpers: cutting product codes, start-up
 * arguments, passwords, date boxes, combo boxes, the string grid and Qt's Korean texts. Tables of
 * cases feed the parameterised tests, while the others spell out their steps in order, and some
 * steps build on the state left by the one before. Messages go to a recording object, so a test
 * can count them and read the last. The widgets need a living QApplication before any test runs.
 */
#include "app/Password.h"
#include "app/SessionContext.h"
#include "app/StartUp.h"
#include "app/TXStrGrid.h"
#include "app/Widgets.h"

#include "RecordingMessages.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QMessageBox>
#include <QTest>
#include <QTranslator>

#include <algorithm>
#include <gtest/gtest.h>
#include <ostream>

using namespace pos::db;
using namespace pos::app;

namespace {

// One input with the texts expected from it; the strings are UTF-8, as the test converts them with
// fromUtf8.
struct SplitCase
{
    const char* input;
    bool trimStyle;
    const char* normalized;
    const char* style;
    const char* colour;
    const char* size;
};

// Names the case in the test list and in failures.
void PrintTo(const SplitCase& c, std::ostream* os)
{
    *os << "\"" << c.input << "\"";
}

class SplitProductCodes : public ::testing::TestWithParam<SplitCase>
{
};

// Style 1-8, colour 9-10, size 11-13 unless a case says otherwise.
TEST_P(SplitProductCodes, NormaliseAndCut)
{
    const SplitCase c = GetParam();
    // Pairs of start and length, with starts counted from 1. "MJ24100110100" gives characters 1-8
    // "MJ241001", 9-10 "10" and 11-13 "100".
    const BarcodeLayout layout{1, 8, 9, 2, 11, 3};
    const ProductCodeParts p = SplitProductCode(QString::fromUtf8(c.input), layout, c.trimStyle);
    EXPECT_EQ(p.normalized.toStdString(), c.normalized);
    EXPECT_EQ(p.style.toStdString(), c.style);
    EXPECT_EQ(p.colour.toStdString(), c.colour);
    EXPECT_EQ(p.size.toStdString(), c.size);
}

// The third case shows that outer blanks neither prevent the brand letter nor get removed: 12
// characters between two blanks become "M J24100110100 ", which shifts each later character by
// one, so the colour is "11" and the size "010". Where the style is kept as cut, its trailing
// blank counts as part of it.
INSTANTIATE_TEST_SUITE_P(
    Codes, SplitProductCodes,
    ::testing::Values(SplitCase{"MJ24100110100", true, "MJ24100110100", "MJ241001", "10", "100"},
                      // 12 characters get the brand letter in front
                      SplitCase{"J24100110100", true, "MJ24100110100", "MJ241001", "10", "100"},
                      SplitCase{" J24100110100 ", true, "M J24100110100 ", "M J24100", "11", "010"},
                      // a blank in 9th place becomes "." and the other characters keep their places
                      SplitCase{"MJ241001 1095", true, "MJ241001.1095", "MJ241001", ".1", "095"},
                      // 14 characters or more with a blank in 9th place lose everything after the 13th
                      SplitCase{"MJ241001 10955XYZ", true, "MJ241001.1095", "MJ241001", ".1", "095"},
                      // pieces past the end are cut short or empty; colour and size are trimmed
                      SplitCase{"MJ24", true, "MJ24", "MJ24", "", ""},
                      SplitCase{"ABCDEFGH1 9  ", true, "ABCDEFGH1 9  ", "ABCDEFGH", "1", "9"},
                      // the stock screens keep the style as cut, the sales screen trims it
                      SplitCase{"AB 1 2 ", false, "AB 1 2 ", "AB 1 2 ", "", ""},
                      SplitCase{"AB 1 2 ", true, "AB 1 2 ", "AB 1 2", "", ""},
                      SplitCase{"", true, "", "", "", ""}));

TEST(SplitProductCodeLayout, MissingSettingsCutNothing)
{
    // A default layout yields three empty pieces, yet the normalised code is still returned in
    // full.
    const ProductCodeParts p = SplitProductCode(QStringLiteral("MJ24100110100"), BarcodeLayout{}, true);
    EXPECT_EQ(p.normalized, QStringLiteral("MJ24100110100"));
    EXPECT_TRUE(p.style.isEmpty());
    EXPECT_TRUE(p.colour.isEmpty());
    EXPECT_TRUE(p.size.isEmpty());
    // Starting at -1 proves that both values were written. The setting is two digits of start and
    // two of length, so "0108" means start 1, length 8; a letter among them is refused.
    int start = -1, length = -1;
    EXPECT_TRUE(ParseLayoutSetting(QStringLiteral("0108"), &start, &length));
    EXPECT_EQ(start, 1);
    EXPECT_EQ(length, 8);
    EXPECT_FALSE(ParseLayoutSetting(QStringLiteral("01A8"), &start, &length));
}

// The word counts only as the first argument and only in all capitals or all small letters. Behind
// another argument, or in mixed case, it has no effect, and an empty list is accepted.
TEST(StartUpArguments, OnlyTheTwoSpellingsSkipTheUpdate)
{
    EXPECT_TRUE(SkipsUpdateCheck({"NOTUPDATE"}));
    EXPECT_TRUE(SkipsUpdateCheck({"notupdate", "--db", "x"}));
    EXPECT_FALSE(SkipsUpdateCheck({"NotUpdate"}));
    EXPECT_FALSE(SkipsUpdateCheck({"--db", "NOTUPDATE"}));
    EXPECT_FALSE(SkipsUpdateCheck({}));
}

TEST(Passwords, HashedAndLegacyClearValues)
{
    const QString hash = HashPassword(QStringLiteral("1111"));
    // An assertion, because the checks below mean something only if the value is recognised as a
    // hash.
    ASSERT_TRUE(IsPasswordHash(hash));
    EXPECT_FALSE(hash.contains(QStringLiteral("1111")));
    // Starts as true so that the check below shows VerifyPassword clearing it for a value that is
    // already hashed.
    bool upgrade = true;
    EXPECT_TRUE(VerifyPassword(hash, QStringLiteral("1111"), &upgrade));
    EXPECT_FALSE(upgrade);
    EXPECT_FALSE(VerifyPassword(hash, QStringLiteral("1112"), &upgrade));
    // A stored value that is not a hash is compared as clear text, case included, and a match asks
    // for an upgrade. An empty stored value is refused even for an empty password.
    EXPECT_TRUE(VerifyPassword(QStringLiteral("ABC"), QStringLiteral("ABC"), &upgrade));
    EXPECT_TRUE(upgrade);
    EXPECT_FALSE(VerifyPassword(QStringLiteral("ABC"), QStringLiteral("abc"), &upgrade));
    EXPECT_FALSE(VerifyPassword(QString(), QString(), &upgrade));
}

struct DateCase
{
    const char* digits;
    bool valid;
};

// Names the case in the test list and in failures.
void PrintTo(const DateCase& c, std::ostream* os)
{
    *os << "\"" << c.digits << "\"";
}

class DateChecks : public ::testing::TestWithParam<DateCase>
{
};

// Three outcomes: a valid date stays in the box, an empty box returns false without a message, and
// anything else returns false, reports one error and empties the box.
TEST_P(DateChecks, EmptyTheBoxAndSayWhenNotADate)
{
    const DateCase c = GetParam();
    RecordingMessages messages;
    DateEdit box;
    box.setValue(QString::fromLatin1(c.digits));
    EXPECT_EQ(CheckDateEdit(&box, messages), c.valid) << c.digits;
    if (c.valid || QString::fromLatin1(c.digits).isEmpty()) {
        EXPECT_TRUE(messages.empty());
        EXPECT_EQ(box.value(), QString::fromLatin1(c.digits));
    } else {
        ASSERT_EQ(messages.count(), 1);
        EXPECT_EQ(messages.last().text, QStringLiteral("[*] 잘못된 날짜입니다."));
        EXPECT_EQ(messages.last().kind, QStringLiteral("error"));
        EXPECT_TRUE(box.value().isEmpty());
    }
}

// 2024 is a leap year and 2026 is not, so 29 February passes only in the first. The others fail
// for month 13, for six digits instead of eight, and for having no digits.
INSTANTIATE_TEST_SUITE_P(Dates, DateChecks,
                         ::testing::Values(DateCase{"20240229", true}, DateCase{"20260229", false},
                                           DateCase{"20261231", true}, DateCase{"20261301", false},
                                           DateCase{"202612", false}, DateCase{"", false}));

// The text would be an impossible date, but a plain QLineEdit is not a date box, so the answer is
// false with no message.
TEST(FormHelpers, CheckDateEditIgnoresOtherControls)
{
    RecordingMessages messages;
    QLineEdit plainBox;
    plainBox.setText(QStringLiteral("20260229"));
    EXPECT_FALSE(CheckDateEdit(&plainBox, messages));
    EXPECT_TRUE(messages.empty());
}

TEST(FormHelpers, PlainNumberText)
{
    // Grouping commas go, while the sign and the decimals stay. Empty text becomes "0", and a lone
    // minus gets a 0 behind it.
    EXPECT_EQ(PlainNumberText(QString()), QStringLiteral("0"));
    EXPECT_EQ(PlainNumberText(QStringLiteral("-")), QStringLiteral("-0"));
    EXPECT_EQ(PlainNumberText(QStringLiteral("1,234,567")), QStringLiteral("1234567"));
    EXPECT_EQ(PlainNumberText(QStringLiteral("-1,000.5")), QStringLiteral("-1000.5"));
}

TEST(FormHelpers, SelectComboByCodeAndText)
{
    QComboBox combo;
    // The code is the part before the colon, matched without regard to case: "A" finds "a:기타". An
    // unknown code leaves the selection as it was, whereas an empty code clears it to -1; both
    // return false.
    combo.addItems({"0:정상", "1:할인", "a:기타", "C0001:물류창고"});
    EXPECT_TRUE(SelectComboByCode(&combo, QStringLiteral("1")));
    EXPECT_EQ(combo.currentIndex(), 1);
    EXPECT_FALSE(SelectComboByCode(&combo, QStringLiteral("9")));
    EXPECT_EQ(combo.currentIndex(), 1); // unchanged
    EXPECT_TRUE(SelectComboByCode(&combo, QStringLiteral("A")));
    EXPECT_EQ(combo.currentIndex(), 2);
    EXPECT_TRUE(SelectComboByCode(&combo, QStringLiteral("c0001")));
    EXPECT_EQ(combo.currentIndex(), 3);
    EXPECT_FALSE(SelectComboByCode(&combo, QString()));
    EXPECT_EQ(combo.currentIndex(), -1);

    QComboBox editable;
    editable.setEditable(true);
    editable.addItems({"서울:본사", "부산:지사"});
    // The typed text need not be the whole item: "부산" selects "부산:지사". Text that fits no item
    // clears the selection.
    editable.setEditText(QStringLiteral("부산"));
    SelectComboByText(&editable);
    EXPECT_EQ(editable.currentIndex(), 1);
    editable.setEditText(QStringLiteral("제주"));
    SelectComboByText(&editable);
    EXPECT_EQ(editable.currentIndex(), -1);
}

TEST(UpperCaseBox, TurnsLettersToCapitalsAsTyped)
{
    UpperLineEdit box;
    QTest::keyClicks(&box, QStringLiteral("a1001b"));
    EXPECT_EQ(box.text(), QStringLiteral("A1001B"));
    box.clear();
    // insert() sends no key event, so this text does not arrive as typing; the result is read only
    // after the next key.
    box.insert(QStringLiteral("김a"));
    QTest::keyClicks(&box, QStringLiteral("x"));
    EXPECT_EQ(box.text(), QStringLiteral("김AX")); // Hangul stays, every letter ends in capitals
}

TEST(StringGrid, HeadersFixedCellsAndClearing)
{
    TXStrGrid grid;
    grid.setGridColCount(4);
    grid.setGridRowCount(4);
    // Titles fill row 0 from the left, and columns beyond the list stay empty. Row titles start
    // below the header, so the second one lands in row 2.
    grid.setHCol({"No.", "품번"});
    EXPECT_EQ(grid.cell(0, 0), QStringLiteral("No."));
    EXPECT_EQ(grid.cell(0, 1), QStringLiteral("품번"));
    EXPECT_TRUE(grid.cell(0, 2).isEmpty());
    EXPECT_TRUE(grid.cell(0, 3).isEmpty());
    grid.setHRow({"1", "2"});
    EXPECT_EQ(grid.cell(2, 0), QStringLiteral("2"));
    EXPECT_TRUE(grid.cell(3, 0).isEmpty());
    grid.setCell(2, 3, QStringLiteral("x"));
    EXPECT_EQ(grid.cell(2, 3), QStringLiteral("x"));

    // Clearing from row 1 shrinks the grid from four rows to two, the header and one empty row;
    // row 2, which held "x", is gone.
    ClearGridFrom(&grid, 1, 1);
    EXPECT_EQ(grid.gridRowCount(), 2);
    EXPECT_EQ(grid.cell(0, 1), QStringLiteral("품번")); // the header row stays
    EXPECT_TRUE(grid.cell(1, 1).isEmpty());
}

TEST(StringGrid, AlignmentRulesInOrder)
{
    TXStrGrid grid;
    grid.setGridColCount(5);
    grid.setGridRowCount(3);
    // Column 1 is in no list and falls back to left. Column 3 is in two lists, which shows their
    // precedence, and column 0 is listed too but is fixed, so the lists do not reach it.
    grid.setAlignCenterCols({"2", "3"});
    grid.setAlignRightCols({"3", "0"});
    grid.setAlignLeftCols({"4"});
    EXPECT_EQ(grid.cellAlignment(1, 1), Qt::AlignLeft);
    EXPECT_EQ(grid.cellAlignment(1, 2), Qt::AlignHCenter);
    EXPECT_EQ(grid.cellAlignment(1, 3), Qt::AlignRight); // the later list wins
    EXPECT_EQ(grid.cellAlignment(1, 4), Qt::AlignLeft);
    EXPECT_EQ(grid.cellAlignment(1, 0), Qt::AlignHCenter); // fixed column keeps its own alignment
    EXPECT_EQ(grid.cellAlignment(0, 3), Qt::AlignLeft);    // the header row too
    grid.setFixedRowsAlignment(Qt::AlignHCenter);
    EXPECT_EQ(grid.cellAlignment(0, 3), Qt::AlignHCenter);
    // The callback has the last word: cell (1, 3) was right-aligned by its column list and now
    // turns left.
    grid.OnGetAlignment = [](int row, int col, Qt::Alignment& a) {
        if (row == 1 && col == 3)
            a = Qt::AlignLeft;
    };
    EXPECT_EQ(grid.cellAlignment(1, 3), Qt::AlignLeft);
}

} // namespace

// Qt's own buttons and dialogs speak Korean once the program installed Qt's
// translations, as main() does at start.
TEST(StartUpTranslations, StandardButtonsAndTheFileDialogReadKorean)
{
    QTranslator* translator = InstallQtKoreanTranslations(qApp);
    ASSERT_NE(translator, nullptr) << "Qt's Korean translations (qt6-translations-l10n) are not installed";
    // True when at least one character lies in Unicode's block of Hangul syllables, so a Latin
    // shortcut letter in a button text does no harm.
    auto hangul = [](const QString& text) {
        return std::any_of(text.begin(), text.end(),
                           [](QChar c) { return c.unicode() >= 0xAC00 && c.unicode() <= 0xD7A3; });
    };
    QMessageBox box(QMessageBox::Question, QStringLiteral("미저장 자료"),
                    QStringLiteral("저장 하시겠습니까?"),
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Ok);
    for (QMessageBox::StandardButton b : {QMessageBox::Yes, QMessageBox::No, QMessageBox::Ok})
        EXPECT_TRUE(hangul(box.button(b)->text())) << box.button(b)->text().toStdString();
    // Looks the text up directly in QFileDialog's translation context, so no dialog has to open.
    const QString saveAs = QCoreApplication::translate("QFileDialog", "Save As");
    EXPECT_TRUE(hangul(saveAs)) << saveAs.toStdString();
    // Removed before it is deleted, so the application holds no dangling pointer and later tests
    // do not see the Korean texts.
    QCoreApplication::removeTranslator(translator);
    delete translator;
}
