/*
 * Checks the sale slip on its own, without a database or a window. Hand-built price rows go into
 * addLine, which turns them into one line or refuses them; the tests then read back cell text,
 * totals and the current position. Lines start at row 1 and an empty entry row follows the last
 * one, so a slip of n lines has n + 2 rows. Single-line commands act on the current row, or on the
 * last line when the entry row is current, and later steps rely on where a command left that
 * position.
 */
#include "sales/SaleSlip.h"

#include <gtest/gtest.h>
#include <ostream>

using namespace pos::db;
using namespace pos::sales;

namespace {

// Takes the figures as text, so a rate such as 12.5 reaches Fixed4 without a floating-point step.
// Prices and rate are not checked against each other; a case may let them disagree to reveal which
// one the slip uses.
SalePriceRow price(const char* category, const char* first, const char* current, const char* rate,
                   const char* storeRate = "20", const char* middleRate = "3",
                   const char* uniformStyle = "MJ241001", const char* uniformColour = "10")
{
    SalePriceRow p;
    p.categoryText = SaleCategoryText(QString::fromLatin1(category));
    p.firstPrice = Fixed4::fromText(QString::fromLatin1(first));
    p.currentPrice = Fixed4::fromText(QString::fromLatin1(current));
    p.discountRate = Fixed4::fromText(QString::fromLatin1(rate));
    p.storeRate = Fixed4::fromText(QString::fromLatin1(storeRate));
    p.middleRate = Fixed4::fromText(QString::fromLatin1(middleRate));
    p.style = QStringLiteral("MJ241001");
    p.colour = QStringLiteral("10");
    p.uniformStyle = QString::fromLatin1(uniformStyle);
    p.uniformColour = QString::fromLatin1(uniformColour);
    return p;
}

// A slip with one line per consumer price, DC 0 and category "0:정상".
SaleSlip slipWith(std::initializer_list<const char*> prices)
{
    SaleSlip s;
    // First and current price are equal at rate 0, so the line starts with no discount and no
    // markdown. Afterwards the entry row is current.
    for (const char* p : prices)
        EXPECT_TRUE(s.addLine(QStringLiteral("100"), QStringLiteral("03"), QStringLiteral("M"),
                              {price("0", p, p, "0")}));
    return s;
}

// One set of price rows and the line expected from it. When added is false the expected texts are
// not compared, because the test returns first.
struct PriceSetCase
{
    const char* name;
    QList<SalePriceRow> rows; // highest category first, as the database returns them
    bool added;
    const char* consumerPrice;
    const char* dc;
    const char* amount;
    const char* category;
};

// Names the case in the test list and in failures.
void PrintTo(const PriceSetCase& c, std::ostream* os)
{
    *os << c.name;
}

class PriceSets : public ::testing::TestWithParam<PriceSetCase>
{
};

TEST_P(PriceSets, ChooseTheLine)
{
    const PriceSetCase c = GetParam();
    SaleSlip s;
    EXPECT_EQ(s.addLine(QStringLiteral("100"), QStringLiteral("03"), QStringLiteral("M"), c.rows), c.added)
        << c.name;
    // A refused set must leave nothing half written: only row 0 and the entry row remain. Column 0
    // is skipped because it holds the row number even there.
    if (!c.added) {
        EXPECT_EQ(s.rowCount(), 2) << c.name;
        for (int col = 1; col < SaleSlip::ColumnCount; ++col)
            EXPECT_TRUE(s.cell(1, col).isEmpty()) << c.name << " column " << col;
        return;
    }
    EXPECT_EQ(s.cell(1, SaleSlip::ConsumerPrice).toStdString(), c.consumerPrice) << c.name;
    EXPECT_EQ(s.cell(1, SaleSlip::Dc).toStdString(), c.dc) << c.name;
    EXPECT_EQ(s.cell(1, SaleSlip::SaleAmount).toStdString(), c.amount) << c.name;
    EXPECT_EQ(s.cell(1, SaleSlip::ActualAmount).toStdString(), c.amount) << c.name;
    EXPECT_EQ(s.cell(1, SaleSlip::Category).toStdString(), c.category) << c.name;
    EXPECT_EQ(s.cell(1, SaleSlip::Quantity), QStringLiteral("1"));
    EXPECT_EQ(s.cell(1, SaleSlip::Markdown), QStringLiteral("0"));
    EXPECT_EQ(s.cell(1, SaleSlip::SaleType), QStringLiteral("0:정상"));
    // Row 0, the new line and a fresh entry row, which is numbered 2 and becomes current.
    EXPECT_EQ(s.rowCount(), 3);
    EXPECT_EQ(s.cell(2, SaleSlip::No), QStringLiteral("2"));
    EXPECT_EQ(s.currentRow(), 2);
}

// At 12.5 % the cell shows 13, yet the amount is 875 from the exact rate; 13 % would give 870. In
// the half won case the discount row's current price is 0, so 501 can only come from 1001 × 0.5 =
// 500.5, rounded up. With three rows, the consumer price is 100 from category 0 and the discount
// row lends its 25 %, giving 75. Tests are named by index because the readable case names contain
// spaces, which GoogleTest does not accept.
INSTANTIATE_TEST_SUITE_P(
    Outcomes, PriceSets,
    ::testing::Values(
        PriceSetCase{"normal and discount",
                     {price("1", "100", "70", "30"), price("0", "100", "100", "0")},
                     true,
                     "100",
                     "30",
                     "70",
                     "1:할인"},
        PriceSetCase{"one price cut", {price("2", "100", "80", "20")}, true, "100", "20", "80", "2:가격인하"},
        PriceSetCase{
            "rate 12.5 shows 13", {price("0", "1000", "875", "12.5")}, true, "1,000", "13", "875", "0:정상"},
        PriceSetCase{"half won rounds up",
                     {price("1", "1001", "0", "50"), price("0", "1001", "1001", "0")},
                     true,
                     "1,001",
                     "50",
                     "501",
                     "1:할인"},
        PriceSetCase{
            "discount with two others: lowest code is normal",
            {price("3", "300", "300", "0"), price("1", "200", "150", "25"), price("0", "100", "100", "0")},
            true,
            "100",
            "25",
            "75",
            "1:할인"},
        PriceSetCase{"one discount row alone", {price("1", "100", "70", "30")}, false, "", "", "", ""},
        PriceSetCase{"two rows, no discount",
                     {price("2", "100", "80", "20"), price("0", "100", "100", "0")},
                     false,
                     "",
                     "",
                     "",
                     ""},
        PriceSetCase{"two discount rows",
                     {price("1", "100", "70", "30"), price("1", "100", "80", "20")},
                     false,
                     "",
                     "",
                     "",
                     ""}),
    [](const ::testing::TestParamInfo<PriceSetCase>& info) { return "case" + std::to_string(info.index); });

// A single accepted row fills both the normal and the discount group, hence 22 in both store
// rates. Its amount is the current price: at rate 0, 29,000 cannot be derived from 39000. Style
// and colour must be the uniform pair, not MJ241001 and 10.
TEST(SaleSlipEntry, LineCarriesBothGroupsAndTheUniformStyle)
{
    SaleSlip s;
    ASSERT_TRUE(s.addLine(QStringLiteral("100"), QStringLiteral("03"), QStringLiteral("M"),
                          {price("3", "39000", "29000", "0", "22", "3", "MT240000", "00")}));
    EXPECT_EQ(s.cell(1, SaleSlip::Style), QStringLiteral("MT240000"));
    EXPECT_EQ(s.cell(1, SaleSlip::Colour), QStringLiteral("00"));
    EXPECT_EQ(s.cell(1, SaleSlip::Size), QStringLiteral("100"));
    EXPECT_EQ(s.cell(1, SaleSlip::SizePosition), QStringLiteral("03"));
    EXPECT_EQ(s.cell(1, SaleSlip::Brand), QStringLiteral("M"));
    EXPECT_EQ(s.cell(1, SaleSlip::NormalStoreRate), QStringLiteral("22"));
    EXPECT_EQ(s.cell(1, SaleSlip::DiscountStoreRate), QStringLiteral("22"));
    EXPECT_EQ(s.cell(1, SaleSlip::LastFirstPrice), QStringLiteral("39000"));
    EXPECT_EQ(s.cell(1, SaleSlip::SaleAmount), QStringLiteral("29,000"));

    // Scanning the same product twice gives two lines of quantity 1.
    ASSERT_TRUE(s.addLine(QStringLiteral("100"), QStringLiteral("03"), QStringLiteral("M"),
                          {price("3", "39000", "29000", "0", "22", "3", "MT240000", "00")}));
    EXPECT_EQ(s.lineCount(), 2);
    EXPECT_EQ(s.quantityTotal(), 2);
}

// The rate applies to the consumer price: 59000 × 0.93 = 54,870. A rate of 7 moves the line to the
// discount category and 0 moves it back, so the line has to remember its normal category.
TEST(SaleSlipCommands, DcOnAConsumerPrice)
{
    SaleSlip s = slipWith({"59000"});
    s.setLineDiscount(QStringLiteral("7"));
    EXPECT_EQ(s.cell(1, SaleSlip::SaleAmount), QStringLiteral("54,870"));
    EXPECT_EQ(s.cell(1, SaleSlip::ActualAmount), QStringLiteral("54,870"));
    EXPECT_EQ(s.cell(1, SaleSlip::Category), QStringLiteral("1:할인"));
    EXPECT_EQ(s.currentRow(), 1); // the last line became current
    EXPECT_EQ(s.currentCol(), SaleSlip::Dc);
    s.setLineDiscount(QStringLiteral("0"));
    EXPECT_EQ(s.cell(1, SaleSlip::Category), QStringLiteral("0:정상")); // back to the normal group's category
    EXPECT_EQ(s.cell(1, SaleSlip::ActualAmount), QStringLiteral("59,000"));
}

// A refund flips the sign of the quantity and both amounts but leaves the markdown alone: -59,000
// + 9,000 = -50,000. The second toggle must undo exactly this.
TEST(SaleSlipCommands, RefundTwiceRestoresTheLine)
{
    SaleSlip s = slipWith({"59000"});
    s.setActualAmount(QStringLiteral("50000"));
    const SaleSlip before = s;
    s.toggleRefund();
    EXPECT_EQ(s.cell(1, SaleSlip::Refund), QStringLiteral("V"));
    EXPECT_EQ(s.cell(1, SaleSlip::Quantity), QStringLiteral("-1"));
    EXPECT_EQ(s.cell(1, SaleSlip::SaleAmount), QStringLiteral("-59,000"));
    EXPECT_EQ(s.cell(1, SaleSlip::ActualAmount), QStringLiteral("-50,000"));
    EXPECT_EQ(s.cell(1, SaleSlip::Markdown), QStringLiteral("9,000")); // the markdown keeps its sign
    EXPECT_EQ(s.quantityTotal(), -1);
    EXPECT_EQ(s.amountTotal(), -50000);
    s.toggleRefund();
    for (int col = 0; col < SaleSlip::ColumnCount; ++col)
        EXPECT_EQ(s.cell(1, col), before.cell(1, col)) << "column " << col;
}

// From the entry row the command falls back to the last line and makes it current, so the refund
// that follows hits the same line. On a refund line the quantity is typed without a sign and
// stored negative: 3 gives -3 and -60,000.
TEST(SaleSlipCommands, QuantityOnTheLastLineAndOnARefundLine)
{
    SaleSlip s = slipWith({"10000", "20000"});
    ASSERT_EQ(s.currentRow(), 3); // the entry row
    s.setQuantity(QStringLiteral("3"));
    EXPECT_EQ(s.cell(2, SaleSlip::Quantity), QStringLiteral("3"));
    EXPECT_EQ(s.cell(2, SaleSlip::ActualAmount), QStringLiteral("60,000"));
    EXPECT_EQ(s.currentRow(), 2);
    s.toggleRefund();
    s.setQuantity(QStringLiteral("3"));
    EXPECT_EQ(s.cell(2, SaleSlip::Quantity), QStringLiteral("-3"));
    EXPECT_EQ(s.cell(2, SaleSlip::SaleAmount), QStringLiteral("-60,000"));
    // Text that is not a number counts as 0, shown without a minus sign even on a refund line.
    s.setQuantity(QStringLiteral("abc"));
    EXPECT_EQ(s.cell(2, SaleSlip::Quantity), QStringLiteral("0"));
    EXPECT_EQ(s.cell(2, SaleSlip::ActualAmount), QStringLiteral("0"));
}

// The amount may be typed with a thousands separator. Its distance from the sale amount becomes
// the markdown, 59,000 - 55,000 = 4,000, and the total follows the actual amount.
TEST(SaleSlipCommands, ActualAmountSetsTheMarkdown)
{
    SaleSlip s = slipWith({"59000"});
    s.setActualAmount(QStringLiteral("55,000"));
    EXPECT_EQ(s.cell(1, SaleSlip::ActualAmount), QStringLiteral("55,000"));
    EXPECT_EQ(s.cell(1, SaleSlip::Markdown), QStringLiteral("4,000"));
    EXPECT_EQ(s.amountTotal(), 55000);
}

// Three lines fill rows 1 to 3, so the entry row is row 4 and the count is 5. Deleting row 1 moves
// the rest up, and the numbers, including that of the entry row, must close up again.
TEST(SaleSlipCommands, DeletingRenumbersAndKeepsOneEntryRow)
{
    SaleSlip s = slipWith({"100", "200", "300"});
    EXPECT_EQ(s.rowCount(), 5);
    EXPECT_EQ(s.cell(4, SaleSlip::No), QStringLiteral("4"));
    s.setCurrent(1, 1);
    s.deleteLine();
    EXPECT_EQ(s.rowCount(), 4);
    EXPECT_EQ(s.cell(1, SaleSlip::ConsumerPrice), QStringLiteral("200"));
    EXPECT_EQ(s.cell(1, SaleSlip::No), QStringLiteral("1"));
    EXPECT_EQ(s.cell(2, SaleSlip::No), QStringLiteral("2"));
    EXPECT_EQ(s.cell(3, SaleSlip::No), QStringLiteral("3"));
    EXPECT_TRUE(s.cell(3, SaleSlip::Style).isEmpty());

    // With the entry row current, the last line goes and its row becomes the entry row.
    s.setCurrent(3, 1);
    s.deleteLine();
    EXPECT_EQ(s.rowCount(), 3);
    EXPECT_EQ(s.cell(2, SaleSlip::No), QStringLiteral("2"));
    EXPECT_TRUE(s.cell(2, SaleSlip::Style).isEmpty());
    EXPECT_EQ(s.cell(1, SaleSlip::ConsumerPrice), QStringLiteral("200"));
}

// Row 1 is a price cut, row 2 a normal line. The single-line check looks only at its target, while
// the bulk check covers the slip, so one price cut is enough to refuse it.
TEST(SaleSlipCommands, DiscountOnlyForNormalAndDiscountCategories)
{
    SaleSlip s;
    ASSERT_TRUE(s.addLine(QStringLiteral("100"), QStringLiteral("03"), QStringLiteral("M"),
                          {price("2", "100", "80", "20")}));
    ASSERT_TRUE(s.addLine(QStringLiteral("100"), QStringLiteral("03"), QStringLiteral("M"),
                          {price("0", "100", "100", "0")}));
    s.setCurrent(1, 1);
    EXPECT_FALSE(s.lineDiscountAllowed());
    s.setCurrent(2, 1);
    EXPECT_TRUE(s.lineDiscountAllowed());
    s.setCurrent(3, 1); // the entry row: the row above is checked
    EXPECT_TRUE(s.lineDiscountAllowed());
    EXPECT_FALSE(s.bulkDiscountAllowed());
}

// The new rate replaces the old one and starts again from the consumer price. The second line
// becomes 20000 × 0.9 = 18,000; taking 10 % off its 14,000 would give 12,600.
TEST(SaleSlipCommands, BulkDiscountSetsEveryLine)
{
    SaleSlip s;
    ASSERT_TRUE(s.addLine(QStringLiteral("100"), QStringLiteral("03"), QStringLiteral("M"),
                          {price("0", "10000", "10000", "0")}));
    ASSERT_TRUE(s.addLine(QStringLiteral("100"), QStringLiteral("03"), QStringLiteral("M"),
                          {price("1", "20000", "14000", "30"), price("0", "20000", "20000", "0")}));
    ASSERT_TRUE(s.bulkDiscountAllowed());
    s.setBulkDiscount(QStringLiteral("10"));
    for (int row : {1, 2}) {
        EXPECT_EQ(s.cell(row, SaleSlip::Dc), QStringLiteral("10"));
        EXPECT_EQ(s.cell(row, SaleSlip::Category), QStringLiteral("1:할인"));
        EXPECT_EQ(s.cell(row, SaleSlip::Markdown), QStringLiteral("0"));
    }
    EXPECT_EQ(s.cell(1, SaleSlip::ActualAmount), QStringLiteral("9,000"));
    EXPECT_EQ(s.cell(2, SaleSlip::ActualAmount), QStringLiteral("18,000"));
    EXPECT_EQ(s.currentRow(), 3); // the current cell does not move
}

// Without a line there is nothing above the entry row to fall back on. The commands must then
// neither write into the entry row nor remove it.
TEST(SaleSlipCommands, NothingHappensOnAnEmptySlip)
{
    SaleSlip s;
    EXPECT_FALSE(s.hasLine());
    EXPECT_FALSE(s.isUnsaved());
    s.toggleRefund();
    s.setQuantity(QStringLiteral("3"));
    s.deleteLine();
    s.setBulkDiscount(QStringLiteral("10"));
    EXPECT_EQ(s.rowCount(), 2);
    EXPECT_EQ(s.cell(1, SaleSlip::No), QStringLiteral("1"));
    for (int col = 1; col < SaleSlip::ColumnCount; ++col)
        EXPECT_TRUE(s.cell(1, col).isEmpty());
}

// The first command starts on the entry row and makes row 2 current, so the tailoring data lands
// on the same line. Afterwards the current column is the sale type, not one of the tailoring
// columns.
TEST(SaleSlipCommands, TypeCategoryAndTailoringGoToTheTargetLine)
{
    SaleSlip s = slipWith({"100", "200"});
    s.setSaleType(QStringLiteral("1:마춤/예약"));
    EXPECT_EQ(s.cell(2, SaleSlip::SaleType), QStringLiteral("1:마춤/예약"));
    EXPECT_EQ(s.currentRow(), 2);
    s.setTailoring(QStringLiteral("A95"), QStringLiteral("1"), QStringLiteral("20261220"));
    EXPECT_EQ(s.cell(2, SaleSlip::TailorSize), QStringLiteral("A95"));
    EXPECT_EQ(s.cell(2, SaleSlip::DeliveryType), QStringLiteral("1"));
    EXPECT_EQ(s.cell(2, SaleSlip::DeliveryDate), QStringLiteral("20261220"));
    EXPECT_EQ(s.currentCol(), SaleSlip::SaleType);
    s.setCurrent(1, 1);
    s.setCategory(QStringLiteral("4:기타"));
    EXPECT_EQ(s.cell(1, SaleSlip::Category), QStringLiteral("4:기타"));
    EXPECT_EQ(s.cell(1, SaleSlip::ActualAmount), QStringLiteral("100")); // prices are not recalculated
}

} // namespace
