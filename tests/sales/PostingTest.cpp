/*
 * Tests the posting of a sales slip to the sales table, along with the customer search and the
 * point balance. A slip is built from looked-up products and prices, handed to SalePosting with a
 * proposed slip number, and the stored rows are then read back by slip and line number. The slip
 * number goes in and comes back through the same variable, because posting may have to move on to
 * another one. Refusals must write nothing, and a failure halfway must leave no line behind, which
 * is checked with database triggers that strike on the second line.
 */
#include "SalesFixture.h"

#include "sales/SalesData.h"

#include "db/Statement.h"

using namespace pos::app;
using namespace pos::db;
using namespace pos::sales;

namespace {

class Posting : public SalesTest
{
protected:
    // A slip of the given products as item entry builds it.
    SaleSlip slipOf(std::initializer_list<std::pair<const char*, const char*>> products)
    {
        // Goes through the same lookup as item entry, so brand, size position and prices come from
        // the fixture's tables and not from the test.
        ItemLookup lookup(session(), services().trace);
        SaleSlip slip;
        for (const auto& [style, colour] : products) {
            // MK241301 is looked up in size 095 and the other styles in 100; a new product in a
            // test needs a matching variant here, or the found check below fails.
            const QString size = QString::fromLatin1(style) == QLatin1String("MK241301")
                                     ? QStringLiteral("095")
                                     : QStringLiteral("100");
            bool ok = false;
            const auto d = lookup.detail(QString::fromLatin1(style), QString::fromLatin1(colour), size, &ok);
            // EXPECT and not ASSERT, since the fatal form can't be used in a function that returns
            // a value; after a failure here the slip is still returned, perhaps with lines
            // missing.
            EXPECT_TRUE(ok && d.found) << style;
            const auto rows = lookup.prices(QStringLiteral("A1001"), QString::fromLatin1(style),
                                            QString::fromLatin1(colour), QStringLiteral("20261215"), &ok);
            EXPECT_TRUE(slip.addLine(size, d.sizePosition, d.brand, rows)) << style;
        }
        return slip;
    }

    // Posts with a new SalePosting each time and turns Failed into a test failure with the
    // database error. Refused is handed back without comment. Tests that expect Failed must call
    // SalePosting directly, as this helper would fail them.
    SalePosting::Result post(const SaleSlip& slip, QString* number, const QString& customer = QString())
    {
        SalePosting posting(session(), context(), messages());
        const auto r = posting.post(slip, customer, number);
        if (r == SalePosting::Result::Failed)
            ADD_FAILURE() << posting.lastError().toStdString();
        return r;
    }

    // Reads one stored value as text for the fixed date and store. Line numbers are four digits
    // from 0001. The column name is put into the text because SQL can't bind identifiers, and
    // arg() with several strings replaces all of them in one pass.
    QString column(const QString& col, const QString& line, const QString& number = QStringLiteral("0001"))
    {
        return scalar(
            QStringLiteral("SELECT %1 FROM 영업판매 WHERE 판매일자 = '20261215' AND 매장코드 = 'A1001' "
                           "AND 판매번호 = '%2' AND 판매연번 = '%3'")
                .arg(col, number, line));
    }

