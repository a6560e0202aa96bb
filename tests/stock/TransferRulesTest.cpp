/*
 * Checks the transfer rules on plain values, with no screen open. A table of cases prices one line
 * for the sending and the receiving store and compares both results as text. The other tests build
 * grid lines, reduce them to the storable ones and number those in place, using grid positions
 * taken from the same list. A lambda supplies each receiver's next number and records which
 * receivers were asked for.
 */
#include "stock/TransferSlip.h"

#include <gtest/gtest.h>

using namespace pos::db;
using namespace pos::stock;

namespace {

// Both sides of a line, each figured with its own store's price, rate,
// rounding kind and VAT kind.
struct FigureCase
{
    // Becomes part of the test's name, so each case needs its own name of letters, digits or
    // underscores.
    const char* name;
    const char* sendPrice;
    const char* sendRate;
    const char* sendVat;
    const char* sendRounding;
    const char* recvPrice;
    const char* recvRate;
    const char* recvVat;
    const char* recvRounding;
    qint64 quantity;
    const char* expected; // sending unit, amount, VAT | receiving unit, amount, VAT
};

class TransferFigureTable : public ::testing::TestWithParam<FigureCase>
{
};

// Joins the three results in the order the expected texts use, so one comparison covers a whole
// side and a failure shows all its numbers.
QString figures(const SupplyResult& r)
{
    return r.unitSupplyPrice.toPlainString() + QLatin1Char(' ') + r.supplyAmount.toPlainString() +
           QLatin1Char(' ') + r.vat.toPlainString();
}

TEST_P(TransferFigureTable, EachSideUsesItsOwnStore)
{
    const FigureCase& c = GetParam();
    TransferLine l;
    l.sendPrice = c.sendPrice;
    l.sendRate = c.sendRate;
    l.sendVatKind = c.sendVat;
    l.sendRounding = c.sendRounding;
    l.recvPrice = c.recvPrice;
    l.recvRate = c.recvRate;
    l.recvVatKind = c.recvVat;
    l.recvRounding = c.recvRounding;
    const TransferFigures f = ComputeTransferFigures(l, c.quantity);
    EXPECT_EQ(figures(f.sending) + QStringLiteral(" | ") + figures(f.receiving),
              QString::fromUtf8(c.expected));
}

// Amounts are rounded from the whole quantity, not built from the rounded unit price: in the first
// case 2 x 6364 would give 12728, but 14000 / 1.1 gives 12727. VAT is what remains, 14000 - 12727
// = 1273, so amount and VAT add up to the discounted total under either rounding: 21797 + 2179 and
// 21796 + 2180 both make 23976.
INSTANTIATE_TEST_SUITE_P(
    Stores, TransferFigureTable,
    ::testing::Values(
        // 10000 x 0.7 / 1.1 = 6363.64 -> 6364; 20000 x 0.7 = 14000, / 1.1 = 12727.27 -> 12727.
        FigureCase{"VatIncludedSenderNoVatReceiver", "10000", "30", "0", "0", "10000", "25", "1", "2", 2,
                   "6364 12727 1273 | 7500 15000 0"},
        // Rounding up ('1') and truncation ('2') on the same amounts: 3 x 9990 x 0.8 = 23976.
        FigureCase{"RoundUpAgainstTruncation", "9990", "20", "0", "1", "9990", "20", "0", "2", 3,
                   "7266 21797 2179 | 7265 21796 2180"},
        // A receiver with its own, lower price.
        FigureCase{"DifferentPrices", "39000", "30", "1", "0", "29000", "0", "0", "0", 1,
                   "27300 27300 0 | 26364 26364 2636"},
        // A VAT kind without a rule of its own is figured without VAT.
        FigureCase{"UnknownVatKindHasNoVat", "10000", "30", "9", "0", "10000", "30", "", "0", 1,
                   "7000 7000 0 | 7000 7000 0"},
        // A store without a rounding kind keeps the decimals.
        FigureCase{"NoRoundingKindKeepsDecimals", "10000", "30", "0", "", "10000", "30", "0", "0", 1,
                   "6363.6364 6363.6364 636.3636 | 6364 6364 636"}),
    [](const ::testing::TestParamInfo<FigureCase>& info) { return std::string(info.param.name); });

// The default price carries a thousands separator, so the rules have to read numbers the way the
// grid shows them.
TransferLine transferLine(const QString& style, const QString& qty, const QString& receiver,
                          const QString& price = "10,000")
{
    TransferLine l;
    l.style = style;
    l.quantity = qty;
    l.receiver = receiver;
    l.price = price;
    return l;
}

TEST(TransferLines, TotalsAndStorableLines)
{
    // Only the first and third lines can be stored. The others fail by a zero quantity, an empty
    // style, a quantity that is no number, and no content at all.
    QList<TransferLine> lines = {transferLine("MJ241001", "2", "A1002"),
                                 transferLine("MJ241002", "0", "A1002"),
                                 transferLine("MJ241003", "1,000", "A1002", "1,500"),
                                 transferLine("", "5", "A1002"),
                                 transferLine("MJ241004", "x", "A1002"),
                                 TransferLine()};
    // 2 + 1,000 pieces, and 2 x 10,000 + 1,000 x 1,500 = 1,520,000. The 5 pieces without a style
    // are left out.
    const TransferTotals t = TransferTotal(lines);
    EXPECT_EQ(t.quantity.format("#,##0"), QStringLiteral("1,002"));
    EXPECT_EQ(t.amount.format("#,##0"), QStringLiteral("1,520,000"));

    const QList<StoredTransferLine> stored = StorableTransferLines(lines);
    ASSERT_EQ(stored.size(), 2);
    EXPECT_EQ(stored[0].quantity, 2);
    EXPECT_EQ(stored[1].quantity, 1000);
    // Positions count from 1 and refer to the full list, so the second stored line keeps position
    // 3.
    EXPECT_EQ(StorablePositions(lines), (QList<int>{1, 3}));

    lines[0].receiptFlag = "0";
    lines[2].receiptFlag = "1";
    lines[4].receiptFlag = "?";
    // A flag that is not a number adds nothing, so "0", "1" and "?" sum to 1.
    EXPECT_EQ(ReceiptSum(lines), 1);
}

QStringList numbers(const QList<StoredTransferLine>& stored)
{
    QStringList out;
    for (const StoredTransferLine& s : stored)
        out << s.line.style + QLatin1Char(' ') + s.sendNo + QLatin1Char('-') + s.sendSeq + QLatin1Char(' ') +
                   s.line.receiver + QLatin1Char(' ') + s.recvNo + QLatin1Char('-') + s.recvSeq;
    return out;
}

TEST(TransferNumbering, NewSlipNumbersEachReceiverOnItsOwn)
{
    const QList<TransferLine> lines = {transferLine("S1", "1", "A1002"), transferLine("S2", "0", "A1002"),
                                       transferLine("S3", "1", "A1003"), transferLine("S4", "2", "A1002")};
    QList<StoredTransferLine> stored = StorableTransferLines(lines);
    QStringList asked;
    ASSERT_TRUE(NumberTransferLines(stored, StorablePositions(lines), {true, "0007"},
                                    [&asked](const QString& receiver, QString* next) {
                                        asked << receiver;
                                        *next = receiver == "A1002" ? "0004" : "0001";
                                        return true;
                                    }));
    // A1002 has two lines to store but is asked for once; its second line goes on from 0004-0001
    // to 0004-0002.
    EXPECT_EQ(asked, (QStringList{"A1002", "A1003"}));
    // Sending line numbers are the grid positions (the skipped line leaves a gap).
    EXPECT_EQ(numbers(stored), (QStringList{"S1 0007-0001 A1002 0004-0001", "S3 0007-0003 A1003 0001-0001",
                                            "S4 0007-0004 A1002 0004-0002"}));
}

TEST(TransferNumbering, LoadedSlipKeepsStoredNumbersAndContinuesThem)
{
    auto storedLine = [](const QString& style, const QString& receiver, const QString& seq,
                         const QString& recvNo, const QString& recvSeq) {
        TransferLine l = transferLine(style, "1", receiver);
        l.sendNo = "0003";
        l.sendSeq = seq;
        l.recvNo = recvNo;
        l.recvSeq = recvSeq;
        return l;
    };
    // Line 0001 was deleted from the grid; two lines were added, one for a
    // receiver already on the slip and one for a new receiver.
    const QList<TransferLine> lines = {storedLine("S2", "A1002", "0002", "0005", "0002"),
                                       storedLine("S3", "A1002", "0003", "0005", "0003"),
                                       transferLine("S4", "1", "A1002"), transferLine("S5", "1", "A1004")};
    QList<StoredTransferLine> stored = StorableTransferLines(lines);
    QStringList asked;
    // False marks a slip that is already stored. Grid positions would not do as line numbers here:
    // S4 stands third, but 0003 belongs to S3, so it gets 0004, one past the highest on the slip.
    ASSERT_TRUE(NumberTransferLines(stored, StorablePositions(lines), {false, "0003"},
                                    [&asked](const QString& receiver, QString* next) {
                                        asked << receiver;
                                        *next = "0002";
                                        return true;
                                    }));
    EXPECT_EQ(asked, QStringList{"A1004"});
    EXPECT_EQ(numbers(stored), (QStringList{"S2 0003-0002 A1002 0005-0002", "S3 0003-0003 A1002 0005-0003",
                                            "S4 0003-0004 A1002 0005-0004", "S5 0003-0005 A1004 0002-0001"}));
}

} // namespace
