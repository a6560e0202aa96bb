/*
 * Checks the stock rules for labels, product codes, number texts and return slips on plain values,
 * so no database or window is needed. Quantities and codes go in as the text a clerk would see,
 * and the expected values fix how blanks, commas and bad input are read. The return tests follow a
 * scan along its path: a product and its price become a line, the line is placed in the grid list,
 * and the list is cut down to the lines worth storing. Each test builds its own data, so their
 * order does not matter.
 */
#include "stock/ArrivalInquiry.h"
#include "stock/ProductLookup.h"
#include "stock/ReturnSlip.h"
#include "stock/StockText.h"

#include <gtest/gtest.h>

using namespace pos::db;
using namespace pos::app;
using namespace pos::stock;

namespace {

// Size position and sale kind stay at their defaults. The quantity is text, so a test can pass "x"
// or "1,000" as easily as a number.
ReturnLine line(const QString& style, const QString& colour, const QString& size, const QString& qty)
{
    ReturnLine l;
    l.style = style;
    l.colour = colour;
    l.size = size;
    l.quantity = qty;
    return l;
}

TEST(SaleKind, LabelsAndStoredCode)
{
    EXPECT_EQ(SaleKindLabel("0"), QStringLiteral("0:정상"));
    EXPECT_EQ(SaleKindLabel("1"), QStringLiteral("1:할인"));
    EXPECT_EQ(SaleKindLabel("2"), QStringLiteral("2:가격인하"));
    EXPECT_EQ(SaleKindLabel("3"), QStringLiteral("3:균일"));
    EXPECT_EQ(SaleKindLabel("4"), QStringLiteral("4:기타"));
    // An unknown code and an empty one both give an empty label rather than a bare code. Qt
    // compares a null and an empty string as equal, so these checks do not tell the two apart.
    EXPECT_EQ(SaleKindLabel("5"), QString());
    EXPECT_EQ(SaleKindLabel(""), QString());
    // The stored code is read back out of the label, so the part before the colon must stay the
    // bare code.
    EXPECT_EQ(SaleKindCode(QStringLiteral("3:균일")), QStringLiteral("3"));
    EXPECT_EQ(SaleKindCode(QString()), QString());
}

TEST(StockProductCode, StyleKeepsItsBlanksColourAndSizeAreTrimmed)
{
    // Pairs of start and length, counted from 1: style in characters 1 to 8, colour in 9 and 10,
    // size in 11 to 13. In "MJ2410  1 095" the style therefore ends in two blanks and the colour
    // field is "1 " before trimming.
    const BarcodeLayout layout{1, 8, 9, 2, 11, 3};
    ProductCodeParts p = SplitStockProductCode(QStringLiteral("MJ2410  1 095"), layout);
    EXPECT_EQ(p.style, QStringLiteral("MJ2410  "));
    EXPECT_EQ(p.colour, QStringLiteral("1"));
    EXPECT_EQ(p.size, QStringLiteral("095"));
    // A twelve-character scan gets its "M" first.
    p = SplitStockProductCode(QStringLiteral("J24100110100"), layout);
    // The "M" must go in before the cut. Without it every field would start one character late and
    // the style would come out as "J2410011".
    EXPECT_EQ(p.normalized, QStringLiteral("MJ24100110100"));
    EXPECT_EQ(p.style, QStringLiteral("MJ241001"));
    EXPECT_EQ(p.colour, QStringLiteral("10"));
    EXPECT_EQ(p.size, QStringLiteral("100"));
}

TEST(StockText, WholeNumbers)
{
    struct Case
    {
        const char* text;
        std::optional<qint64> strict;
        std::optional<qint64> loose;
    };
    // The strict and loose readings differ on the grouping comma alone here: "1,000" is refused by
    // one and is 1000 to the other. An empty optional means "not a number", which keeps "abc"
    // apart from a real "0".
    const Case cases[] = {
        {"5", 5, 5},  {" 12 ", 12, 12}, {"-3", -3, -3},  {"+4", 4, 4},  {"1,000", {}, 1000},
        {"", {}, {}}, {"1.5", {}, {}},  {"abc", {}, {}}, {"-", {}, {}}, {"0", 0, 0},
    };
    for (const Case& c : cases) {
        // The text is added to the message because a failure inside the loop would not show which
        // row it came from.
        EXPECT_EQ(ParseWholeNumber(QString::fromUtf8(c.text)), c.strict) << c.text;
        EXPECT_EQ(ParseWholeNumberLoose(QString::fromUtf8(c.text)), c.loose) << c.text;
    }
    EXPECT_EQ(FourDigits(QStringLiteral("7")), QStringLiteral("0007"));
    EXPECT_EQ(FourDigits(QStringLiteral("0012")), QStringLiteral("0012"));
    // Text that is not a number falls back to zeros of the full width, so the result keeps its
    // fixed length.
    EXPECT_EQ(FourDigits(QStringLiteral("x1")), QStringLiteral("0000"));
    EXPECT_EQ(TwoDigitPosition(QStringLiteral("3")), QStringLiteral("03"));
    EXPECT_EQ(TwoDigitPosition(QStringLiteral("FR")), QStringLiteral("00"));
    EXPECT_EQ(RaisedQuantity(QStringLiteral("1")), QStringLiteral("2"));
    // An empty quantity counts as 0, so the first scan onto it gives 1.
    EXPECT_EQ(RaisedQuantity(QStringLiteral("")), QStringLiteral("1"));
    // A quantity that is not a plain whole number counts as 0.
    EXPECT_EQ(RaisedQuantity(QStringLiteral("1,000")), QStringLiteral("1"));
}

TEST(ArrivalRange, MonthEndsOnDay31)
{
    // The day is set to 31 whatever the month, so 20261131 is a limit for comparing eight-digit
    // texts and not a calendar date. It sorts after each day of November and before 20261201; a
    // date parser would refuse it.
    EXPECT_EQ(ArrivalMonthEnd(QStringLiteral("20261215")), QStringLiteral("20261231"));
    EXPECT_EQ(ArrivalMonthEnd(QStringLiteral("20261101")), QStringLiteral("20261131"));
    EXPECT_EQ(ArrivalMonthEnd(QStringLiteral("20260228")), QStringLiteral("20260231"));
}

TEST(ReturnScan, BookingUnderTheUniformStyle)
{
    ProductRow product;
    product.style = QStringLiteral("MT241401");
    product.colour = QStringLiteral("50");
    product.size = QStringLiteral("100");
    product.sizePosition = QStringLiteral("3");
    PriceRow own;
    // The uniform style and colour equal the product's own, which means no uniform booking: the
    // line keeps the scanned size, and position "3" is widened to "03".
    own.uniformStyle = QStringLiteral("MT241401");
    own.uniformColour = QStringLiteral("50");
    own.saleKindLabel = QStringLiteral("0:정상");
    ReturnLine l = BookScannedProduct(product, own);
    EXPECT_EQ(l.style, QStringLiteral("MT241401"));
    EXPECT_EQ(l.size, QStringLiteral("100"));
    EXPECT_EQ(l.sizePosition, QStringLiteral("03"));
    EXPECT_EQ(l.quantity, QStringLiteral("1"));
    EXPECT_EQ(l.saleKind, QStringLiteral("0:정상"));

    PriceRow uniform = own;
    // A uniform style that differs from the product's takes over the line. The scanned size "100"
    // is then dropped for "00" at position "01", since the uniform style is booked without sizes.
    uniform.uniformStyle = QStringLiteral("MT240000");
    uniform.uniformColour = QStringLiteral("00");
    uniform.saleKindLabel = QStringLiteral("3:균일");
    l = BookScannedProduct(product, uniform);
    EXPECT_EQ(l.style, QStringLiteral("MT240000"));
    EXPECT_EQ(l.colour, QStringLiteral("00"));
    EXPECT_EQ(l.size, QStringLiteral("00"));
    EXPECT_EQ(l.sizePosition, QStringLiteral("01"));
    EXPECT_EQ(l.saleKind, QStringLiteral("3:균일"));
}

TEST(ReturnScan, RepeatedScanRaisesTheLastMatchingLine)
{
    QList<ReturnLine> lines = {line("A", "10", "100", "1"), line("B", "10", "100", "2"),
                               line("A", "10", "100", "x"), ReturnLine()};
    ScanPlacement p = AddScannedLine(lines, line("A", "10", "100", "1"));
    EXPECT_TRUE(p.merged);
    EXPECT_EQ(p.index, 2);
    EXPECT_EQ(lines[2].quantity, QStringLiteral("1")); // "x" counted as 0
    EXPECT_EQ(lines[0].quantity, QStringLiteral("1"));
    // A merge adds no line. The size is asserted because the checks below index into the list.
    ASSERT_EQ(lines.size(), 4);

    // A new product fills the blank entry line and a new one follows.
    p = AddScannedLine(lines, line("C", "20", "095", "1"));
    EXPECT_FALSE(p.merged);
    EXPECT_EQ(p.index, 3);
    ASSERT_EQ(lines.size(), 5);
    EXPECT_EQ(lines[3].style, QStringLiteral("C"));
    EXPECT_TRUE(lines[4].isBlank());

    // Same style and colour in another size is another line.
    p = AddScannedLine(lines, line("C", "20", "100", "1"));
    EXPECT_FALSE(p.merged);
    EXPECT_EQ(p.index, 4);
}

TEST(ReturnScan, LineBeingTypedAtTheEndIsKept)
{
    // This line has a style but no size yet, so it is not blank and must not be overwritten. The
    // scan goes in after it at index 1, and a blank entry line follows at index 2.
    QList<ReturnLine> lines = {line("A", "10", "", "")};
    const ScanPlacement p = AddScannedLine(lines, line("B", "10", "100", "1"));
    EXPECT_EQ(p.index, 1);
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0].style, QStringLiteral("A"));
    EXPECT_EQ(lines[1].style, QStringLiteral("B"));
}

