/*
 * Checks the arrival inquiry against shipment rows written straight into the database. The slip
 * list adds up the lines of each slip from a chosen day to the end of that month, and the line
 * query returns the lines of one slip, which are then summed. Both must leave out the same rows,
 * or the totals of a slip would differ between list and detail. Each test inserts its rows first
 * and then reads them back through the session of the fixture.
 */
#include "ScreenTest.h"

#include "stock/ArrivalInquiry.h"

using namespace pos::db;
using namespace pos::app;
using namespace pos::stock;

namespace {

class ArrivalDb : public ScreenTest
{
protected:
    // One shipment line; the parts a test leaves alone are those of a good row.
    void ship(const QString& date, const QString& no, const QString& line, const QString& qty,
              const QString& supply, const QString& store = QStringLiteral("A1001"),
              const QString& work = QStringLiteral("0"), const QString& repurchase = QStringLiteral("0"),
              const QString& style = QStringLiteral("MJ241001"), const QString& colour = QStringLiteral("10"),
              const QString& sizePos = QStringLiteral("03"), const QString& rate = QStringLiteral("28"))
    {
        // Selling price and unit supply price are fixed at 1000 and 600, while the supply amount
        // is passed separately and need not equal quantity times 600. A test can thus tell a
        // summed amount from a recomputed one.
        insertRow(QStringLiteral("영업출고반품"),
                  {"출고일자", "매장코드", "출고번호", "출고연번", "작업구분", "재매입구분", "품번", "색상",
                   "사이즈위치", "사이즈", "출고수량", "현판매단가", "매장수수료율", "공급단가", "공급금액"},
                  {date, store, no, line, work, repurchase, style, colour, sizePos, "100",
                   Fixed4::fromText(qty), Fixed4::fromInt(1000), Fixed4::fromText(rate), Fixed4::fromInt(600),
                   Fixed4::fromText(supply)});
    }

