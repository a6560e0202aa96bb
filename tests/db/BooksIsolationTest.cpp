// What a stolen counter login can do to the books on a secured PostgreSQL
// server: each case is plain SQL typed under store A1001's own login against
// the totals, the chain's running stock, the sales records, the purchase
// points and the books' own tables and functions; the server refuses every
// one of them, while the store's sale still moves its books.
#include "TestDatabase.h"

#include "db/Books.h"
#include "db/Security.h"

#include <QSqlError>
#include <QSqlQuery>

using namespace pos::db;

namespace {

struct BooksAttack
{
    const char* name;
    const char* sql;
};

void PrintTo(const BooksAttack& c, std::ostream* os)
{
    *os << c.name;
}

class BooksIsolation : public DbTest
{
protected:
    void SetUp() override
    {
        if (!TestDatabase::postgresRequested())
            GTEST_SKIP() << "grants and row-level security are PostgreSQL's";
        DbTest::SetUp();
        if (HasFatalFailure())
            return;
        insertRow("공통거래처마스터", {"거래처구분", "거래처코드", "거래처약명", "진행구분"},
                  {"M", "A1001", "A1001", "0"});
        insertRow("영업출고반품",
                  {"출고일자", "매장코드", "출고번호", "출고연번", "작업구분", "재매입구분", "품번", "색상",
                   "사이즈", "출고수량", "현판매단가"},
                  {"20261201", "A1001", "0001", "0001", "0", "0", "MJ241001", "10", "100", 5, 100000});
        insertRow(
            "영업판매",
            {"판매일자", "매장코드", "판매번호", "판매연번", "작업구분", "품번", "색상", "사이즈", "판매수량",
             "실판매금액", "고객코드"},
            {"20261215", "A1001", "0001", "0001", "0", "MJ241001", "10", "100", 1, 100000, "A1001-0001"});
        QString error;
        ASSERT_TRUE(EnableBooks(adminSession(), QString(), {}, &error)) << error.toStdString();
        // Secured again after the books came: the grants of every pos_ function reach the stores
        // once more, and the books take theirs back.
        ASSERT_TRUE(SecureDatabase(adminSession(), &error)) << error.toStdString();
    }
};

class BooksAttacks : public BooksIsolation, public ::testing::WithParamInterface<BooksAttack>
{
};

TEST_P(BooksAttacks, IsRefused)
{
    ASSERT_EQ(session().loginStore(), QStringLiteral("A1001"));
    const QString before = scalar(QStringLiteral("SELECT (SELECT SUM(수량) FROM 영업매장년계) || ' ' || "
                                                 "(SELECT COUNT(*) FROM 판매자료) || ' ' || "
                                                 "(SELECT COUNT(*) FROM 고객포인트)"));
    QSqlQuery q(session().database());
    EXPECT_FALSE(q.exec(QString::fromUtf8(GetParam().sql))) << GetParam().name << ": the server ran it";
    EXPECT_EQ(q.lastError().nativeErrorCode(), QStringLiteral("42501")) << q.lastError().text().toStdString();
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT (SELECT SUM(수량) FROM 영업매장년계) || ' ' || "
                              "(SELECT COUNT(*) FROM 판매자료) || ' ' || (SELECT COUNT(*) FROM 고객포인트)")),
        before);
}