TEST(ReturnSave, StoredLinesKeepTheirGridPositions)
{
    const QList<ReturnLine> lines = {
        line("A", "10", "100", "2"),     line("B", "10", "100", "0"),
        line("C", "10", "100", "1,000"), line("D", "10", "100", "x"),
        line("E", "10", "100", "-1"),    line("", "10", "100", "3"),
        line("F", "10", "100", ""),      ReturnLine(),
    };
    // Zero, "x", an empty quantity and a missing style each drop a line, while -1 is kept. Numbers
    // come from the place in the grid, so the survivors are 0001, 0003 and 0005 with gaps between
    // them.
    const QList<StoredReturnLine> stored = StorableReturnLines(lines);
    ASSERT_EQ(stored.size(), 3);
    EXPECT_EQ(stored[0].lineNumber, QStringLiteral("0001"));
    EXPECT_EQ(stored[0].quantity, 2);
    EXPECT_EQ(stored[1].lineNumber, QStringLiteral("0003"));
    EXPECT_EQ(stored[1].quantity, 1000);
    EXPECT_EQ(stored[2].lineNumber, QStringLiteral("0005"));
    EXPECT_EQ(stored[2].quantity, -1);
    // The total counts every line with a style; what is not a number counts 0.
    EXPECT_EQ(ReturnQuantityTotal(lines), Fixed4::fromInt(2 + 0 + 1000 + 0 - 1 + 0));
}

TEST(ReturnSlipNumber, CompleteWhenFourCharacters)
{
    EXPECT_TRUE(IsSlipNumberComplete(QStringLiteral("0001")));
    EXPECT_TRUE(IsSlipNumberComplete(QStringLiteral(" 0001 ")));
    EXPECT_FALSE(IsSlipNumberComplete(QStringLiteral("001")));
    // Blanks are trimmed before counting: " 01 " is four characters long but leaves two.
    EXPECT_FALSE(IsSlipNumberComplete(QStringLiteral(" 01 ")));
    EXPECT_FALSE(IsSlipNumberComplete(QString()));
}

} // namespace