    // Makes the insert of the slip's second line fail on either database.
    void refuseSecondLine()
    {
        if (isPostgres()) {
            execSql(QStringLiteral(
                "CREATE FUNCTION refuse_second() RETURNS trigger AS $$ BEGIN "
                "IF NEW.판매연번 = '0002' THEN RAISE EXCEPTION 'refused'; END IF; RETURN NEW; END $$ "
                "LANGUAGE plpgsql"));
            execSql(QStringLiteral("CREATE TRIGGER refuse_second BEFORE INSERT ON 영업판매 FOR EACH ROW "
                                   "EXECUTE FUNCTION refuse_second()"));
        } else {
            execSql(QStringLiteral("CREATE TRIGGER refuse_second BEFORE INSERT ON 영업판매 "
                                   "WHEN NEW.판매연번 = '0002' BEGIN SELECT RAISE(ABORT, 'refused'); END"));
        }
    }
};

TEST_F(Posting, WritesEveryColumnOfALine)
{
    SaleSlip slip = slipOf({{"MJ241001", "10"}});
    QString number = QStringLiteral("0001");
    // The blanks around the customer number are on purpose; the expected row below has it without
    // them.
    ASSERT_EQ(post(slip, &number, QStringLiteral(" A1001-0001 ")), SalePosting::Result::Posted);
    EXPECT_EQ(salesRows(), 1);
    // The amounts hang together: 20 percent off 10000 leaves 8000, which is 7273 plus 727, and 300
    // is 3 percent of 10000. Changing a rate or price in the fixture means working these out
    // again.
    const QList<std::pair<const char*, const char*>> expected = {
        {"작업구분", "0"},        {"입력구분", "0"},         {"판매구분", "0"},
        {"판매유형", "0"},        {"배달구분", "0"},         {"배달유형", ""},
        {"재매입구분", "0"},      {"브랜드", "M"},           {"품번", "MJ241001"},
        {"색상", "10"},           {"사이즈위치", "03"},      {"사이즈", "100"},
        {"인수증구분", "0"},      {"단수구분", "0"},         {"부가세구분", "0"},
        {"부가세처리", "1"},      {"매장수수료율", "20"},    {"중간수수료율", "3"},
        {"할인율", "0"},          {"최초판매단가", "10000"}, {"현판매단가", "10000"},
        {"판매수량", "1"},        {"에누리", "0"},           {"실판매단가", "10000"},
        {"공급단가", "7273"},     {"공급금액", "7273"},      {"부가세", "727"},
        {"실판매금액", "10000"},  {"중간관리금액", "300"},   {"고객코드", "A1001-0001"},
        {"처리일자", "20261215"}, {"입력사번", "A1001"},     {"전표번호", ""},
        {"할인구분", ""},         {"적립포인트", ""}};
    for (const auto& [col, value] : expected)
        EXPECT_EQ(column(QString::fromUtf8(col), QStringLiteral("0001")), QString::fromUtf8(value)) << col;
    // The entry time differs from run to run, so it is only checked to be filled.
    EXPECT_FALSE(column(QStringLiteral("입력일"), QStringLiteral("0001")).isEmpty());
}

TEST_F(Posting, RefundsAreStoredPositiveAndDiscountLinesTakeTheDiscountRates)
{
    SaleSlip slip = slipOf({{"MJ241001", "10"}, {"MC241002", "10"}});
    slip.setCurrent(1, 1);
    // Acts on the current line, so setCurrent has to come first; the same holds for setQuantity
    // below.
    slip.toggleRefund();
    slip.setCurrent(3, 1);
    slip.setQuantity(QStringLiteral("3")); // the coat, three of them at 14,000
    QString number = QStringLiteral("0001");
    ASSERT_EQ(post(slip, &number), SalePosting::Result::Posted);
    // The refund shows only in this column: quantity and amount stay positive, so whoever adds up
    // these rows must take the sign from here.
    EXPECT_EQ(column(QStringLiteral("작업구분"), QStringLiteral("0001")), QStringLiteral("1"));
    EXPECT_EQ(column(QStringLiteral("판매수량"), QStringLiteral("0001")), QStringLiteral("1"));
    EXPECT_EQ(column(QStringLiteral("실판매금액"), QStringLiteral("0001")), QStringLiteral("10000"));

    EXPECT_EQ(column(QStringLiteral("판매구분"), QStringLiteral("0002")), QStringLiteral("1"));
    EXPECT_EQ(column(QStringLiteral("매장수수료율"), QStringLiteral("0002")), QStringLiteral("32"));
    EXPECT_EQ(column(QStringLiteral("중간수수료율"), QStringLiteral("0002")), QStringLiteral("2"));
    EXPECT_EQ(column(QStringLiteral("할인율"), QStringLiteral("0002")), QStringLiteral("30"));
    EXPECT_EQ(column(QStringLiteral("판매수량"), QStringLiteral("0002")), QStringLiteral("3"));
    // The amount covers the whole line, 3 times 14000, while the unit price below stays at 14000
    // for one piece. The last figure is 2 percent of the amount: 840.
    EXPECT_EQ(column(QStringLiteral("실판매금액"), QStringLiteral("0002")), QStringLiteral("42000"));
    EXPECT_EQ(column(QStringLiteral("현판매단가"), QStringLiteral("0002")), QStringLiteral("14000"));
    EXPECT_EQ(column(QStringLiteral("중간관리금액"), QStringLiteral("0002")), QStringLiteral("840"));
}

TEST_F(Posting, TailoredLinesCarryTheirDetailsOthersDoNot)
{
    SaleSlip slip = slipOf({{"MJ241001", "10"}, {"MJ241001", "10"}});
    slip.setCurrent(1, 1);
    // Only the digit before the colon is stored, as the check on the second line's "2:교환" shows.
    slip.setSaleType(QStringLiteral("1:마춤/예약"));
    slip.setTailoring(QStringLiteral("A95"), QStringLiteral("1"), QStringLiteral("20261224"));
    slip.setCurrent(2, 1);
    slip.setSaleType(QStringLiteral("2:교환"));
    // Written straight into the cell, past setTailoring, to leave a value behind on a line whose
    // type doesn't use it. Posting has to go by the sale type and not by whether the cell is
    // filled.
    slip.setCell(2, SaleSlip::TailorSize, QStringLiteral("X")); // left over: not written for type 2
    QString number = QStringLiteral("0001");
    ASSERT_EQ(post(slip, &number, QStringLiteral("A1001-0001")), SalePosting::Result::Posted);
    EXPECT_EQ(column(QStringLiteral("마춤사이즈"), QStringLiteral("0001")), QStringLiteral("A95"));
    EXPECT_EQ(column(QStringLiteral("배달유형"), QStringLiteral("0001")), QStringLiteral("1"));
    EXPECT_EQ(column(QStringLiteral("납기예정일"), QStringLiteral("0001")), QStringLiteral("20261224"));
    EXPECT_EQ(column(QStringLiteral("판매유형"), QStringLiteral("0002")), QStringLiteral("2"));
    // An empty and a null QString compare equal, so this accepts an empty text as well as NULL in
    // the column.
    EXPECT_EQ(column(QStringLiteral("마춤사이즈"), QStringLiteral("0002")), QString());
}

TEST_F(Posting, ClosedDateWritesNothing)
{
    // One day before the closing date. The slip's prices are still looked up for 20261215, so only
    // the work date can cause the refusal.
    context().WorkDate = QStringLiteral("20261207"); // ClosingDate is 20261208
    SaleSlip slip = slipOf({{"MJ241001", "10"}});
    QString number = QStringLiteral("0001");
    EXPECT_EQ(post(slip, &number), SalePosting::Result::Refused);
    EXPECT_EQ(messages().last().text, QStringLiteral("등록제한기간입니다......"));
    // A failed insert carries this caption too, so the message text is what tells a closed period
    // from a database error.
    EXPECT_EQ(messages().last().caption, QStringLiteral("Net Work Error"));
    EXPECT_EQ(salesRows(), 0);
}

TEST_F(Posting, QuantityZeroIsRefusedNotDividedBy)
{
    SaleSlip slip = slipOf({{"MJ241001", "10"}});
    // No setCurrent is needed here: the quantity goes to the one line just added.
    slip.setQuantity(QStringLiteral("0"));
    QString number = QStringLiteral("0001");
    // Refused and not Failed: the slip is turned down as an input error, which the caption below
    // confirms, and no row is written.
    EXPECT_EQ(post(slip, &number), SalePosting::Result::Refused);
    EXPECT_EQ(messages().last().caption, QStringLiteral("입력오류"));
    EXPECT_EQ(salesRows(), 0);
}

TEST_F(Posting, AFailedLineLeavesNothingOfTheSlip)
{
    refuseSecondLine();
    SaleSlip slip = slipOf({{"MJ241001", "10"}, {"MC241002", "10"}});
    QString number = QStringLiteral("0001");
    // Called directly because post() would report the expected Failed as a test failure.
    SalePosting posting(session(), context(), messages());
    EXPECT_EQ(posting.post(slip, QString(), &number), SalePosting::Result::Failed);
    EXPECT_EQ(messages().last().text, QStringLiteral(" 판매자료 입력중 오류....."));
    EXPECT_EQ(messages().last().caption, QStringLiteral("Net Work Error"));
    // The caller's number is left as it was, so the same slip can be posted again under it.
    EXPECT_EQ(number, QStringLiteral("0001"));
    EXPECT_EQ(salesRows(), 0);
    EXPECT_TRUE(session().isConnected());
}

TEST_F(Posting, AnotherCounterTakingTheNumberGivesTwoSlips)
{
    // Both counters read "0001"; the other one posts first.
    auto other = openSecondSession();
    {
        // Everything in this block runs on the second connection, so the first session learns of
        // the taken number only from the database.
        ItemLookup lookup(*other, services().trace);
        bool ok = false;
        SaleSlip theirs;
        // Size position and brand are written out, as this slip skips the detail lookup that
        // slipOf makes.
        theirs.addLine(QStringLiteral("100"), QStringLiteral("03"), QStringLiteral("M"),
                       lookup.prices(QStringLiteral("A1001"), QStringLiteral("MJ241001"),
                                     QStringLiteral("10"), QStringLiteral("20261215"), &ok));
        SalePosting posting(*other, context(), messages());
        QString n = QStringLiteral("0001");
        ASSERT_EQ(posting.post(theirs, QString(), &n), SalePosting::Result::Posted);
    }
    SaleSlip mine = slipOf({{"MJ241001", "10"}, {"MC241002", "10"}, {"MK241301", "20"}});
    QString number = QStringLiteral("0001");
    // The number is passed in as 0001, already taken by then. Posting has to notice the clash,
    // move to 0002 and store all three lines there.
    ASSERT_EQ(post(mine, &number), SalePosting::Result::Posted);
    EXPECT_EQ(number, QStringLiteral("0002"));
    // Both postings share this message list, so neither of them may have shown anything: the
    // change of number happens without a word to the user.
    EXPECT_TRUE(messages().empty());
    EXPECT_EQ(salesRows(QStringLiteral("판매번호 = '0001'")), 1);
    EXPECT_EQ(salesRows(QStringLiteral("판매번호 = '0002'")), 3);
    bool ok = false;
    // With 0001 and 0002 in use the next free number is 0003, so the move to another number left
    // no gap.
    EXPECT_EQ(NextSlipNumber(session(), QStringLiteral("A1001"), QStringLiteral("20261215"), &ok),
              QStringLiteral("0003"));
}

TEST_F(Posting, ConnectionLostDuringPostingIsRecoveredAndPostedOnce)
{
    if (!isPostgres())
        GTEST_SKIP() << "a lost server connection needs PostgreSQL";
    // The trigger ends its own server connection at the second line, which breaks the link in the
    // middle of the slip and not between two statements.
    execSql(QStringLiteral(
        "CREATE FUNCTION drop_on_second() RETURNS trigger AS $$ BEGIN "
        "IF NEW.판매연번 = '0002' THEN PERFORM pg_terminate_backend(pg_backend_pid()); END IF; "
        "RETURN NEW; END $$ LANGUAGE plpgsql"));
    execSql(QStringLiteral("CREATE TRIGGER drop_on_second BEFORE INSERT ON 영업판매 FOR EACH ROW "
                           "EXECUTE FUNCTION drop_on_second()"));
    SaleSlip slip = slipOf({{"MJ241001", "10"}, {"MC241002", "10"}});
    QString number = QStringLiteral("0001");
    // One object serves both attempts, which shows that it is still usable after the connection
    // was lost.
    SalePosting posting(session(), context(), messages());
    EXPECT_EQ(posting.post(slip, QString(), &number), SalePosting::Result::Failed);
    EXPECT_EQ(messages().last().caption, QStringLiteral("Net Work Error"));
    // ASSERT, because the queries below need a live session. PostgreSQL rolls back an open
    // transaction when its connection ends, hence no rows.
    ASSERT_TRUE(session().isConnected());
    EXPECT_EQ(salesRows(), 0);

    execSql(QStringLiteral("DROP TRIGGER drop_on_second ON 영업판매"));
    EXPECT_EQ(posting.post(slip, QString(), &number), SalePosting::Result::Posted);
    EXPECT_EQ(number, QStringLiteral("0001"));
    // Two rows for two products: nothing of the first attempt was stored alongside the second.
    EXPECT_EQ(salesRows(), 2);
}

TEST_F(Posting, CustomersArePickedFromTheStoreByNamePrefix)
{
    // Entered out of name order, so the expected lists also prove the sorting. One customer
    // belongs to A1002 and must never turn up for A1001.
    addCustomer(QStringLiteral("A1001-0002"), QStringLiteral("김서연"), QStringLiteral("A1001"));
    addCustomer(QStringLiteral("A1001-0001"), QStringLiteral("김민준"), QStringLiteral("A1001"),
                QStringLiteral("0212345678"));
    addCustomer(QStringLiteral("A1001-0003"), QStringLiteral("이지훈"), QStringLiteral("A1001"));
    addCustomer(QStringLiteral("A1002-0001"), QStringLiteral("김하은"), QStringLiteral("A1002"));
    addCustomer(QStringLiteral("A1001-0004"), QStringLiteral("김%"), QStringLiteral("A1001"));
    bool ok = false;
    // Keeps the order of the result, so comparing the names checks the order too.
    auto names = [](const QList<CustomerRow>& rows) {
        QStringList n;
        for (const CustomerRow& r : rows)
            n << r.name;
        return n;
    };
    EXPECT_EQ(names(SearchCustomers(session(), QStringLiteral("A1001"), QStringLiteral("김"), &ok)),
              QStringList({"김%", "김민준", "김서연"}));
    EXPECT_EQ(names(SearchCustomers(session(), QStringLiteral("A1001"), QStringLiteral(" 김민 "), &ok)),
              QStringList({"김민준"}));
    // An empty prefix gives every customer of the store: four of the five entered.
    EXPECT_EQ(SearchCustomers(session(), QStringLiteral("A1001"), QString(), &ok).size(), 4);
    EXPECT_TRUE(SearchCustomers(session(), QStringLiteral("A1001"), QStringLiteral("김하"), &ok).isEmpty());
    // The percent sign has to be taken literally. As a wildcard it would match all three names of
    // the store that start with the same syllable.
    EXPECT_EQ(names(SearchCustomers(session(), QStringLiteral("A1001"), QStringLiteral("김%"), &ok)),
              QStringList({"김%"}));
    const auto one = SearchCustomers(session(), QStringLiteral("A1001"), QStringLiteral("김민준"), &ok);
    // ASSERT, because one[0] below would be out of range on an empty list.
    ASSERT_EQ(one.size(), 1);
    EXPECT_EQ(one[0].number, QStringLiteral("A1001-0001"));
    EXPECT_EQ(one[0].phone, QStringLiteral("0212345678"));
    // The address and the birth date below were not passed in above; addCustomer fills them in
    // itself.
    EXPECT_EQ(one[0].address, QStringLiteral("서울 중구 남대문로 1"));
    EXPECT_EQ(one[0].birthDate, QStringLiteral("19850312"));
}

TEST_F(Posting, PointBalanceCountsUpToTheWorkDate)
{
    // The store's own customer: its points are readable wherever they were earned.
    addCustomer(QStringLiteral("A1001-0001"), QStringLiteral("김민준"), QStringLiteral("A1001"));
    // Kind 0 adds and kind 1 takes off: 3890 + 100 - 1000 = 2990. The 100 falls on the work date
    // and counts, the 5000 a day later doesn't, and the 777 of kind 9 is left out altogether.
    addPoints(QStringLiteral("A1001-0001"), QStringLiteral("20260101"), QStringLiteral("0"), 3890);
    addPoints(QStringLiteral("A1001-0001"), QStringLiteral("20261215"), QStringLiteral("0"), 100);
    addPoints(QStringLiteral("A1001-0001"), QStringLiteral("20261101"), QStringLiteral("1"), 1000);
    addPoints(QStringLiteral("A1001-0001"), QStringLiteral("20261216"), QStringLiteral("0"), 5000);
    addPoints(QStringLiteral("A1001-0001"), QStringLiteral("20261001"), QStringLiteral("9"), 777);
    bool ok = false;
    EXPECT_EQ(CustomerPoints(session(), QStringLiteral("A1001-0001"), QStringLiteral("20261215"), &ok),
              Fixed4::fromInt(2990));
    EXPECT_TRUE(ok);
    // A customer number without any points gives zero.
    EXPECT_TRUE(
        CustomerPoints(session(), QStringLiteral("A1001-0009"), QStringLiteral("20261215"), &ok).isZero());
}

} // namespace
