/*
 * Pins down the fixed-point number with four decimals and the won amounts computed from it. A
 * value is held as an integer scaled by 10000, so 1234.5678 has the raw value 12345678, and
 * results are compared exactly instead of within a tolerance. The tables write numbers as text and
 * fx() converts them, so the calculation tests also depend on parsing. Parsing, formatting and
 * arithmetic come first, followed by rounding by kind and then the supply and sale line figures,
 * which take such a kind as input.
 */
#include "db/Fixed4.h"
#include "db/AmountRules.h"

#include <gtest/gtest.h>
#include <ostream>

using namespace pos::db;

namespace {

// Turns a table's text into a number. Text that does not parse marks the running test as failed,
// but the function still returns, because the fatal ASSERT macros cannot be used in a function
// with a return value.
Fixed4 fx(const char* text)
{
    Fixed4 f;
    EXPECT_TRUE(Fixed4::parse(QString::fromUtf8(text), &f)) << text;
    return f;
}

struct ParseCase
{
    const char* text;
    bool ok;
    std::int64_t raw;
};

// Names the case in the test list and in failures.
void PrintTo(const ParseCase& c, std::ostream* os)
{
    *os << "\"" << c.text << "\"";
}

class Fixed4Parse : public ::testing::TestWithParam<ParseCase>
{
};

TEST_P(Fixed4Parse, ReadsTextExactly)
{
    const ParseCase c = GetParam();
    // A start value that no row expects, so a refused text can be shown to leave the target
    // untouched.
    Fixed4 f = Fixed4::fromRaw(-77);
    EXPECT_EQ(Fixed4::parse(QString::fromUtf8(c.text), &f), c.ok) << c.text;
    EXPECT_EQ(f.raw(), c.ok ? c.raw : -77) << c.text;
}

// Digits beyond the fourth decimal are rounded half away from zero: 0.00005 becomes raw 1,
// -0.00005 becomes -1 and 0.00004 becomes 0. Surrounding blanks, a leading plus, a missing whole
// part and an exponent are accepted, while grouping commas, trailing letters and a second point
// are refused.
INSTANTIATE_TEST_SUITE_P(Texts, Fixed4Parse,
                         ::testing::Values(ParseCase{"1234.5678", true, 12345678},
                                           ParseCase{"-7272.05", true, -72720500},
                                           ParseCase{" 12 ", true, 120000}, ParseCase{"+3", true, 30000},
                                           ParseCase{".5", true, 5000}, ParseCase{"0.00005", true, 1},
                                           ParseCase{"-0.00005", true, -1}, ParseCase{"0.00004", true, 0},
                                           ParseCase{"1e3", true, 10000000},
                                           ParseCase{"10000.0000", true, 100000000}, ParseCase{"", false, 0},
                                           ParseCase{"-", false, 0}, ParseCase{"1,000", false, 0},
                                           ParseCase{"12a", false, 0}, ParseCase{"1.2.3", false, 0}));

struct FormatCase
{
    const char* value;
    const char* pattern;
    const char* shown;
};

// Names the case in the test list and in failures.
void PrintTo(const FormatCase& c, std::ostream* os)
{
    *os << c.value << " as " << c.pattern;
}

class Fixed4Format : public ::testing::TestWithParam<FormatCase>
{
};

TEST_P(Fixed4Format, ShowsWithPattern)
{
    const FormatCase c = GetParam();
    EXPECT_EQ(fx(c.value).format(QString::fromUtf8(c.pattern)).toStdString(), c.shown);
}

// A pattern without decimals rounds half away from zero, so -0.5 shows as -1 and 999.4999 as 999.
// Zeros in the pattern set a minimum width: 7 with 00 gives 07, but 12345 with 0000 is not cut. An
// empty pattern keeps the decimals and adds no padding zeros, as in 100.25.
INSTANTIATE_TEST_SUITE_P(
    Patterns, Fixed4Format,
    ::testing::Values(FormatCase{"1234567.5", "#,##0", "1,234,568"},
                      FormatCase{"-1234567.5", "#,##0", "-1,234,568"}, FormatCase{"999.4999", "#,##0", "999"},
                      FormatCase{"0.5", "#,##0", "1"}, FormatCase{"-0.5", "#,0", "-1"},
                      FormatCase{"0", "#,0", "0"}, FormatCase{"12.5", "0", "13"}, FormatCase{"7", "00", "07"},
                      FormatCase{"3", "0000", "0003"}, FormatCase{"12345", "0000", "12345"},
                      FormatCase{"100.25", "", "100.25"}, FormatCase{"-0.0001", "", "-0.0001"},
                      FormatCase{"54870", "#,##0", "54,870"}));

TEST(Fixed4Arithmetic, ProductsAndQuotientsRoundToFourPlacesHalfAway)
{
    EXPECT_EQ((fx("7000") / fx("1.1")).raw(), 63636364); // 6363.63636.. -> 6363.6364
    EXPECT_EQ((fx("0.0001") * fx("0.5")).raw(), 1);      // 0.00005 -> 0.0001
    EXPECT_EQ((fx("-0.0001") * fx("0.5")).raw(), -1);    // halves away from zero
    EXPECT_EQ((fx("10000") / fx("3")).raw(), 33333333);  // 3333.3333
    EXPECT_EQ((fx("1") / Fixed4()).raw(), 0);            // no division by zero
    // The raw factors are 9000000000000000 and 100000, whose product of 9e20 exceeds the 64-bit
    // range of about 9.2e18. The result itself fits, so the step before scaling back needs a wider
    // intermediate.
    EXPECT_EQ((fx("900000000000") * fx("10")).toPlainString(), QStringLiteral("9000000000000"));
    // truncated() cuts towards zero, while rounded() on the next line moves a half away from zero.
    EXPECT_EQ(fx("-1234.7").truncated(), -1234);
    EXPECT_EQ(fx("-1234.5").rounded(), -1235);
    // Unlike parse(), fromText() accepts grouping commas, and it answers zero for text that is no
    // number instead of reporting a failure.
    EXPECT_EQ(Fixed4::fromText(QStringLiteral("1,234,567")).raw(), 12345670000);
    EXPECT_TRUE(Fixed4::fromText(QStringLiteral("abc")).isZero());
}

struct RoundCase
{
    const char* x;
    const char* kind;
    const char* expected;
};

// Names the case in the test list and in failures.
void PrintTo(const RoundCase& c, std::ostream* os)
{
    *os << c.x << " kind " << c.kind;
}

class RoundByKindTable : public ::testing::TestWithParam<RoundCase>
{
};

TEST_P(RoundByKindTable, RoundsToWholeWonByKind)
{
    const RoundCase c = GetParam();
    EXPECT_EQ(RoundByKind(fx(c.x), QString::fromLatin1(c.kind)), fx(c.expected))
        << c.x << " kind " << c.kind << " gave "
        << RoundByKind(fx(c.x), QString::fromLatin1(c.kind)).toPlainString().toStdString();
}

// Kind 0 rounds half away from zero and kind 2 cuts towards zero. Kind 1 goes up much earlier:
// 1234.15 becomes 1235 while 1234.05 stays 1234, which puts its threshold between those two
// fractions. An unknown or empty kind returns the value with its decimals, as 1234.5 with kind 9
// shows.
INSTANTIATE_TEST_SUITE_P(
    Kinds, RoundByKindTable,
    ::testing::Values(RoundCase{"1234.5", "0", "1235"}, RoundCase{"1234.15", "0", "1234"},
                      RoundCase{"1234.05", "0", "1234"}, RoundCase{"1234.5", "1", "1235"},
                      RoundCase{"1234.15", "1", "1235"}, RoundCase{"1234.05", "1", "1234"},
                      RoundCase{"1234.5", "2", "1234"}, RoundCase{"1234.15", "2", "1234"},
                      RoundCase{"1234.05", "2", "1234"}, RoundCase{"1234.5", "9", "1234.5"},
                      RoundCase{"1234.15", "", "1234.15"}, RoundCase{"-1234.5", "0", "-1235"},
                      RoundCase{"-1234.7", "2", "-1234"}, RoundCase{"6363.6364", "0", "6364"},
                      RoundCase{"6363.6364", "1", "6364"}, RoundCase{"6363.6364", "2", "6363"},
                      RoundCase{"7272.05", "1", "7272"}, RoundCase{"7272.73", "1", "7273"},
                      RoundCase{"7272.73", "2", "7272"}, RoundCase{"7272.05", "0", "7272"}));

struct SupplyCase
{
    // The unit supply price comes from price, whereas the supply amount and the VAT come from
    // base, so the two are rounded independently.
    const char *price, *rate, *base, *vatKind, *roundKind;
    const char *unit, *amount, *vat;
};

// Names the case in the test list and in failures.
void PrintTo(const SupplyCase& c, std::ostream* os)
{
    *os << "price " << c.price << " rate " << c.rate << " base " << c.base << " VAT kind " << c.vatKind
        << " rounding " << c.roundKind;
}

class SupplyFiguresTable : public ::testing::TestWithParam<SupplyCase>
{
};

TEST_P(SupplyFiguresTable, NetOfCommissionAndVat)
{
    const SupplyCase c = GetParam();
    const SupplyResult r = SupplyFigures(fx(c.price), fx(c.rate), fx(c.base), QString::fromLatin1(c.vatKind),
                                         QString::fromLatin1(c.roundKind));
    EXPECT_EQ(r.unitSupplyPrice, fx(c.unit)) << r.unitSupplyPrice.toPlainString().toStdString();
    EXPECT_EQ(r.supplyAmount, fx(c.amount)) << r.supplyAmount.toPlainString().toStdString();
    EXPECT_EQ(r.vat, fx(c.vat)) << r.vat.toPlainString().toStdString();
}

// First row: a 30 percent rate leaves 7000 of the price, and 7000 / 1.1 = 6363.6364 rounds to
// 6364. The base leaves 14000, 14000 / 1.1 rounds to 12727, and the VAT is the remainder, 1273.
// With VAT kind 1 nothing is divided by 1.1 and the VAT is 0. In the last row 333 * 0.67 = 223.11,
// less 202 gives 21.11.
INSTANTIATE_TEST_SUITE_P(
    Examples, SupplyFiguresTable,
    ::testing::Values(SupplyCase{"10000", "30", "20000", "0", "0", "6364", "12727", "1273"},
                      SupplyCase{"10000", "20", "10000", "1", "0", "8000", "8000", "0"},
                      SupplyCase{"11000", "0", "11000", "0", "0", "10000", "10000", "1000"},
                      SupplyCase{"10000", "20", "10000", "0", "0", "7273", "7273", "727"},
                      // base * n carries decimals: the VAT keeps them, supply + VAT = base * n
                      SupplyCase{"333", "33", "333", "0", "2", "202", "202", "21.11"}));

struct SaleLineCase
{
    const char *amount, *qty, *rs, *rm, *vatKind, *roundKind;
    const char *u, *d, *c, *v, *m;
};

// Names the case in the test list and in failures.
void PrintTo(const SaleLineCase& c, std::ostream* os)
{
    *os << "amount " << c.amount << " x " << c.qty << " rates " << c.rs << "/" << c.rm << " VAT kind "
        << c.vatKind << " rounding " << c.roundKind;
}

class SaleLineFiguresTable : public ::testing::TestWithParam<SaleLineCase>
{
};

TEST_P(SaleLineFiguresTable, PostedLineValues)
{
    const SaleLineCase t = GetParam();
    const SaleLineFigures f =
        ComputeSaleLineFigures(fx(t.amount), fx(t.qty), fx(t.rs), fx(t.rm), QString::fromLatin1(t.vatKind),
                               QString::fromLatin1(t.roundKind));
    // These checks are not fatal, so one run reports every figure that is off; the letter in each
    // message is the matching column of the case table.
    EXPECT_EQ(f.unitActualPrice, fx(t.u)) << "U " << f.unitActualPrice.toPlainString().toStdString();
    EXPECT_EQ(f.unitSupplyPrice, fx(t.d)) << "D " << f.unitSupplyPrice.toPlainString().toStdString();
    EXPECT_EQ(f.supplyAmount, fx(t.c)) << "C " << f.supplyAmount.toPlainString().toStdString();
    EXPECT_EQ(f.vat, fx(t.v)) << "V " << f.vat.toPlainString().toStdString();
    EXPECT_EQ(f.middleAmount, fx(t.m)) << "M " << f.middleAmount.toPlainString().toStdString();
}

// In the third row 10000 / 3 = 3333.33 becomes 3334, the next whole won, although kind 0 would
// give 3333. The supply amount is taken from the whole line, 10000 * 0.8 = 8000, not from 3 * 2667
// = 8001. The middle amount is a percentage of the line amount and is not rounded to won: 10001 *
// 2.5 percent = 250.025.
INSTANTIATE_TEST_SUITE_P(
    Examples, SaleLineFiguresTable,
    ::testing::Values(SaleLineCase{"10000", "1", "20", "3", "0", "0", "10000", "7273", "7273", "727", "300"},
                      SaleLineCase{"10000", "1", "20", "3", "1", "0", "10000", "8000", "8000", "0", "300"},
                      SaleLineCase{"10000", "3", "20", "3", "1", "0", "3334", "2667", "8000", "0", "300"},
                      // a fraction of base * n is brought to whole won in the VAT
                      SaleLineCase{"333", "1", "33", "0", "0", "2", "333", "202", "202", "21", "0"},
                      // a fractional middle rate is applied as it is; M keeps its decimals
                      SaleLineCase{"10001", "1", "20", "2.5", "1", "0", "10001", "8001", "8001", "0",
                                   "250.025"},
                      // quantity 0 divides nothing
                      SaleLineCase{"0", "0", "20", "3", "0", "0", "0", "0", "0", "0", "0"}));

} // namespace
