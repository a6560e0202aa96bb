// What a stolen counter login can do to the log of who looked at customers'
// data and to the consent answers, on a secured PostgreSQL server: plain SQL
// typed under store A1001's own login. The log takes new rows in the store's
// own name and login only and shows none back; no row of it is changed or
// removed. Consents are read and added for the store's own customers only.
#include "TestDatabase.h"

#include "db/Session.h"

#include <QSqlError>
#include <QSqlQuery>

using namespace pos::db;

namespace {

struct PrivacyAttack
{
    const char* name;
    const char* sql;
    // true: the statement must fail; false: it may run but must see or change
    // no row (a select counts 0, a write affects none).
    bool refused;
};

void PrintTo(const PrivacyAttack& c, std::ostream* os)
{
    *os << c.name;
}

class PrivacyIsolation : public DbTest, public ::testing::WithParamInterface<PrivacyAttack>
{
protected:
    void SetUp() override
    {
        if (!TestDatabase::postgresRequested())
            GTEST_SKIP() << "row-level security is PostgreSQL's";
        DbTest::SetUp();
        for (const char* store : {"A1001", "A1002"})
            insertRow("공통거래처마스터", {"거래처구분", "거래처코드", "거래처약명", "진행구분"},
                      {"M", store, store, "0"});
        insertRow("공통고객정보", {"고객코드", "성명", "주거래처매장"}, {"A1001-0001", "김민준", "A1001"});
        insertRow("공통고객정보", {"고객코드", "성명", "주거래처매장"}, {"A1002-0001", "박서준", "A1002"});
        for (const char* store : {"A1001", "A1002"})
            insertRow("고객접근기록", {"기록키", "접근일시", "매장코드", "접속계정", "고객코드", "행위"},
                      {QStringLiteral("key-") + store, "2026-12-15 10:00:00", store,
                       QStringLiteral("store_") + QString::fromLatin1(store).toLower(),
                       QString::fromLatin1(store) + QStringLiteral("-0001"), "조회"});
        insertRow("고객동의", {"고객코드", "채널", "동의여부", "응답일자", "응답일시", "매장코드"},
                  {"A1001-0001", "2", "1", "20261215", "2026-12-15 10:00:00", "A1001"});
        insertRow("고객동의", {"고객코드", "채널", "동의여부", "응답일자", "응답일시", "매장코드"},
                  {"A1002-0001", "2", "1", "20261215", "2026-12-15 10:00:00", "A1002"});
    }
};

TEST_P(PrivacyIsolation, IsRefusedOrSeesNothing)
{
    const PrivacyAttack& c = GetParam();
    ASSERT_EQ(session().loginStore(), QStringLiteral("A1001"));
    QSqlQuery q(session().database());
    const bool ran = q.exec(QString::fromUtf8(c.sql));
    if (c.refused) {
        EXPECT_FALSE(ran) << c.name << ": the server ran it";
    } else {
        ASSERT_TRUE(ran) << c.name << ": " << q.lastError().text().toStdString();
        if (q.isSelect()) {
            ASSERT_TRUE(q.next()) << c.name;
            EXPECT_EQ(q.value(0).toLongLong(), 0) << c.name << ": rows of another store were visible";
        } else {
            EXPECT_EQ(q.numRowsAffected(), 0) << c.name << ": rows were changed";
        }
    }
    // Whatever ran, the rows the owner sees are the ones set up.
    EXPECT_EQ(count("고객접근기록"), 2) << c.name;
    EXPECT_EQ(count("고객접근기록 WHERE 고객코드 = 매장코드 || '-0001' AND 행위 = '조회'"), 2) << c.name;
    EXPECT_EQ(count("고객동의"), 2) << c.name;
    EXPECT_EQ(count("고객동의 WHERE 동의여부 = '1'"), 2) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    TheLogAndTheConsents, PrivacyIsolation,
    ::testing::Values(
        // The access log: written, never read, changed or removed by a store.
        PrivacyAttack{"ReadOtherStoresLogRows", "SELECT COUNT(*) FROM 고객접근기록 WHERE 매장코드 = 'A1002'",
                      true},
        PrivacyAttack{"ReadItsOwnLogRows", "SELECT COUNT(*) FROM 고객접근기록", true},
        PrivacyAttack{"ChangeALogRow", "UPDATE 고객접근기록 SET 행위 = '없음' WHERE 매장코드 = 'A1001'",
                      true},
        PrivacyAttack{"DeleteItsOwnLogRows", "DELETE FROM 고객접근기록 WHERE 매장코드 = 'A1001'", true},
        PrivacyAttack{"EmptyTheLog", "TRUNCATE 고객접근기록", true},
        PrivacyAttack{"LogInAnotherStoresName",
                      "INSERT INTO 고객접근기록 (기록키, 접근일시, 매장코드, 접속계정, 행위) VALUES ('x1', "
                      "LOCALTIMESTAMP, 'A1002', 'store_a1001', '조회')",
                      true},
        PrivacyAttack{"LogUnderAnotherLogin",
                      "INSERT INTO 고객접근기록 (기록키, 접근일시, 매장코드, 접속계정, 행위) VALUES ('x2', "
                      "LOCALTIMESTAMP, 'A1001', 'store_a1002', '조회')",
                      true},
        PrivacyAttack{
            "LogWithoutALogin",
            "INSERT INTO 고객접근기록 (기록키, 접근일시, 매장코드, 행위) VALUES ('x3', LOCALTIMESTAMP, "
            "'A1001', '조회')",
            true},
        PrivacyAttack{
            "TakeOverAStoredKeyToHideARow",
            "INSERT INTO 고객접근기록 (기록키, 접근일시, 매장코드, 접속계정, 행위) VALUES ('key-A1002', "
            "LOCALTIMESTAMP, 'A1001', 'store_a1001', '조회') ON CONFLICT (기록키) DO UPDATE SET 행위 = "
            "'없음'",
            true},
        PrivacyAttack{"DropTheGuard", "ALTER TABLE 고객접근기록 DISABLE TRIGGER pos_access_log_guard", true},
        // Consents: the store's own customers' answers, only ever added to.
        PrivacyAttack{"ReadOtherStoresCustomersConsents",
                      "SELECT COUNT(*) FROM 고객동의 WHERE 고객코드 = 'A1002-0001'", false},
        PrivacyAttack{"ConsentForAnotherStoresCustomer",
                      "INSERT INTO 고객동의 (고객코드, 채널, 동의여부, 응답일자, 응답일시, 매장코드) VALUES "
                      "('A1002-0001', '1', '1', '20261215', LOCALTIMESTAMP, 'A1001')",
                      true},
        PrivacyAttack{"ConsentInAnotherStoresName",
                      "INSERT INTO 고객동의 (고객코드, 채널, 동의여부, 응답일자, 응답일시, 매장코드) VALUES "
                      "('A1001-0001', '1', '1', '20261215', LOCALTIMESTAMP, 'A1002')",
                      true},
        PrivacyAttack{"RewriteAConsent", "UPDATE 고객동의 SET 동의여부 = '0' WHERE 고객코드 = 'A1001-0001'",
                      true},
        PrivacyAttack{"EraseAConsent", "DELETE FROM 고객동의 WHERE 고객코드 = 'A1001-0001'", true}),
    [](const ::testing::TestParamInfo<PrivacyAttack>& info) { return std::string(info.param.name); });

// What the store may do works, and not even head office changes the log or
// removes a row younger than a year.
TEST_F(DbTest, TheLogTakesTheStoresOwnRowsAndKeepsThemAYear)
{
    if (!isPostgres())
        GTEST_SKIP() << "the server's rules are PostgreSQL's";
    insertRow("공통거래처마스터", {"거래처구분", "거래처코드", "진행구분"}, {"M", "A1001", "0"});
    insertRow("공통고객정보", {"고객코드", "성명", "주거래처매장"}, {"A1001-0001", "김민준", "A1001"});
    QSqlQuery store(session().database());
    ASSERT_TRUE(
        store.exec("INSERT INTO 고객접근기록 (기록키, 접근일시, 매장코드, 접속계정, 행위) VALUES ('own', "
                   "LOCALTIMESTAMP, 'A1001', 'store_a1001', '조회')"))
        << store.lastError().text().toStdString();
    // Sent again (a reply lost on the way): stored once, without an error.
    ASSERT_TRUE(
        store.exec("INSERT INTO 고객접근기록 (기록키, 접근일시, 매장코드, 접속계정, 행위) VALUES ('own', "
                   "LOCALTIMESTAMP, 'A1001', 'store_a1001', '조회') ON CONFLICT DO NOTHING"))
        << store.lastError().text().toStdString();
    ASSERT_TRUE(
        store.exec("INSERT INTO 고객동의 (고객코드, 채널, 동의여부, 응답일자, 응답일시, 매장코드) VALUES "
                   "('A1001-0001', '1', '1', '20261215', LOCALTIMESTAMP, 'A1001')"))
        << store.lastError().text().toStdString();
    ASSERT_TRUE(store.exec("SELECT COUNT(*) FROM 고객동의") && store.next());
    EXPECT_EQ(store.value(0).toInt(), 1);
    EXPECT_EQ(count("고객접근기록"), 1);

    insertRow("고객접근기록", {"기록키", "접근일시", "매장코드", "접속계정", "행위"},
              {"old", "2020-01-01 10:00:00", "A1001", "store_a1001", "조회"});
    QSqlQuery owner(adminSession().database());
    EXPECT_FALSE(owner.exec("UPDATE 고객접근기록 SET 행위 = '없음'")) << "no row is ever changed";
    EXPECT_FALSE(owner.exec("DELETE FROM 고객접근기록 WHERE 기록키 = 'own'")) << "a row of today stays";
    ASSERT_TRUE(owner.exec("DELETE FROM 고객접근기록 WHERE 기록키 = 'old'"))
        << owner.lastError().text().toStdString();
    EXPECT_EQ(count("고객접근기록"), 1);
}

} // namespace
