// The sheet surface without a view: cells, formats over ranges, the used
// extent and the steps every report shares.
#include "reports/SheetModel.h"

#include <gtest/gtest.h>

using namespace pos::db;
using namespace pos::reports;

namespace {

// Colours hold red in the lowest byte, so this is pure red and not blue.
constexpr quint32 kRed = 0x0000FF;

// The number format belongs to the cell and is applied when the text is read, so the order of
// setting value and format does not matter.
TEST(SheetModelTest, CellsShowTextAndNumbersThroughTheirFormat)
{
    SheetModel s;
    s.setText(1, 1, QStringLiteral("정상판매"));
    s.setNumber(1, 2, 1234567.0);
    s.setNumber(1, 3, -1234.5);
    s.selectRange(1, 2, 1, 3);
    s.setNumberFormat(QStringLiteral("#,##0"));
    s.setNumber(2, 2, 1234.5); // outside the formatted range: general
    EXPECT_EQ(s.text(1, 1), QStringLiteral("정상판매"));
    EXPECT_EQ(s.text(1, 2), QStringLiteral("1,234,567"));
    // -1234.5 is exact in binary, so this is a true tie; rounding halves to even would show
    // -1,234.
    EXPECT_EQ(s.text(1, 3), QStringLiteral("-1,235")); // halves away from zero
    EXPECT_EQ(s.text(2, 2), QStringLiteral("1234.5"));
    EXPECT_TRUE(s.isNumber(1, 2));
    // Only the shown text is rounded; the stored value keeps its fraction.
    EXPECT_DOUBLE_EQ(s.number(1, 3), -1234.5);
    // A number format set after the value still shows it.
    s.selectRange(2, 2, 2, 2);
    s.setNumberFormat(QStringLiteral("#,##0"));
    EXPECT_EQ(s.text(2, 2), QStringLiteral("1,235"));
    // Takes no cell: it is asked while B2 is the selection.
    EXPECT_EQ(s.numberFormat(), QStringLiteral("#,##0"));

    // Empty text clears, text replaces a number and the other way round.
    s.setText(1, 1, QString());
    EXPECT_TRUE(s.isEmpty(1, 1));
    s.setText(1, 2, QStringLiteral("x"));
    EXPECT_FALSE(s.isNumber(1, 2));
    s.setNumber(1, 2, 0);
    // A stored zero is a value, not an empty cell, and the final 0 of the format makes it visible.
    EXPECT_EQ(s.text(1, 2), QStringLiteral("0"));
    EXPECT_TRUE(s.text(50, 50).isEmpty());
}

TEST(SheetModelTest, UsedExtentGrowsWithWritesAndDropsValuesWhenLowered)
{
    SheetModel s;
    EXPECT_EQ(s.maxRow(), 1);
    EXPECT_EQ(s.maxCol(), 1);
    s.setMaxRow(3);
    s.setNumber(3, 1, 7);
    // One write beyond both limits raises both: the rows go from 3 to 5 and the columns from 1 to
    // 4.
    s.setText(5, 4, QStringLiteral("끝"));
    EXPECT_EQ(s.maxRow(), 5);
    EXPECT_EQ(s.maxCol(), 4);
    s.setText(9, 9, QString()); // clearing an empty cell widens nothing
    EXPECT_EQ(s.maxRow(), 5);

    // Lowering and then raising the limits again shows whether values were dropped or merely
    // hidden. A3 lies beyond the lowered row limit only, D5 beyond both limits.
    s.setMaxRow(2);
    s.setMaxCol(3);
    s.setMaxRow(5);
    s.setMaxCol(4);
    EXPECT_TRUE(s.isEmpty(3, 1)) << "values beyond a lowered MaxRow must not come back";
    EXPECT_TRUE(s.isEmpty(5, 4));
}

TEST(SheetModelTest, BordersTellTheOutlineFromEveryCellsOwnEdges)
{
    SheetModel s;
    s.selectRange(2, 2, 4, 4);
    // The styles come in the order outline, left, right, top, bottom, then shading, followed by
    // the five colours in the same edge order. Here the outline is 2 and each cell's own top line
    // is 1.
    s.setBorder(2, SheetModel::kLeave, SheetModel::kLeave, 1, 0, SheetModel::kLeave, 0x111111, 0, 0, 0x222222,
                0);
    struct Case
    {
        int row, col;
        int left, right, top, bottom;
    };
    // Where an outline edge and a cell's own edge meet, the outline wins: C2 gets top style 2, not
    // 1. Inner cells such as C3 have only their own line.
    const Case cases[] = {
        {2, 2, 2, 0, 2, 0}, // top-left corner: outline left and top
        {2, 3, 0, 0, 2, 0}, // top edge
        {3, 3, 0, 0, 1, 0}, // inside: its own top line only
        {3, 4, 0, 2, 1, 0}, // right edge
        {4, 4, 0, 2, 1, 2}, // bottom-right corner
        {5, 5, 0, 0, 0, 0}, // outside the range
    };
    for (const Case& c : cases) {
        const SheetCellFormat& f = s.format(c.row, c.col);
        SCOPED_TRACE(testing::Message() << "cell " << c.row << "," << c.col);
        EXPECT_EQ(f.left.style, c.left);
        EXPECT_EQ(f.right.style, c.right);
        EXPECT_EQ(f.top.style, c.top);
        EXPECT_EQ(f.bottom.style, c.bottom);
    }
    // The colour follows the edge that won: the outline's on B2, the cell's own on C3.
    EXPECT_EQ(s.format(2, 2).top.colour, 0x111111u);
    EXPECT_EQ(s.format(3, 3).top.colour, 0x222222u);

    // -1 leaves an edge as it is; 0 removes it.
    s.selectRange(2, 2, 4, 4);
    // Only the left edge is removed and shading switched on. B2 loses the left line it got from
    // the outline, while its top line stays.
    s.setBorder(SheetModel::kLeave, 0, SheetModel::kLeave, SheetModel::kLeave, SheetModel::kLeave, 1, 0, 0, 0,
                0, 0);
    EXPECT_EQ(s.format(2, 2).left.style, 0);
    EXPECT_EQ(s.format(2, 2).top.style, 2);
    EXPECT_EQ(s.format(4, 4).right.style, 2);
    EXPECT_TRUE(s.format(3, 3).shaded);
}

TEST(SheetModelTest, ClearModesSeparateValuesFromFormats)
{
    // Each clear mode starts from a fresh, identical sheet, so one mode's effect cannot carry over
    // to the next. Where only A1 is cleared, A2 serves as the control.
    auto filled = [] {
        auto s = std::make_unique<SheetModel>();
        s->setNumber(1, 1, 1000);
        s->setNumber(2, 1, 2000);
        s->selectRange(1, 1, 2, 1);
        s->setNumberFormat(QStringLiteral("#,##0"));
        s->setFont(QStringLiteral("굴림체"), 10, true, false, false, false, kRed, false, false);
        return s;
    };
    auto values = filled();
    values->clearRange(1, 1, 1, 1, SheetModel::ClearMode::Values);
    EXPECT_TRUE(values->isEmpty(1, 1));
    EXPECT_EQ(values->format(1, 1).numberFormat, QStringLiteral("#,##0"));
    EXPECT_TRUE(values->format(1, 1).bold);
    EXPECT_EQ(values->text(2, 1), QStringLiteral("2,000"));

    auto formats = filled();
    formats->clearRange(1, 1, 1, 1, SheetModel::ClearMode::Formats);
    // The value survives, but without its format it loses the thousands separator.
    EXPECT_EQ(formats->text(1, 1), QStringLiteral("1000"));
    EXPECT_FALSE(formats->format(1, 1).bold);
    EXPECT_TRUE(formats->format(2, 1).bold);

    auto all = filled();
    all->clearRange(1, 1, 2, 1, SheetModel::ClearMode::All);
    EXPECT_TRUE(all->isEmpty(2, 1));
    EXPECT_EQ(all->format(2, 1), SheetCellFormat{});
}

TEST(SheetModelTest, FontAlignmentAndFormatApplyToTheSelectionOnly)
{
    SheetModel s;
    s.selectRange(1, 1, 1, 3);
    s.setFont(QStringLiteral("굴림체"), 12, true, true, true, true, kRed, false, false);
    s.setAlignment(SheetHAlign::Right, false, SheetVAlign::Center, 0);
    // C1 is the last cell of the selection; D1 and A2, checked below, lie just outside it to the
    // right and underneath.
    const SheetCellFormat& f = s.format(1, 3);
    EXPECT_EQ(f.fontSize, 12);
    EXPECT_TRUE(f.bold && f.italic && f.underline && f.strikeout);
    EXPECT_EQ(f.fontColour, kRed);
    EXPECT_EQ(f.hAlign, SheetHAlign::Right);
    EXPECT_FALSE(s.format(1, 4).bold);
    EXPECT_FALSE(s.format(2, 1).bold);
    // A system colour (the high byte set) keeps the text's own colour.
    s.setFont(QStringLiteral("굴림체"), 10, false, false, false, false, SheetModel::kKeepColour, false,
              false);
    EXPECT_EQ(s.format(1, 1).fontColour, kRed);
    // Setting formats leaves the selection and the current row where they were.
    EXPECT_EQ(s.selection().col2, 3);
    EXPECT_EQ(s.row(), 1);
}

// Walks through a report's life: template format, rows, total row, finish, then reset for the next
// run.
TEST(SheetModelTest, ResetTotalRowAndFinishAsTheReportsUseThem)
{
    SheetModel s;
    // A template: number format on column B for every row, as a column format.
    s.selectRange(1, 2, SheetModel::kMaxRows, 2);
    s.setNumberFormat(QStringLiteral("#,##0"));
    for (int r = 1; r <= 3; ++r) {
        // The extent is raised row by row before writing, as a report does when it adds lines.
        s.setMaxRow(r);
        s.setText(r, 1, QStringLiteral("행%1").arg(r));
        s.setNumber(r, 2, r * 1000.0);
    }
    s.setMaxRow(4);
    s.totalRow(4, kRed);
    s.setText(4, 1, QStringLiteral("총계"));
    s.setNumber(4, 2, 6000);
    EXPECT_EQ(s.format(4, 1).top.style, 1);
    EXPECT_EQ(s.format(4, 2).bottom.style, 1);
    EXPECT_TRUE(s.format(4, 2).bold);
    EXPECT_EQ(s.format(4, 2).fontColour, kRed);
    // Has to be checked before finish(), which makes the ordinary rows bold too.
    EXPECT_FALSE(s.format(3, 2).bold);

    s.finish();
    EXPECT_TRUE(s.format(1, 1).bold) << "Finish makes every used cell bold";
    EXPECT_EQ(s.format(4, 1).fontColour, kRed) << "the red total keeps its colour";
    EXPECT_EQ(s.selection().row2, 1);
    EXPECT_EQ(s.selection().col2, 1);
    EXPECT_EQ(s.topRow(), 1);
    EXPECT_EQ(s.leftCol(), 1);
    // Taking the request also clears it, so one finish() moves the focus only once.
    EXPECT_TRUE(s.takeFocusRequest());
    EXPECT_FALSE(s.takeFocusRequest());

    s.reset();
    EXPECT_EQ(s.maxRow(), 1);
    EXPECT_TRUE(s.isEmpty(1, 1));
    EXPECT_TRUE(s.isEmpty(4, 2));
    EXPECT_EQ(s.format(4, 1).top.style, 0) << "Reset drops the total row's lines";
    EXPECT_FALSE(s.format(4, 1).bold);
    EXPECT_EQ(s.format(4, 1).fontColour, 0u);
    // No format is set again before this write; the separator in the text can only come from the
    // template on column B.
    s.setNumber(2, 2, 5000);
    EXPECT_EQ(s.text(2, 2), QStringLiteral("5,000")) << "the template's number format survives Reset";
}

TEST(SheetModelTest, FitWidthsCountsWideCharactersTwice)
{
    SheetModel s;
    s.setText(1, 1, QStringLiteral("ABCD"));
    s.setText(2, 1, QStringLiteral("가나다")); // six columns wide
    s.setNumber(1, 2, 1234567);
    s.selectRange(1, 2, 1, 2);
    s.setNumberFormat(QStringLiteral("#,##0")); // "1,234,567": nine characters
    s.setColumnWidth(3, 3000);
    s.setColumnWidth(4, 3000);
    // Brings the empty columns 3 and 4 into the used extent.
    s.setMaxCol(4);
    s.fitWidths(1, 1, 2, 3, true);
    // Widths are in 1/256 of a character, with one spare character added. The widest text in
    // column A is 3 x 2 = 6 wide, against 4 for ABCD, giving 7 x 256 = 1792.
    EXPECT_EQ(s.columnWidth(1), (6 + 1) * 256);
    // Measured on the shown text; the bare seven digits would give only 8 x 256.
    EXPECT_EQ(s.columnWidth(2), (9 + 1) * 256);
    EXPECT_EQ(s.columnWidth(3), SheetModel::kDefaultColumnWidth)
        << "an empty column goes back to the default";
    s.fitWidths(1, 4, 2, 4, false);
    EXPECT_EQ(s.columnWidth(4), 3000) << "without the flag an empty column keeps its width";
}

TEST(SheetModelTest, ColumnHeadingsDefaultToLetters)
{
    SheetModel s;
    EXPECT_EQ(s.columnHeading(1), QStringLiteral("A"));
    EXPECT_EQ(s.columnHeading(26), QStringLiteral("Z"));
    // After Z the letters start again with two places: 27 is AA, so 28 is AB.
    EXPECT_EQ(s.columnHeading(28), QStringLiteral("AB"));
    EXPECT_FALSE(s.hasColumnHeadings());
    s.setMaxCol(2);
    s.setColumnHeading(2, QStringLiteral("수량"));
    EXPECT_EQ(s.columnHeading(2), QStringLiteral("수량"));
    // One heading of its own is enough to turn this on.
    EXPECT_TRUE(s.hasColumnHeadings());
}

TEST(SheetModelTest, LargeSheetKeepsFormatsPerRange)
{
    // 100,000 rows formatted in a handful of ranges stay a handful of formats,
    // and each row still reads its own.
    SheetModel s;
    const int rows = 100000;
    s.setMaxCol(4);
    for (int r = 1; r <= rows; ++r) {
        s.setMaxRow(r);
        s.setText(r, 1, QStringLiteral("P%1").arg(r));
        for (int c = 2; c <= 4; ++c)
            s.setNumber(r, c, r * 10.0 + c);
    }
    s.selectRange(1, 2, rows, 4);
    s.setNumberFormat(QStringLiteral("#,##0"));
    // Formats 1,000 separate bands alike, each with a top line on every hundredth row.
    for (int r = 100; r <= rows; r += 100) {
        s.selectRange(r, 1, r, 4);
        s.setBorder(SheetModel::kLeave, 0, 0, 1, SheetModel::kLeave, SheetModel::kLeave, 0, 0, 0, 0x808000,
                    0);
    }
    s.setMaxRow(rows + 1);
    s.totalRow(rows + 1);
    s.finish();
    // Keeping a separate format for each band would push the count past a thousand.
    EXPECT_LT(s.styleCount(), 20);
    // Row 100,000 holds 100,000 x 10 + 2 in column B.
    EXPECT_EQ(s.text(rows, 2), QStringLiteral("1,000,002"));
    EXPECT_EQ(s.format(500, 3).top.colour, 0x808000u);
    // Row 501 follows a band row, so this shows that the line did not spill over.
    EXPECT_EQ(s.format(501, 3).top.style, 0);
    EXPECT_TRUE(s.format(77777, 1).bold);
    EXPECT_EQ(s.format(rows + 1, 4).bottom.style, 1);
}

} // namespace