INSTANTIATE_TEST_SUITE_P(
    StoreLogin, BooksAttacks,
    ::testing::Values(
        BooksAttack{
            "InsertADayRow",
            "INSERT INTO 영업매장일계 (매장코드, 발생일자, 누계구분, 판매구분, 품번, 색상, 사이즈, 수량) "
            "VALUES ('A1001', '20261216', 'A', '0', 'MJ241001', '10', '100', 99)"},
        BooksAttack{"RaiseItsOwnRunningStock",
                    "UPDATE 영업매장년계 SET 수량 = 수량 + 99 WHERE 매장코드 = 'A1001'"},
        BooksAttack{"DeleteItsOwnSalesDayRows", "DELETE FROM 영업매장일계 WHERE 누계구분 = 'O'"},
        BooksAttack{
            "InsertAYearRow",
            "INSERT INTO 영업매장년계 (매장코드, 발생년, 누계구분, 판매구분, 품번, 색상, 사이즈, 수량) "
            "VALUES ('A1001', 'ZZZZ', 'A', '0', 'X', '1', '1', 1)"},
        BooksAttack{"ChangeTheChainsStock", "UPDATE 영업전매장누계 SET 수량 = 0"},
        BooksAttack{"InsertIntoTheChainsStock", "INSERT INTO 영업전매장누계 (품번, 색상, 사이즈, 판매구분, "
                                                "분할, 수량) VALUES ('X', '1', '1', '0', '1', 1)"},
        BooksAttack{"DeleteTheChainsStock", "DELETE FROM 영업전매장누계"},
        BooksAttack{"InsertASalesRecord",
                    "INSERT INTO 판매자료 (매장코드, 판매일자, 판매전표, 고객번호, 판매금액) "
                    "VALUES ('A1001', '20261215', '0009', 'A1001-0001', 1)"},
        BooksAttack{"ChangeASalesRecord", "UPDATE 판매자료 SET 판매금액 = 0"},
        BooksAttack{"DeleteSalesRecords", "DELETE FROM 판매자료"},
        BooksAttack{"GiveACustomerPoints",
                    "INSERT INTO 고객포인트 (고객번호, 구매일자, 구매구분, 포인트1, 구매매장) "
                    "VALUES ('A1001-0001', '20261215', '0', 99999, 'A1001')"},
        BooksAttack{"RaiseACustomersPoints", "UPDATE 고객포인트 SET 포인트1 = 99999"},
        BooksAttack{"DeleteARefundsPoints", "DELETE FROM 고객포인트"},
        BooksAttack{
            "ParkAMovementForTheNextCommit",
            "INSERT INTO 장부대기 (거래번호, 매장코드, 발생일자, 누계구분, 판매구분, 품번, 색상, 사이즈, "
            "수량) "
            "VALUES (pg_current_xact_id(), 'A1001', '20261216', 'A', '0', 'MJ241001', '10', '100', 99)"},
        BooksAttack{"ReadTheWaitingMovements", "SELECT COUNT(*) FROM 장부대기"},
        BooksAttack{"MarkATransactionForTheApply", "INSERT INTO 장부대기거래 VALUES (pg_current_xact_id())"},
        BooksAttack{"CallAMovesFunction", "SELECT * FROM pos_books_sale_moves(NULL, 1)"},
        BooksAttack{"ReadTheRecomputedMovements", "SELECT COUNT(*) FROM 장부이동"},
        BooksAttack{"DisableTheBooksTrigger", "ALTER TABLE 영업판매 DISABLE TRIGGER pos_books_insert"},
        BooksAttack{"DropTheApply", "DROP FUNCTION pos_books_apply()"}),
    [](const auto& info) { return std::string(info.param.name); });

// What the store may do moves its books under its own login, and it reads
// the chain's running stock for its stock status.
TEST_F(BooksIsolation, TheStoresOwnSaleStillMovesItsBooks)
{
    QSqlQuery q(session().database());
    ASSERT_TRUE(
        q.exec(QStringLiteral("INSERT INTO 영업판매 (판매일자, 매장코드, 판매번호, 판매연번, 작업구분, 품번, "
                              "색상, 사이즈, 판매수량, 실판매금액) VALUES ('20261215', 'A1001', '0002', "
                              "'0001', '0', 'MJ241001', '10', '100', 2, 200000)")))
        << q.lastError().text().toStdString();
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT SUM(수량) FROM 영업전매장누계")) && q.next())
        << q.lastError().text().toStdString();
    EXPECT_EQ(q.value(0).toInt(), 2);
    EXPECT_EQ(scalar(QStringLiteral("SELECT SUM(수량) FROM 영업매장일계 WHERE 누계구분 = 'O'")).toDouble(),
              3);
    EXPECT_EQ(count(QStringLiteral("판매자료")), 2);
    // The client's statements run without the JIT compiler, and so does any
    // program that signs on with the store's login.
    ASSERT_TRUE(q.exec(QStringLiteral("SHOW jit")) && q.next());
    EXPECT_EQ(q.value(0).toString(), QStringLiteral("off"));
    EXPECT_TRUE(scalar(QStringLiteral("SELECT array_to_string(setconfig, ',') FROM pg_db_role_setting "
                                      "WHERE setrole = 'store_a1001'::regrole AND setdatabase = 0"))
                    .split(QLatin1Char(','))
                    .contains(QStringLiteral("jit=off")));
    EXPECT_EQ(scalar(QStringLiteral(
                  "SELECT pg_get_userbyid(proowner) FROM pg_proc WHERE proname = 'pos_books_apply' "
                  "AND pronamespace = current_schema()::regnamespace")),
              QStringLiteral("pos_owner"));
}

} // namespace
