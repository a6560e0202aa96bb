/*
 * Checks the look-ups behind the stock screens against a real database: which price row is chosen
 * for a day, what a product row carries, and which styles, colours and sizes are offered for typed
 * text. The tests store rows through the fixture's helpers, call the look-up functions directly
 * without a screen, and compare the rows or candidate sets that come back. Two tables of cases
 * cover the choice of price and the characters that SQL patterns treat specially. Finding nothing
 * is an ordinary result here, told apart from a failed query by the return value and the error
 * text.
 */
#include "ScreenTest.h"

#include "stock/ProductLookup.h"

#include <vector>

using namespace pos::db;
using namespace pos::app;
using namespace pos::stock;

namespace {

struct PriceCase
{
    // Becomes the last part of the test's name, so it must be unique in the table and hold only
    // letters, digits or underscores.
    const char* name;
    std::vector<std::vector<const char*>> rows; // kind, from, to
    const char* expectedKind;                   // "" when no row is valid
};

class PriceChoice : public ScreenTest, public ::testing::WithParamInterface<PriceCase>
{
};

TEST_P(PriceChoice, HighestValidCategoryExceptDiscount)
{
    // Gives each row a current price of its own, 100001, 100002 and so on, while the first price
    // stays the same.
    int n = 0;
    for (const auto& r : GetParam().rows)
        addPrice("A1001", "MJ241001", "10", r[0], r[1], r[2], "389000", QString::number(100000 + ++n));
    // Another store's and another colour's rows never count.
    addPrice("A1002", "MJ241001", "10", "4", "20260101", "20261231", "1", "1");
    // Kind "4" is valid through all of 2026 and outranks the others in the table, so a look-up
    // that ignored the colour would return it and fail the cases that expect something else. The
    // price of 1 makes such a row easy to recognise.
    addPrice("A1001", "MJ241001", "20", "4", "20260101", "20261231", "1", "1");
    QString error;
    const std::optional<PriceRow> p =
        LookupPriceRow(session(), "A1001", "MJ241001", "10", "20261215", &error);
    // Holds for the cases without a valid row too: finding no price leaves the error text empty.
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    const QString expected = QString::fromUtf8(GetParam().expectedKind);
    if (expected.isEmpty()) {
        EXPECT_FALSE(p.has_value());
        return;
    }
    ASSERT_TRUE(p.has_value());
    EXPECT_EQ(p->saleKind, expected);
    EXPECT_EQ(p->saleKindLabel, SaleKindLabel(expected));
}

// The look-up day is 15 December 2026 in every case. Kind "1" is passed over even though it is
// higher than "0", and alone it gives no price at all. The dates are set to the day: a row from
// the 15th to the 15th counts, one that ends on the 14th or starts on the 16th does not. In
// ExpiredAndFutureRowsIgnored both higher kinds drop out that way and "0" remains.
INSTANTIATE_TEST_SUITE_P(
    Rows, PriceChoice,
    ::testing::Values(
        PriceCase{"NormalAndUniform", {{"0", "20260101", "20261231"}, {"3", "20261201", "20261231"}}, "3"},
        PriceCase{"DiscountNeverUsed", {{"0", "20260101", "20261231"}, {"1", "20261201", "20261231"}}, "0"},
        PriceCase{"OnlyDiscount", {{"1", "20261201", "20261231"}}, ""},
        PriceCase{
            "OtherBeatsPriceCut",
            {{"2", "20260101", "20261231"}, {"4", "20261215", "20261215"}, {"0", "20260101", "20261231"}},
            "4"},
        PriceCase{"BothEndsInclusive", {{"2", "20261215", "20261215"}, {"0", "20260101", "20261231"}}, "2"},
        PriceCase{
            "ExpiredAndFutureRowsIgnored",
            {{"3", "20261101", "20261214"}, {"4", "20261216", "20261231"}, {"0", "20260101", "20261231"}},
            "0"},
        PriceCase{"NoneValid", {{"0", "20270101", "20271231"}}, ""}),
    [](const ::testing::TestParamInfo<PriceCase>& info) { return std::string(info.param.name); });

class StockLookupDb : public ScreenTest
{
};

TEST_F(StockLookupDb, PriceRowCarriesItsFiguresAndTheStatementTextCanBeKept)
{
    // After the two prices come the discount rate 5, the store rate 30 and the middle rate 3, then
    // the style and colour the product is booked under. The figures differ from one another, so
    // two swapped columns would show.
    addPrice("A1001", "MT241401", "50", "3", "20260101", "20261231", "39000", "29000", "5", "30", "3",
             "MT240000", "00");
    // TraceTarget takes the address of this object, so it has to live until the look-up has
    // returned.
    const StatementTrace trace(traceFolder());
    // The error pointer may be null. The file is named with a drive path but is read back below as
    // sql.sql through traceFile.
    const std::optional<PriceRow> p =
        LookupPriceRow(session(), "A1001", "MT241401", "50", "20261215", nullptr,
                       TraceTarget{&trace, QStringLiteral("c:\\sql.sql")});
    ASSERT_TRUE(p.has_value());
    EXPECT_EQ(p->firstPrice, Fixed4::fromInt(39000));
    EXPECT_EQ(p->currentPrice, Fixed4::fromInt(29000));
    EXPECT_EQ(p->discountRate, Fixed4::fromInt(5));
    EXPECT_EQ(p->storeRate, Fixed4::fromInt(30));
    EXPECT_EQ(p->middleRate, Fixed4::fromInt(3));
    EXPECT_EQ(p->uniformStyle, QStringLiteral("MT240000"));
    EXPECT_EQ(p->uniformColour, QStringLiteral("00"));
    const QString text = traceFile(QStringLiteral("sql.sql"));
    // The kept text has the placeholder and not the style, which shows that the style is bound as
    // a value and is not written into the statement.
    EXPECT_TRUE(text.contains(QStringLiteral(":p_Style"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("MT241401")));
}

TEST_F(StockLookupDb, ProductByCodeReadsTheScreensColumnsAndAnExactSize)
{
    addProduct("MJ241001", "10", "100", "03", "M", "TP");
    addProduct("MJ241001", "10", "105", "04", "M", "TP");
    const std::optional<ProductRow> r =
        LookupProductByCode(session(), StockScreen::Returns, "MJ241001", "10", "100");
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->style, QStringLiteral("MJ241001"));
    EXPECT_EQ(r->size, QStringLiteral("100"));
    EXPECT_EQ(r->sizePosition, QStringLiteral("03"));
    EXPECT_EQ(r->sizeGroup, QStringLiteral("TP"));
    // The product was stored with brand "M", but the returns look-up does not read that column.
    // The transfer look-up below does, so an empty brand here does not mean the product has none.
    EXPECT_TRUE(r->brand.isEmpty());

    const std::optional<ProductRow> t =
        LookupProductByCode(session(), StockScreen::TransferOut, "MJ241001", "10", "105");
    ASSERT_TRUE(t.has_value());
    EXPECT_EQ(t->brand, QStringLiteral("M"));
    EXPECT_EQ(t->sizePosition, QStringLiteral("04"));

    const std::optional<ProductRow> s =
        LookupProductByCode(session(), StockScreen::StockTaking, "MJ241001", "10", "100");
    ASSERT_TRUE(s.has_value());
    // This price is not passed above; it comes from addProduct. Of the three screens here, the
    // stock-taking one is asked for it.
    EXPECT_EQ(s->stylePrice, Fixed4::fromInt(100000));

    // No wildcard is added: a shorter size does not match, nor a missing colour.
    EXPECT_FALSE(LookupProductByCode(session(), StockScreen::Returns, "MJ241001", "10", "10").has_value());
    EXPECT_FALSE(LookupProductByCode(session(), StockScreen::Returns, "MJ241001", "20", "100").has_value());
    // An empty size finds nothing, where a prefix search would have taken any size.
    EXPECT_FALSE(LookupProductByCode(session(), StockScreen::Returns, "MJ241001", "10", "").has_value());
}

TEST_F(StockLookupDb, CandidatesByTypedPrefix)
{
    // MJ241001 has three rows in two colours and two sizes, so a candidate list that forgot to
    // drop repeated values would be too long.
    addProduct("MJ241001", "10", "100", "03");
    addProduct("MJ241001", "10", "105", "04");
    addProduct("MJ241001", "11", "100", "03");
    addProduct("MJ241002", "10", "100", "03");
    addProduct("MS241101", "50", "100", "03");
    QString error;
    // One set serves all the queries below. A query replaces what the one before it left, as the
    // sizes going from 2 to 1 show.
    CandidateSet c;

    ASSERT_TRUE(QueryStyleCandidates(session(), ChainOptionsFor(StockScreen::Returns), "MJ", &c, &error));
    // The columns depend on the screen: returns also shows the size group, transfer just the
    // style. The pick list takes its width from this.
    EXPECT_EQ(c.columns, (QStringList{"품번", "사이즈구분"}));
    ASSERT_EQ(c.size(), 2);
    EXPECT_EQ(c.value(0), QStringLiteral("MJ241001"));
    ASSERT_TRUE(QueryStyleCandidates(session(), ChainOptionsFor(StockScreen::TransferOut), "MS", &c, &error));
    EXPECT_EQ(c.columns, QStringList{"품번"});
    ASSERT_EQ(c.size(), 1);

    // "1" matches the colours 10 and 11 of the first style, only 10 of the second.
    ASSERT_TRUE(QueryColourCandidates(session(), "MJ241001", "1", &c, &error));
    EXPECT_EQ(c.size(), 2);
    ASSERT_TRUE(QueryColourCandidates(session(), "MJ241002", "1", &c, &error));
    ASSERT_EQ(c.size(), 1);
    EXPECT_EQ(c.value(0), QStringLiteral("10"));
    // No match is still a successful query: it returns true and leaves the set empty.
    ASSERT_TRUE(QueryColourCandidates(session(), "MJ241002", "2", &c, &error));
    EXPECT_EQ(c.size(), 0);

    ASSERT_TRUE(QuerySizeCandidates(session(), ChainOptionsFor(StockScreen::Returns), "MJ241001", "10", "1",
                                    &c, &error));
    EXPECT_EQ(c.columns, (QStringList{"사이즈위치", "사이즈", "사이즈구분"}));
    ASSERT_EQ(c.size(), 2);
    // value() with a row alone gives the size, although the size position is the first column.
    // Other columns are read by name, as in the next line.
    EXPECT_EQ(c.value(1), QStringLiteral("105"));
    EXPECT_EQ(c.value(1, QStringLiteral("사이즈위치")), QStringLiteral("04"));
    // Stock-taking trims the typed pieces first; the others take them as they stand.
    ASSERT_TRUE(QuerySizeCandidates(session(), ChainOptionsFor(StockScreen::StockTaking), "MJ241001 ", "10 ",
                                    "105 ", &c, &error));
    EXPECT_EQ(c.size(), 1);
    EXPECT_EQ(c.columns, (QStringList{"사이즈위치", "사이즈"}));
    // Only the style has a trailing blank here, and that is enough to find nothing, because this
    // screen compares it untrimmed.
    ASSERT_TRUE(QuerySizeCandidates(session(), ChainOptionsFor(StockScreen::TransferOut), "MJ241001 ", "10",
                                    "105", &c, &error));
    EXPECT_EQ(c.size(), 0);
}

// '%' and '_' typed by the clerk match only themselves, in the candidates of
// every column and in the product look-up of a scanned code.
enum class Lookup
{
    Style,
    Colour,
    Size,
    Product
};

// One search text and what it may find. For Product the expected value is colour and size with a
// blank between; for the others it is the candidate's own value.
struct TypedCase
{
    const char* name;
    Lookup lookup;
    const char* typed;
    const char* found; // the values found, joined with '|'
};

// GoogleTest finds this by its argument type, so it must stay in the same namespace as TypedCase.
// Without it a failure would print the bytes of the struct.
void PrintTo(const TypedCase& c, std::ostream* os)
{
    *os << c.name;
}

class TypedWildcards : public StockLookupDb, public ::testing::WithParamInterface<TypedCase>
{
};

TEST_P(TypedWildcards, MatchOnlyThemselves)
{
    const TypedCase& c = GetParam();
    // The rows are near misses of one another. If '_' stood for any character, "MJ_" would find
    // all four styles beginning with MJ instead of just MJ_24100.
    addProduct("MJ241001", "10", "100", "03");
    addProduct("MJ241001", "10", "105", "04");
    addProduct("MJ241001", "11", "100", "03");
    addProduct("MJ241001", "1_", "1_0", "05");
    addProduct("MJ241002", "10", "100", "03");
    addProduct("MJ_24100", "10", "100", "03");
    addProduct("MJ!24100", "10", "100", "03");
    const QString typed = QString::fromUtf8(c.typed);
    QString error;
    CandidateSet candidates;
    QStringList found;
    switch (c.lookup) {
    case Lookup::Style:
        // The transfer options are used because that screen's style list has a single column.
        ASSERT_TRUE(QueryStyleCandidates(session(), ChainOptionsFor(StockScreen::TransferOut), typed,
                                         &candidates, &error))
            << error.toStdString();
        break;
    case Lookup::Colour:
        ASSERT_TRUE(QueryColourCandidates(session(), "MJ241001", typed, &candidates, &error))
            << error.toStdString();
        break;
    case Lookup::Size:
        ASSERT_TRUE(QuerySizeCandidates(session(), ChainOptionsFor(StockScreen::StockTaking), "MJ241001",
                                        "10", typed, &candidates, &error))
            << error.toStdString();
        break;
    case Lookup::Product:
        // The product look-up needs an exact colour, so both colours that could hold a matching
        // size are tried. This branch fills `found` itself; `candidates` stays empty and the loop
        // after the switch adds nothing.
        for (const char* colour : {"10", "1_"})
            if (const auto row = LookupProductByCode(session(), StockScreen::Returns, "MJ241001",
                                                     QString::fromLatin1(colour), typed, &error))
                found << row->colour + QLatin1Char(' ') + row->size;
        EXPECT_TRUE(error.isEmpty()) << error.toStdString();
        break;
    }
    for (int i = 0; i < candidates.size(); ++i)
        found << candidates.value(i);
    found.sort(); // the order is the database's collation, not what is tested here
    EXPECT_EQ(found.join(QLatin1Char('|')).toStdString(), c.found)
        << "on " << database().backendName().toStdString();
}

// Each special character is tried where a pattern would go wrong. "1%5" would find 105 and
// "MJ24100_" would find MJ241001 and MJ241002, so both expect nothing. "1_0" would also match size
// 100 in colour 10, yet only the product in colour "1_" may come back. The PrefixStillWorks cases
// guard the other side: the prefix search must survive the special handling.
INSTANTIATE_TEST_SUITE_P(
    Typed, TypedWildcards,
    ::testing::Values(TypedCase{"StylePercent", Lookup::Style, "%", ""},
                      TypedCase{"StylePercentInside", Lookup::Style, "MJ%1001", ""},
                      TypedCase{"StyleUnderscore", Lookup::Style, "MJ_", "MJ_24100"},
                      TypedCase{"StyleUnderscoreAtTheEnd", Lookup::Style, "MJ24100_", ""},
                      TypedCase{"StyleEscapeCharacter", Lookup::Style, "MJ!", "MJ!24100"},
                      TypedCase{"StylePrefixStillWorks", Lookup::Style, "MJ24", "MJ241001|MJ241002"},
                      TypedCase{"ColourUnderscore", Lookup::Colour, "_", ""},
                      TypedCase{"ColourOneThenUnderscore", Lookup::Colour, "1_", "1_"},
                      TypedCase{"ColourPrefixStillWorks", Lookup::Colour, "1", "10|11|1_"},
                      TypedCase{"SizePercent", Lookup::Size, "%", ""},
                      TypedCase{"SizePercentInside", Lookup::Size, "1%5", ""},
                      TypedCase{"SizePrefixStillWorks", Lookup::Size, "10", "100|105"},
                      TypedCase{"ProductSizeUnderscore", Lookup::Product, "10_", ""},
                      TypedCase{"ProductSizePercent", Lookup::Product, "%", ""},
                      TypedCase{"ProductSizeWithAnUnderscoreOfItsOwn", Lookup::Product, "1_0", "1_ 1_0"}),
    [](const ::testing::TestParamInfo<TypedCase>& info) { return std::string(info.param.name); });

} // namespace
