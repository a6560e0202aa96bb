// The books the database keeps with every document: what each document moves
// in the store totals, the chain's running stock, the sales records and the
// purchase points, written as a counter writes (under its store's login on
// PostgreSQL) and as head office books; and pos-admin books' rebuild, check,
// disable and the upgrade's merge of rows written twice.
#include "TestDatabase.h"

#include "db/Books.h"
#include "db/Security.h"
#include "db/Statement.h"

#include <QSqlQuery>

using namespace pos::db;

namespace {

const QString kStyle = QStringLiteral("MJ241001");

class Books : public DbTest
{
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        if (HasFatalFailure())
            return;
        for (const char* store : {"A1001", "A1002"})
            insertRow(QStringLiteral("공통거래처마스터"),
                      {"거래처구분", "거래처코드", "거래처약명", "진행구분"}, {"M", store, store, "0"});
        insertRow(QStringLiteral("영업작지마스터"), {"품번", "차수", "품번명", "사이즈구분", "현판매가"},
                  {kStyle, "01", "울 재킷", "TP", Fixed4::fromInt(100000)});
        insertRow(QStringLiteral("영업작지디테일"),
                  {"품번", "차수", "색상", "사이즈", "사이즈위치", "브랜드"},
                  {kStyle, "01", "10", "100", "03", "M"});
        enable();
    }

    void enable(const QString& from = QString())
    {
        QString error;
        ASSERT_TRUE(EnableBooks(adminSession(), from, {}, &error)) << error.toStdString();
    }
    QList<BooksDifference> check(const QString& from = QString(), const QString& store = QString())
    {
        QList<BooksDifference> d;
        QString error;
        EXPECT_TRUE(CheckBooks(adminSession(), store, from, &d, {}, &error)) << error.toStdString();
        return d;
    }
    static std::string describe(const QList<BooksDifference>& d)
    {
        QStringList out;
        for (const BooksDifference& x : d)
            out << QStringLiteral("%1 [%2] %3 %4/%5").arg(x.table, x.key, x.column, x.stored, x.computed);
        return out.join(QLatin1Char('\n')).toStdString();
    }

    // A sale line of A1001 (the store's own login writes it).
    void sell(const QString& date, const QString& no, const QString& line, const char* work, int qty,
              qint64 amount, const QString& customer = QString(), const QString& key = QString())
    {
        TableInserter ins(session(), QStringLiteral("영업판매"),
                          {"판매일자", "매장코드", "판매번호", "판매연번", "작업구분", "판매구분", "품번",
                           "색상", "사이즈위치", "사이즈", "판매수량", "실판매금액", "공급금액", "부가세",
                           "고객코드", "전표키"});
        ASSERT_TRUE(ins.insert({date, "A1001", no, line, work, "0", kStyle, "10", "03", "100", qty,
                                Fixed4::fromInt(amount), Fixed4::fromInt(amount * 7 / 10),
                                Fixed4::fromInt(amount / 10), customer, key}))
            << ins.lastError().toStdString();
    }
    // A transfer line sent by `from` to `to` at 100,000 (sender) and 90,000 (receiver).
    void send(Session& s, const QString& from, const QString& to, const QString& date, const QString& no,
              int qty)
    {
        TableInserter ins(s, QStringLiteral("영업수평이동"),
                          {"발생일자", "반출매장코드", "반입매장코드", "반출번호", "반출연번", "반입번호",
                           "반입연번", "품번", "색상", "사이즈위치", "사이즈", "판매구분", "이동수량",
                           "반출현판매단가", "반입현판매단가", "반출공급금액", "반입공급금액", "인수증구분",
                           "처리일자"});
        ASSERT_TRUE(ins.insert({date, from, to, no, "0001", no, "0001", kStyle, "10", "03", "100", "0", qty,
                                Fixed4::fromInt(100000), Fixed4::fromInt(90000), Fixed4::fromInt(qty * 70000),
                                Fixed4::fromInt(qty * 63000), "0", date}))
            << ins.lastError().toStdString();
    }
    // Head office books a shipment or a return.
    void ship(const QString& date, const QString& no, const char* work, const char* rebuy, int qty)
    {
        insertRow(QStringLiteral("영업출고반품"),
                  {"출고일자", "매장코드", "출고번호", "출고연번", "작업구분", "재매입구분", "품번", "색상",
                   "사이즈위치", "사이즈", "출고수량", "현판매단가", "공급금액"},
                  {date, "A1001", no, "0001", work, rebuy, kStyle, "10", "03", "100", qty,
                   Fixed4::fromInt(100000), Fixed4::fromInt(qty * 70000)});
    }
    void run(Session& s, const QString& sql)
    {
        Statement st(s, sql);
        ASSERT_TRUE(st.exec()) << sql.toStdString() << ": " << st.lastError().toStdString();
    }