    // Reduces the list to "date/number" texts in the order it was read, so a comparison checks the
    // order as well as the content.
    QStringList slipsFrom(const QString& date)
    {
        QList<ArrivalSlip> slips;
        QString error;
        // EXPECT and not ASSERT, because ASSERT returns without a value and cannot be used in a
        // function that returns one.
        EXPECT_TRUE(ReadArrivalSlips(session(), "A1001", date, &slips, &error)) << error.toStdString();
        QStringList out;
        for (const ArrivalSlip& s : slips)
            out << s.date + QLatin1Char('/') + s.number;
        return out;
    }
};

TEST_F(ArrivalDb, ListRunsFromTheChosenDayToTheEndOfItsMonth)
{
    for (const char* d :
         {"20261031", "20261101", "20261115", "20261130", "20261201", "20261215", "20261231", "20270101"})
        ship(QString::fromLatin1(d), "0001", "0001", "1", "600");
    struct Case
    {
        const char* from;
        QStringList expected;
    };
    // The chosen day itself is included, and a day without a slip is a valid start: from 20261201
    // all three December slips come, but neither November 30 nor January 1.
    const Case cases[] = {
        {"20261215", {"20261215/0001", "20261231/0001"}},
        {"20261201", {"20261201/0001", "20261215/0001", "20261231/0001"}},
        // A month of 30 days: day 31 still closes it and the next month stays out.
        {"20261101", {"20261101/0001", "20261115/0001", "20261130/0001"}},
        {"20261130", {"20261130/0001"}},
        {"20261231", {"20261231/0001"}},
        {"20260901", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(slipsFrom(QString::fromLatin1(c.from)), c.expected) << c.from;
}

TEST_F(ArrivalDb, RowsWithBlankKeysOtherKindsAndRepurchasesNeverCount)
{
    ship("20261210", "0001", "0001", "2", "1200");
    ship("20261210", "0001", "0002", "3", "1800");
    // Into the same slip: each would change its sums if it were read.
    ship("20261210", "0001", " ", "100", "100");
    // From here each row spoils one field: work kind, repurchase mark, style, colour, size
    // position and finally the store. The quantity of 100 makes a row that slips through obvious
    // in the sums.
    ship("20261210", "0001", "0003", "100", "100", "A1001", "1");
    ship("20261210", "0001", "0004", "100", "100", "A1001", "0", "1");
    ship("20261210", "0001", "0005", "100", "100", "A1001", "0", "0", " ");
    ship("20261210", "0001", "0006", "100", "100", "A1001", "0", "0", "MJ241001", " ");
    ship("20261210", "0001", "0007", "100", "100", "A1001", "0", "0", "MJ241001", "10", " ");
    ship("20261210", "0001", "0008", "100", "100", "A1002");
    // Slips made only of such rows never appear.
    ship("20261211", " ", "0001", "5", "500");
    ship("20261212", "0002", "0001", "5", "500", "A1001", "1");
    ship("20261213", "0003", "0001", "5", "500", "A1001", "0", "1");

    QList<ArrivalSlip> slips;
    QString error;
    ASSERT_TRUE(ReadArrivalSlips(session(), "A1001", "20261201", &slips, &error)) << error.toStdString();
    // The three later dates also fall in the range read, so a single slip proves that they were
    // left out. It also guards the index below.
    ASSERT_EQ(slips.size(), 1);
    EXPECT_EQ(slips[0].number, QStringLiteral("0001"));
    // Only the two good lines count: 2 + 3 = 5 pieces and 1200 + 1800 = 3000 supply. Sales are 5
    // pieces at 1000, which makes 5000.
    EXPECT_EQ(slips[0].quantity, Fixed4::fromInt(5));
    EXPECT_EQ(slips[0].supplyAmount, Fixed4::fromInt(3000));
    EXPECT_EQ(slips[0].salesAmount, Fixed4::fromInt(5000));

    QList<ArrivalLine> lines;
    ASSERT_TRUE(ReadArrivalLines(session(), "A1001", "20261210", "0001", &lines, &error))
        << error.toStdString();
    ASSERT_EQ(lines.size(), 2);
    // Summing the detail lines must give the same 5 and 3000 as the list.
    const ArrivalTotals t = SumArrivalLines(lines);
    EXPECT_EQ(t.quantity, Fixed4::fromInt(5));
    EXPECT_EQ(t.supplyAmount, Fixed4::fromInt(3000));
}

TEST_F(ArrivalDb, LinesOfOneSlipAsStored)
{
    ship("20261210", "0002", "0002", "3", "1500.5", "A1001", "0", "0", "MS241101", "50", "03", "30");
    ship("20261210", "0002", "0001", "2", "1000", "A1001", "0", "0", "MJ241001", "10", "03", "25");
    // Line number 0000 is not an article line and must stay out, as must the next row, which
    // belongs to slip 0003 of the same day.
    ship("20261210", "0002", "0000", "9", "9000");
    ship("20261210", "0003", "0001", "7", "7000");
    QList<ArrivalLine> lines;
    QString error;
    ASSERT_TRUE(ReadArrivalLines(session(), "A1001", "20261210", "0002", &lines, &error))
        << error.toStdString();
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0].style, QStringLiteral("MJ241001"));
    EXPECT_EQ(lines[1].style, QStringLiteral("MS241101"));
    EXPECT_EQ(lines[1].quantity, Fixed4::fromInt(3));
    EXPECT_EQ(lines[1].sellingPrice, Fixed4::fromInt(1000));
    EXPECT_EQ(lines[1].commission, Fixed4::fromInt(30));
    EXPECT_EQ(lines[1].unitSupply, Fixed4::fromInt(600));
    // 1000 + 1500.5 = 2500.5, so the fraction must survive both storage and sum.
    EXPECT_EQ(SumArrivalLines(lines).supplyAmount, Fixed4::fromText("2500.5"));
    // An unknown slip is no error: the read succeeds and empties the list, which still held the
    // two lines of slip 0002.
    ASSERT_TRUE(ReadArrivalLines(session(), "A1001", "20261210", "0009", &lines, &error));
    EXPECT_TRUE(lines.isEmpty());
}

} // namespace