    // The day row of A1001's jacket: "quantity/amount", "" when there is none.
    QString day(const QString& date, const char* cls, const QString& store = QStringLiteral("A1001"))
    {
        return figures(QStringLiteral("영업매장일계 WHERE 발생일자 = '%1'").arg(date), cls, store);
    }
    QString year(const QString& period, const char* cls, const QString& store = QStringLiteral("A1001"))
    {
        return figures(QStringLiteral("영업매장년계 WHERE 발생년 = '%1'").arg(period), cls, store);
    }
    QString figures(const QString& tableAndDate, const char* cls, const QString& store)
    {
        Statement st(
            adminSession(),
            QStringLiteral("SELECT SUM(수량), SUM(판매금액), COUNT(*) FROM %1 AND 매장코드 = '%2' AND "
                           "누계구분 = '%3' AND 품번 = '%4' AND 색상 = '10' AND 사이즈 = '100'")
                .arg(tableAndDate, store, QString::fromUtf8(cls), kStyle));
        EXPECT_TRUE(st.open()) << st.lastError().toStdString();
        if (st.integer(2) == 0)
            return QString();
        return st.decimal(0).toPlainString() + QLatin1Char('/') + st.decimal(1).toPlainString();
    }
    // The chain's running stock of the jacket.
    QString chain()
    {
        return scalar(QStringLiteral("SELECT SUM(수량) FROM 영업전매장누계 WHERE 품번 = 'MJ241001'"));
    }
    // A1001's stock from its running rows.
    int stock(const QString& store = QStringLiteral("A1001"))
    {
        return scalar(QStringLiteral(
                          "SELECT SUM(CASE WHEN 누계구분 IN ('A','B','C','D','E','F','G') THEN 수량 "
                          "ELSE -수량 END) FROM 영업매장년계 WHERE 발생년 = 'ZZZZ' AND 매장코드 = '%1'")
                          .arg(store))
            .toDouble();
    }
};

TEST_F(Books, ASaleAndARefundMoveTheDayYearRunningRowsRecordsAndPoints)
{
    insertRow(QStringLiteral("본사설정"), {"구분", "설정값"}, {"포인트율", "1.5"});
    sell("20261215", "0001", "0001", "0", 2, 200000, "A1001-0001");
    sell("20261215", "0001", "0002", "1", 1, 100000, "A1001-0001");
    sell("20261216", "0001", "0001", "0", 1, 100000);

    EXPECT_EQ(day("20261215", "O"), QStringLiteral("2/200000"));
    EXPECT_EQ(day("20261215", "E"), QStringLiteral("1/100000"));
    EXPECT_EQ(scalar(QStringLiteral(
                         "SELECT 공급금액 FROM 영업매장일계 WHERE 발생일자 = '20261215' AND 누계구분 = 'O'"))
                  .toDouble(),
              140000);
    EXPECT_EQ(year("2026", "O"), QStringLiteral("3/300000"));
    EXPECT_EQ(year("ZZZZ", "O"), QStringLiteral("3/300000"));
    EXPECT_EQ(year("ZZZZ", "E"), QStringLiteral("1/100000"));
    EXPECT_EQ(chain().toDouble(), -2);

    // One record per line, a refund taken negative; points only with a customer.
    EXPECT_EQ(count(QStringLiteral("판매자료 WHERE 매장코드 = 'A1001'")), 3);
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT SUM(판매금액) FROM 판매자료 WHERE 고객번호 = 'A1001-0001'")).toDouble(),
        100000);
    EXPECT_EQ(count(QStringLiteral("판매자료 WHERE 고객번호 IS NULL")), 1);
    EXPECT_EQ(count(QStringLiteral("고객포인트")), 2);
    EXPECT_EQ(scalar(QStringLiteral("SELECT 포인트1 FROM 고객포인트 WHERE 구매구분 = '0'")).toDouble(), 3000);
    EXPECT_EQ(scalar(QStringLiteral("SELECT 포인트1 FROM 고객포인트 WHERE 구매구분 = '1'")).toDouble(), 1500);
    EXPECT_EQ(scalar(QStringLiteral("SELECT 구매금액 FROM 고객포인트 WHERE 구매구분 = '1'")).toDouble(),
              100000);
    EXPECT_TRUE(check().isEmpty()) << describe(check());
}

TEST_F(Books, APointRateThatIsNoNumberGivesNoPoints)
{
    insertRow(QStringLiteral("본사설정"), {"구분", "설정값"}, {"포인트율", "1%"});
    sell("20261215", "0001", "0001", "0", 1, 100000, "A1001-0001");
    EXPECT_EQ(scalar(QStringLiteral("SELECT 포인트1 FROM 고객포인트")).toDouble(), 0);
    EXPECT_EQ(scalar(QStringLiteral("SELECT 구매수량 FROM 고객포인트")).toDouble(), 1);
}

// A transfer through its life: each step takes back exactly what the one
// before it added, at each store's own price, on each store's own day.
TEST_F(Books, ATransferMovesTheSenderWhenWrittenAndTheReceiverOnceReceived)
{
    std::unique_ptr<Session> receiver = openStoreSession(QStringLiteral("A1002"));
    ship("20261201", "0001", "0", "0", 5);
    send(session(), "A1001", "A1002", "20261210", "0001", 2);
    EXPECT_EQ(day("20261210", "N"), QStringLiteral("2/200000"));
    EXPECT_EQ(year("ZZZZ", "D", "A1002"), QString());
    EXPECT_EQ(chain().toDouble(), 3) << "in transit, in nobody's stock";

    const QString mine =
        QStringLiteral(" WHERE 발생일자 = '20261210' AND 반출매장코드 = 'A1001' AND 반출번호 = '0001'");
    run(*receiver, QStringLiteral("UPDATE 영업수평이동 SET 인수증구분 = '1', 반입일자 = '20261212'") + mine);
    EXPECT_EQ(day("20261212", "D", "A1002"), QStringLiteral("2/180000"));
    EXPECT_EQ(day("20261210", "D", "A1002"), QString());
    EXPECT_EQ(day("20261210", "N"), QStringLiteral("2/200000")) << "the sender's row stays as it was";
    EXPECT_EQ(stock(QStringLiteral("A1002")), 2);
    EXPECT_EQ(chain().toDouble(), 5);

    // The receipt cancelled, then the sender re-saves the slip with 3 and deletes it.
    run(*receiver, QStringLiteral("UPDATE 영업수평이동 SET 인수증구분 = '0', 반입일자 = NULL") + mine);
    EXPECT_EQ(day("20261212", "D", "A1002"), QStringLiteral("0/0"));
    EXPECT_EQ(stock(QStringLiteral("A1002")), 0);
    // A store deletes its slip through the server's function (it holds no
    // DELETE on the shared transfer table), as the transfer screen does.
    const QString unsend =
        isPostgres() ? QStringLiteral("SELECT pos_delete_transfer('A1001', '20261210', '0001', NULL)")
                     : QStringLiteral("DELETE FROM 영업수평이동") + mine;
    ASSERT_TRUE(session().begin());
    run(session(), unsend);
    send(session(), "A1001", "A1002", "20261210", "0001", 3);
    ASSERT_TRUE(session().commit());
    EXPECT_EQ(day("20261210", "N"), QStringLiteral("3/300000"));
    run(session(), unsend);
    EXPECT_EQ(day("20261210", "N"), QStringLiteral("0/0"));
    EXPECT_EQ(stock(), 5);
    EXPECT_EQ(chain().toDouble(), 5);
    EXPECT_TRUE(check().isEmpty()) << describe(check());
}

struct ShipmentCase
{
    const char* name;
    const char* work;
    const char* rebuy;
    const char* cls;
    int stock; // the store's stock after 2 pieces of it
};

void PrintTo(const ShipmentCase& c, std::ostream* os)
{
    *os << c.name;
}

class ShipmentClasses : public Books, public ::testing::WithParamInterface<ShipmentCase>
{
};

TEST_P(ShipmentClasses, HeadOfficesBookingMovesItsClass)
{
    const ShipmentCase& c = GetParam();
    ship("20261205", "0007", c.work, c.rebuy, 2);
    EXPECT_EQ(day("20261205", c.cls), QStringLiteral("2/200000"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT 공급금액 FROM 영업매장일계 WHERE 누계구분 = '%1'").arg(c.cls))
                  .toDouble(),
              140000);
    EXPECT_EQ(year("2026", c.cls), QStringLiteral("2/200000"));
    EXPECT_EQ(stock(), c.stock);
    EXPECT_EQ(chain().toDouble(), c.stock);
}

INSTANTIATE_TEST_SUITE_P(Kinds, ShipmentClasses,
                         ::testing::Values(ShipmentCase{"Arrival", "0", "0", "A", 2},
                                           ShipmentCase{"Return", "1", "0", "K", -2},
                                           ShipmentCase{"DiscountRepurchaseIssue", "0", "1", "B", 2},
                                           ShipmentCase{"DiscountRepurchaseReturn", "1", "1", "L", -2},
                                           ShipmentCase{"StockRepurchaseIssue", "0", "2", "C", 2},
                                           ShipmentCase{"StockRepurchaseReturn", "1", "2", "M", -2}),
                         [](const auto& info) { return std::string(info.param.name); });

// Head office confirms a count: the adjustment (book stock minus the count)
// as class '9' on the count day, at the counted line's price, with the
// product's size; an unconfirmed row moves nothing.
TEST_F(Books, AConfirmedCountAdjustsTheStockToTheCount)
{
    ship("20261201", "0001", "0", "0", 5);
    insertRow(QStringLiteral("영업재고실사일계"),
              {"실사일자", "거래처구분", "거래처코드", "실사번호", "실사순번", "품번", "색상", "사이즈위치",
               "사이즈", "실사수량", "판매단가", "확정여부"},
              {"20261210", "M", "A1001", "0001", "000001", kStyle, "10", "03", "100", 3,
               Fixed4::fromInt(95000), "1"});
    insertRow(QStringLiteral("영업재고실사누계"),
              {"실사일자", "거래처구분", "거래처코드", "품번", "색상", "사이즈위치", "조정수량", "확정여부"},
              {"20261210", "M", "A1001", kStyle, "10", "03", 2, "0"});
    EXPECT_EQ(day("20261210", "9"), QString());
    run(adminSession(), QStringLiteral("UPDATE 영업재고실사누계 SET 확정여부 = '1'"));
    EXPECT_EQ(day("20261210", "9"), QStringLiteral("2/190000"));
    EXPECT_EQ(stock(), 3);
    // A product the store did not count: at the style's price.
    insertRow(QStringLiteral("영업재고실사누계"),
              {"실사일자", "거래처구분", "거래처코드", "품번", "색상", "사이즈위치", "조정수량", "확정여부"},
              {"20261211", "M", "A1001", kStyle, "10", "03", -1, "1"});
    EXPECT_EQ(day("20261211", "9"), QStringLiteral("-1/-100000"));
    EXPECT_EQ(stock(), 4);
    EXPECT_TRUE(check().isEmpty()) << describe(check());
}

// Head office changes a booked row: the old one out of its day, the new one in.
TEST_F(Books, AChangedRowMovesOutOfItsOldKeyIntoItsNewOne)
{
    ship("20261201", "0001", "0", "0", 5);
    run(adminSession(), QStringLiteral("UPDATE 영업출고반품 SET 출고일자 = '20270103', 출고수량 = 4"));
    EXPECT_EQ(day("20261201", "A"), QStringLiteral("0/0"));
    EXPECT_EQ(day("20270103", "A"), QStringLiteral("4/400000"));
    EXPECT_EQ(year("2026", "A"), QStringLiteral("0/0"));
    EXPECT_EQ(year("2027", "A"), QStringLiteral("4/400000"));
    EXPECT_EQ(year("ZZZZ", "A"), QStringLiteral("4/400000"));

    sell("20261215", "0001", "0001", "0", 1, 100000, "A1001-0001");
    run(adminSession(), QStringLiteral("UPDATE 영업판매 SET 작업구분 = '1', 고객코드 = 'A1001-0002'"));
    EXPECT_EQ(day("20261215", "O"), QStringLiteral("0/0"));
    EXPECT_EQ(day("20261215", "E"), QStringLiteral("1/100000"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT 고객번호 || ' ' || 구매구분 FROM 고객포인트")),
              QStringLiteral("A1001-0002 1"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT 판매수량 FROM 판매자료")).toDouble(), -1);
    run(adminSession(), QStringLiteral("DELETE FROM 영업판매"));
    EXPECT_EQ(count(QStringLiteral("판매자료")), 0);
    EXPECT_EQ(count(QStringLiteral("고객포인트")), 0);
    EXPECT_EQ(stock(), 4);
    EXPECT_TRUE(check().isEmpty()) << describe(check());
}

// A slip sent twice is refused by its key on the second posting, and a
// refused statement moves nothing, also when other lines went in before it.
TEST_F(Books, ARefusedPostingMovesNothing)
{
    sell("20261215", "0001", "0001", "0", 1, 100000, QString(), QStringLiteral("key-1"));
    const QString before = day("20261215", "O");
    TableInserter again(session(), QStringLiteral("영업판매"),
                        {"판매일자", "매장코드", "판매번호", "판매연번", "작업구분", "품번", "색상", "사이즈",
                         "판매수량", "실판매금액", "전표키"});
    EXPECT_FALSE(again.insert({"20261215", "A1001", "0002", "0001", "0", kStyle, "10", "100", 1,
                               Fixed4::fromInt(100000), "key-1"}));
    session().rollback();
    ASSERT_TRUE(session().begin());
    sell("20261215", "0003", "0001", "0", 5, 500000);
    session().rollback();
    EXPECT_EQ(day("20261215", "O"), before);
    EXPECT_EQ(count(QStringLiteral("판매자료")), 1);
    EXPECT_TRUE(check().isEmpty()) << describe(check());
}

// Enabling from a day keeps what is older as the opening balance (here an
// older system's running rows without their days) and rebuilds the rest;
// the check names every row that differs, stored and computed.
TEST_F(Books, EnablingFromADayKeepsTheOpeningBalanceAndTheCheckNamesEveryDifference)
{
    QString error;
    ASSERT_TRUE(DisableBooks(adminSession(), &error)) << error.toStdString();
    EXPECT_FALSE(BooksEnabled(adminSession()));
    for (const char* period : {"2025", "ZZZZ"})
        insertRow(QStringLiteral("영업매장년계"),
                  {"매장코드", "발생년", "누계구분", "판매구분", "품번", "색상", "사이즈", "사이즈위치",
                   "수량", "판매금액"},
                  {"A1001", period, "A", "0", kStyle, "10", "100", "03", 10, Fixed4::fromInt(1000000)});
    ship("20261201", "0001", "0", "0", 5);
    sell("20261215", "0001", "0001", "0", 2, 200000, "A1001-0001");
    EXPECT_EQ(day("20261215", "O"), QString()) << "with the books off nothing moves";

    enable(QStringLiteral("20261201"));
    EXPECT_TRUE(BooksEnabled(adminSession()));
    EXPECT_EQ(year("ZZZZ", "A"), QStringLiteral("15/1500000"));
    EXPECT_EQ(year("2025", "A"), QStringLiteral("10/1000000"));
    EXPECT_EQ(day("20261215", "O"), QStringLiteral("2/200000"));
    EXPECT_EQ(stock(), 13);
    EXPECT_EQ(chain().toDouble(), 13);
    EXPECT_EQ(count(QStringLiteral("고객포인트")), 1);
    EXPECT_TRUE(check(QStringLiteral("20261201")).isEmpty()) << describe(check(QStringLiteral("20261201")));
    // Over everything, the older system's 2025 has no days behind it.
    const QList<BooksDifference> all = check();
    ASSERT_EQ(all.size(), 2) << describe(all);
    EXPECT_EQ(all[0].table, QStringLiteral("영업매장년계"));
    EXPECT_EQ(all[0].key, QStringLiteral("A1001 2025 A 0 MJ241001 10 100"));
    EXPECT_EQ(all[0].stored, QStringLiteral("10"));
    EXPECT_EQ(all[0].computed, QStringLiteral("0"));

    // Rows changed behind the books' back are named with both figures.
    run(adminSession(), QStringLiteral("UPDATE 영업매장일계 SET 수량 = 7 WHERE 누계구분 = 'O'"));
    run(adminSession(), QStringLiteral("DELETE FROM 판매자료"));
    run(adminSession(), QStringLiteral("UPDATE 영업전매장누계 SET 수량 = 0"));
    QStringList named;
    for (const BooksDifference& d : check(QStringLiteral("20261201")))
        named << d.table + QLatin1Char(' ') + d.column + QLatin1Char(' ') + d.stored + QLatin1Char(' ') +
                     d.computed;
    EXPECT_TRUE(named.contains(QStringLiteral("영업매장일계 수량 7 2"))) << named.join('|').toStdString();
    EXPECT_TRUE(named.contains(QStringLiteral("영업매장년계 수량 2 7"))) << named.join('|').toStdString();
    EXPECT_TRUE(named.contains(QStringLiteral("판매자료 판매금액 0 200000")))
        << named.join('|').toStdString();
    EXPECT_TRUE(named.contains(QStringLiteral("영업전매장누계 수량 0 13"))) << named.join('|').toStdString();
    // One store's check leaves the chain out and sees only that store.
    EXPECT_TRUE(check(QStringLiteral("20261201"), QStringLiteral("A1002")).isEmpty());
}

TEST_F(Books, TheUpgradeMergesRowsWrittenTwiceBeforeTheTotalsGotTheirKey)
{
    QString error;
    ASSERT_TRUE(DisableBooks(adminSession(), &error)) << error.toStdString();
    execSql(QStringLiteral("DROP INDEX ux_store_day_key"));
    for (int i = 0; i < 3; ++i)
        insertRow(QStringLiteral("영업매장일계"),
                  {"매장코드", "발생일자", "누계구분", "판매구분", "품번", "색상", "사이즈", "사이즈위치",
                   "수량", "판매금액"},
                  {"A1001", "20261201", "A", "0", kStyle, "10", "100", "03", 2, Fixed4::fromInt(200000)});
    QStringList changes;
    ASSERT_TRUE(UpgradeDatabase(adminSession(), &changes, &error)) << error.toStdString();
    EXPECT_EQ(day("20261201", "A"), QStringLiteral("6/600000"));
    EXPECT_EQ(count(QStringLiteral("영업매장일계")), 1);
    bool keyed = false;
    ASSERT_TRUE(RelationExists(adminSession(), QStringLiteral("ux_store_day_key"), &keyed, &error));
    EXPECT_TRUE(keyed);
    EXPECT_TRUE(changes.join(' ').contains(QStringLiteral("영업매장일계")))
        << changes.join(' ').toStdString();
}

} // namespace
