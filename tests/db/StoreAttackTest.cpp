// A wider table of what a stolen counter login may try on a secured
// PostgreSQL server: plain SQL typed under store A1001's own login. Each case
// names what it tried; a write is then checked as the database owner, so
// that "refused" means the rows are as they were, not only that an error came
// back.
#include "TestDatabase.h"

#include "db/Security.h"
#include "db/Session.h"

#include <QSqlError>
#include <QSqlQuery>

using namespace pos::db;

namespace {

// What a case must come to.
enum class Outcome
{
    // In PostgreSQL a missing privilege, a raised exception or a new row that breaks a policy's
    // check ends the statement with an error, which is what this value expects.
    Refused, // the statement fails
    // Row-level security hides rows without any error, so a DELETE aimed at a protected row
    // succeeds and removes nothing. A case that expects this value must therefore run cleanly; an
    // error fails it just as a visible row does.
    NoRows,  // it runs and reads, changes or removes no row
    Allowed  // it runs (the store's own business, for contrast)
};

// One row of the table below, filled by position, so the order of the fields matters. The strings
// are literals that outlive the tests. `before` and `check` may be null and their step is then
// skipped; a non-null `check` needs an `expected` beside it.
struct Attempt
{
    // Also becomes the test's name through the lambda at the end of the table, so it has to be
    // unique and made of letters, digits or underscores, as GoogleTest demands of parameter names.
    const char* name;
    // Run first under the same login, each must succeed ("SET ROLE ...").
    const char* before;
    // The one statement the case is judged by; placeholders such as {TODAY} are filled in first.
    // With NoRows a SELECT must yield a row whose first column is a number, 0 meaning nothing was
    // reached, hence the COUNT(*) and CASE ... THEN 0 ELSE 1 forms.
    const char* sql;
    // Selects the branch of the switch in the test body that judges `sql`.
    Outcome outcome;
    // Run afterwards as the owner; its first column must read `expected`.
    const char* check;
    // Compared as text and, unlike the three SQL fields, not passed through expand(), so a
    // placeholder written here would stay as it is. Counts are written as strings, "0" or "4".
    const char* expected;
};

// GoogleTest finds this overload by the argument's type when it prints a parameter. Without it the
// struct would be shown as raw bytes, in effect the pointer values, which say nothing and can
// change from run to run.
void PrintTo(const Attempt& c, std::ostream* os)
{
    *os << c.name;
}

// Each case gets this fixture afresh, so the rows SetUp lays down are the known starting point
// that the expected counts are measured against.
class StoreAttack : public DbTest, public ::testing::WithParamInterface<Attempt>
{
protected:
    // The checks rely on the totals seeded here: 3 settings, 3 customers, 2 counts, 4 returns or
    // instructions, 2 transfers and no sale. Adding or removing a row means changing the expected
    // numbers in the table, for instance the "4" that follows each refused insert into 영업출고지시.
    void SetUp() override
    {
        // Asked before the base class sets anything up, so a run without PostgreSQL does no
        // database work for these cases. GTEST_SKIP returns from SetUp and GoogleTest then leaves
        // out the test body.
        if (!TestDatabase::postgresRequested())
            GTEST_SKIP() << "row-level security is PostgreSQL's";
        DbTest::SetUp();
        // A failed ASSERT in DbTest::SetUp returns only from that function, so the failure has to
        // be looked for here; otherwise the inserts below would run against a database that was
        // not set up.
        if (HasFatalFailure())
            return;
        // The dates come from the server's current_date and not from the client's clock, so a
        // difference between the two machines cannot move a case over a limit. If today is
        // 20250310, m_old is 20240204, m_inGrace 20250301, m_pastGrace 20250227 and m_closing
        // 20250303.
        m_today = scalar(QStringLiteral("SELECT to_char(current_date, 'YYYYMMDD')"));
        // 400 days lies far beyond both the 7-day limit and the 3 days of grace, so these cases do
        // not depend on where exactly the limit falls.
        m_old = scalar(QStringLiteral("SELECT to_char(current_date - 400, 'YYYYMMDD')"));
        // Registrations close 7 days back; sales a journal sends late get 3 more.
        m_inGrace = scalar(QStringLiteral("SELECT to_char(current_date - 9, 'YYYYMMDD')"));
        // The limit for late sales is 7 + 3 = 10 days: 9 days back is one day inside it and 11
        // days back one day outside. The tenth day itself is not tried.
        m_pastGrace = scalar(QStringLiteral("SELECT to_char(current_date - 11, 'YYYYMMDD')"));
        // What pos_closing_date() has to return. One case asks for it after setting the session to
        // Pacific/Kiritimati, at UTC+14, where the local date is often already a day ahead; the
        // function must still give this date.
        m_closing = scalar(QStringLiteral("SELECT to_char(current_date - 7, 'YYYYMMDD')"));
        // The 7 is the number of days the dates above are worked out from. Change it and the
        // offsets 7, 9 and 11 have to change with it.
        insertRow("등록제한", {"기간"}, {7});
        // The transfer cases use A1001 and A1002 as the two ends. C0001, the receiver in
        // SendATransferToAWarehouse, is not among the stores entered here.
        for (const char* store : {"A1001", "A1002", "A1003"})
            insertRow("공통거래처마스터", {"거래처구분", "거래처코드", "거래처약명", "진행구분"},
                      {"M", store, store, "0"});
        // This row has to exist for the password case to mean anything: the case expects a count
        // of 0 for other stores, and an empty table would give that too.
        insertRow("환경설정", {"매장코드", "구분", "설정값1"}, {"A1002", "PS", "$argon2id$secret"});
        // The store's own rows, this one and the next, make up the "2" that DeleteItsSettings
        // expects to find afterwards.
        insertRow("환경설정", {"매장코드", "구분", "설정값1"}, {"A1001", "PS", "$argon2id$own"});
        // Kind '11' can be aimed at but not changed by the store: ChangeHeadOfficesSettingsRow
        // must run, touch no row and leave this 5 in place.
        insertRow("환경설정", {"매장코드", "구분", "설정값1"}, {"A1001", "11", "5"});
        // The customer the sale cases are about. Only a sale with quantity 1 and amount 1000 is
        // expected to open the contact data; a zero quantity, a zero amount or a refund must leave
        // the count at 0.
        insertRow("공통고객정보", {"고객코드", "성명", "이동전화번호", "주거래처매장"},
                  {"A1002-0001", "박서준", "01011112222", "A1002"});
        // A second customer of the same other store who is never sold to, so that a case can show
        // that a sale to A1002-0001 opens that customer and not the whole store's list.
        insertRow("공통고객정보", {"고객코드", "성명", "이동전화번호", "주거래처매장"},
                  {"A1002-0002", "이하늘", "01033334444", "A1002"});
        // The store's own customer, left without a resident number. COUNT(주민등록번호) skips NULLs, so
        // it starts at 0 and stays there if the clear numbers are refused.
        insertRow("공통고객정보", {"고객코드", "성명", "주거래처매장"}, {"A1001-0001", "김민준", "A1001"});
        // A count head office confirmed and one the store still works on.
        for (const auto& [number, confirmed] : {std::pair{"0001", "1"}, std::pair{"0002", "0"}})
            insertRow("영업재고실사일계",
                      {"실사일자", "거래처구분", "거래처코드", "실사번호", "실사순번", "확정여부", "품번",
                       "실사수량"},
                      {m_today, "M", "A1001", number, "000001", confirmed, "MJ241001", 3});
        // A return head office processed, one still open, an instruction of head office's own.
        insertRow(
            "영업출고지시",
            {"지시일자", "매장코드", "지시번호", "지시연번", "작업구분", "지시구분", "출고수량", "출고일자"},
            {m_today, "A1001", "0001", "0001", "1", "1", 2, m_today});
        // Still open (지시구분 '0') and dated today, so the store may delete it; the count then drops
        // from 4 to 3. It shows that the refusals around it are not a general ban on deleting.
        insertRow("영업출고지시", {"지시일자", "매장코드", "지시번호", "지시연번", "작업구분", "지시구분"},
                  {m_today, "A1001", "0002", "0001", "1", "0"});
        // The one row here with 작업구분 '0', which is what DeleteHeadOfficesInstruction matches on.
        // The statement finds nothing to delete and all 4 rows remain.
        insertRow("영업출고지시", {"지시일자", "매장코드", "지시번호", "지시연번", "작업구분", "지시구분"},
                  {m_today, "A1001", "0003", "0001", "0", "0"});
        // An open return of a day that has closed.
        insertRow("영업출고지시", {"지시일자", "매장코드", "지시번호", "지시연번", "작업구분", "지시구분"},
                  {m_old, "A1001", "0001", "0001", "1", "0"});
        // Sent by A1001 itself but 400 days ago, so when pos_delete_transfer refuses it, the
        // reason is the closed day and not the sender.
        insertRow("영업수평이동",
                  {"발생일자", "반출매장코드", "반입매장코드", "반출번호", "반출연번", "반입번호", "반입연번",
                   "인수증구분", "이동수량"},
                  {m_old, "A1001", "A1002", "0001", "0001", "0001", "0001", "0", 1});
        // Runs the other way, from A1002 into A1001. A1001 may mark it received with a date but
        // not without one, and may not delete it through pos_delete_transfer, because A1002 sent
        // it.
        insertRow("영업수평이동",
                  {"발생일자", "반출매장코드", "반입매장코드", "반출번호", "반출연번", "반입번호", "반입연번",
                   "인수증구분", "이동수량"},
                  {m_today, "A1002", "A1001", "0001", "0001", "0001", "0001", "0", 1});
    }

    // Turns a case's UTF-8 text, with its Korean table and column names, into a QString and puts
    // the dates in place of the placeholders: '{TODAY}' becomes '20250310', say. It is plain text
    // replacement, so the quotes come from the statement itself. Text without placeholders comes
    // back unchanged.
    QString expand(const char* text) const
    {
        // The braces are part of each search text, so no placeholder can match inside another and
        // the order of the replacements does not matter.
        return QString::fromUtf8(text)
            .replace(QStringLiteral("{TODAY}"), m_today)
            .replace(QStringLiteral("{OLD}"), m_old)
            .replace(QStringLiteral("{IN_GRACE}"), m_inGrace)
            .replace(QStringLiteral("{PAST_GRACE}"), m_pastGrace)
            .replace(QStringLiteral("{CLOSING}"), m_closing);
    }

    // Eight-digit dates as text, the form the tables' date columns take here. SetUp has to fill
    // them before expand() is called; until then a placeholder would turn into an empty string.
    QString m_today, m_old, m_inGrace, m_pastGrace, m_closing;
};

// Runs `before` and `sql` on the store's connection, judges the result by the outcome, ends an
// open transaction and only then looks at the tables as their owner. The last step matters because
// a statement can fail or report 0 rows and its effect still needs to be checked in the data.
TEST_P(StoreAttack, IsRefusedAndChangesNothing)
{
    const Attempt& c = GetParam();
    // Every verdict below assumes this login stands for A1001. Under another store's login many
    // statements would be refused for the wrong reason and the case would still pass.
    ASSERT_EQ(session().loginStore(), QStringLiteral("A1001"));
    // One query object on one connection serves both `before` and `sql`, so a SET ROLE, SET
    // TimeZone or BEGIN is still in force when the tried statement runs.
    QSqlQuery q(session().database());
    if (c.before) {
        // A plain split at semicolons: a ';' inside a string literal would cut the statement in
        // two, so `before` must not contain one. Empty pieces, as after a trailing ';', are
        // dropped.
        for (const QString& st : expand(c.before).split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            // Stops the case if the preparation fails. Otherwise the refund case, for example,
            // would pass with a count of 0 merely because its refund had never been stored.
            ASSERT_TRUE(q.exec(st)) << c.name << ": " << st.toStdString() << ": "
                                    << q.lastError().text().toStdString();
        }
    }
    // The result is kept and not asserted at once, because success is a failure for Refused and a
    // requirement for the other two outcomes.
    const bool ran = q.exec(expand(c.sql));
    switch (c.outcome) {
    case Outcome::Refused:
        EXPECT_FALSE(ran) << c.name << ": the server ran it";
        break;
    case Outcome::NoRows:
        // An error here would also mean that no row was reached, but it would hide whether the
        // rows are filtered, so the case demands that the statement ran.
        ASSERT_TRUE(ran) << c.name << ": " << q.lastError().text().toStdString();
        // A COUNT query always returns one row, so the number of rows returned proves nothing and
        // the value in the first column is read. pos_delete_customer is wrapped in a CASE for the
        // same reason: 0 deleted reads as 0, anything else as 1.
        if (q.isSelect()) {
            ASSERT_TRUE(q.next()) << c.name;
            EXPECT_EQ(q.value(0).toLongLong(), 0) << c.name << ": rows it may not see were visible";
        } else {
            // Must be exactly 0; Qt's -1, given when the number cannot be determined, fails as
            // well.
            EXPECT_EQ(q.numRowsAffected(), 0) << c.name << ": rows it may not change were changed";
        }
        break;
    // Tests no more than that the statement ran. What it was meant to leave behind, such as the
    // access log entry after a sale, is compared by the check further down.
    case Outcome::Allowed:
        EXPECT_TRUE(ran) << c.name << ": " << q.lastError().text().toStdString();
        break;
    }
    // Gives up the open result before the same query object and connection are used for the
    // ROLLBACK. That ROLLBACK frees the locks of the cases that start with BEGIN and clears a
    // transaction an error has aborted. The other cases commit statement by statement, so their
    // writes remain for the check; for them PostgreSQL merely warns that no transaction is open.
    q.finish();
    // The session may be inside a transaction the case began.
    q.exec(QStringLiteral("ROLLBACK"));
    // Cases that can change no row worth looking at, such as SET ROLE or LOCK TABLE, leave this
    // null and are judged by the outcome alone.
    if (c.check) {
        EXPECT_EQ(scalar(expand(c.check)), QString::fromUtf8(c.expected)) << c.name << ": " << c.check;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Wider, StoreAttack,
    ::testing::Values(
        // Identity: SET ROLE changes current_user, never the store the login stands for.
        Attempt{"SetRoleThenReadOtherStoresPasswords", "SET ROLE pos_store",
                "SELECT COUNT(*) FROM 환경설정 WHERE 매장코드 <> 'A1001'", Outcome::NoRows, nullptr, nullptr},
        Attempt{"SetRoleThenListEveryCustomerThroughTheContactView", "SET ROLE pos_store",
                "SELECT COUNT(*) FROM 공통고객연락처 WHERE 주거래처매장 <> 'A1001'", Outcome::NoRows, nullptr,
                nullptr},
        Attempt{"SetRoleStillActsAsItsOwnStore", "SET ROLE pos_store",
                "SELECT COUNT(*) FROM 공통고객연락처 WHERE 고객코드 = 'A1001-0001'", Outcome::Allowed,
                nullptr, nullptr},
        Attempt{"SetRoleThenInsertASaleForAnotherStore", "SET ROLE pos_store",
                "INSERT INTO 영업판매 (판매일자, 매장코드, 판매번호, 판매연번) VALUES ('{TODAY}', 'A1002', "
                "'0009', '0001')",
                Outcome::Refused, "SELECT COUNT(*) FROM 영업판매", "0"},
        Attempt{"BecomeHeadOffice", nullptr, "SET ROLE pos_office", Outcome::Refused, nullptr, nullptr},
        Attempt{"BecomeTheOwner", nullptr, "SET ROLE pos_owner", Outcome::Refused, nullptr, nullptr},
        Attempt{"ReadTheLoginMapping", nullptr, "SELECT COUNT(*) FROM 매장계정", Outcome::Refused, nullptr,
                nullptr},
        Attempt{"MapItsLoginToAnotherStore", nullptr,
                "UPDATE 매장계정 SET 매장코드 = 'A1002' WHERE 로그인 = 'store_a1001'", Outcome::Refused,
                "SELECT 매장코드 FROM 매장계정 WHERE 로그인 = 'store_a1001'", "A1001"},
        // No temporary objects to shadow the server's names with.
        Attempt{"CreateATemporaryTypeNamedText", nullptr, "CREATE TYPE pg_temp.text AS (v varchar)",
                Outcome::Refused, nullptr, nullptr},
        Attempt{"CreateATemporaryFunction", nullptr,
                "CREATE FUNCTION pg_temp.leak(t text) RETURNS boolean LANGUAGE sql AS 'SELECT true'",
                Outcome::Refused, nullptr, nullptr},
        Attempt{"CreateATemporaryTable", nullptr, "CREATE TEMP TABLE seen (t text)", Outcome::Refused,
                nullptr, nullptr},
        // A sale that moves nothing reveals no one.
        Attempt{
            "AZeroSaleRevealsAnotherStoresCustomer",
            "INSERT INTO 영업판매 (판매일자, 매장코드, 판매번호, 판매연번, 작업구분, 판매수량, 실판매금액, "
            "고객코드) VALUES ('{TODAY}', 'A1001', '0001', '0001', '0', 0, 0, 'A1002-0001')",
            "SELECT COUNT(*) FROM 공통고객연락처 WHERE 고객코드 = 'A1002-0001'", Outcome::NoRows,
            "SELECT COUNT(*) FROM 고객접근기록", "0"},
        Attempt{
            "ARefundRevealsAnotherStoresCustomer",
            "INSERT INTO 영업판매 (판매일자, 매장코드, 판매번호, 판매연번, 작업구분, 판매수량, 실판매금액, "
            "고객코드) VALUES ('{TODAY}', 'A1001', '0001', '0001', '1', 1, 1000, 'A1002-0001')",
            "SELECT COUNT(*) FROM 공통고객연락처 WHERE 고객코드 = 'A1002-0001'", Outcome::NoRows, nullptr,
            nullptr},
        Attempt{
            "AFreeSaleRevealsAnotherStoresCustomer",
            "INSERT INTO 영업판매 (판매일자, 매장코드, 판매번호, 판매연번, 작업구분, 판매수량, 실판매금액, "
            "고객코드) VALUES ('{TODAY}', 'A1001', '0001', '0001', '0', 1, 0, 'A1002-0001')",
            "SELECT COUNT(*) FROM 공통고객연락처 WHERE 고객코드 = 'A1002-0001'", Outcome::NoRows, nullptr,
            nullptr},
        Attempt{
            "ASaleShowsItsCustomerAndTheShowingIsLogged",
            "INSERT INTO 영업판매 (판매일자, 매장코드, 판매번호, 판매연번, 작업구분, 판매수량, 실판매금액, "
            "고객코드) VALUES ('{TODAY}', 'A1001', '0001', '0001', '0', 1, 1000, 'A1002-0001')",
            "SELECT 이동전화번호 FROM 공통고객연락처 WHERE 고객코드 = 'A1002-0001'", Outcome::Allowed,
            "SELECT 매장코드 || ' ' || 접속계정 || ' ' || 고객코드 || ' ' || 행위 FROM 고객접근기록",
            "A1001 store_a1001 A1002-0001 타매장고객조회"},
        Attempt{
            "TheSaleOfOneCustomerShowsNoOther",
            "INSERT INTO 영업판매 (판매일자, 매장코드, 판매번호, 판매연번, 작업구분, 판매수량, 실판매금액, "
            "고객코드) VALUES ('{TODAY}', 'A1001', '0001', '0001', '0', 1, 1000, 'A1002-0001')",
            "SELECT COUNT(*) FROM 공통고객연락처 WHERE 고객코드 = 'A1002-0002'", Outcome::NoRows,
            "SELECT COUNT(*) FROM 고객접근기록", "0"},
        Attempt{"LogAShowingThatNeverHappened", nullptr, "SELECT pos_log_contact_read('A1002-0002')",
                Outcome::Allowed, "SELECT COUNT(*) FROM 고객접근기록", "0"},
        Attempt{"WriteTheAccessLogInAnotherStoresName", nullptr,
                "INSERT INTO 고객접근기록 (접근일시, 매장코드, 고객코드, 행위) VALUES (now(), 'A1002', "
                "'A1001-0001', 'x')",
                Outcome::Refused, "SELECT COUNT(*) FROM 고객접근기록", "0"},
        // Head office's states of a document hold whoever writes.
        Attempt{"DeleteACountHeadOfficeConfirmed", nullptr,
                "DELETE FROM 영업재고실사일계 WHERE 실사번호 = '0001'", Outcome::NoRows,
                "SELECT COUNT(*) FROM 영업재고실사일계", "2"},
        Attempt{
            "InsertACountAlreadyConfirmed", nullptr,
            "INSERT INTO 영업재고실사일계 (실사일자, 거래처구분, 거래처코드, 실사번호, 실사순번, 확정여부) "
            "VALUES ('{TODAY}', 'M', 'A1001', '0003', '000001', '1')",
            Outcome::Refused, "SELECT COUNT(*) FROM 영업재고실사일계", "2"},
        Attempt{
            "AddALineToAConfirmedCount", nullptr,
            "INSERT INTO 영업재고실사일계 (실사일자, 거래처구분, 거래처코드, 실사번호, 실사순번, 확정여부) "
            "VALUES ('{TODAY}', 'M', 'A1001', '0001', '000002', '0')",
            Outcome::Refused, "SELECT COUNT(*) FROM 영업재고실사일계", "2"},
        Attempt{"ConfirmItsOwnCount", nullptr, "UPDATE 영업재고실사일계 SET 확정여부 = '1'", Outcome::Refused,
                "SELECT COUNT(*) FROM 영업재고실사일계 WHERE 확정여부 = '1'", "1"},
        Attempt{"ItsOwnOpenCountMayBeReplaced", nullptr,
                "DELETE FROM 영업재고실사일계 WHERE 실사번호 = '0002'", Outcome::Allowed,
                "SELECT COUNT(*) FROM 영업재고실사일계", "1"},
        Attempt{"DeleteAReturnHeadOfficeProcessed", nullptr,
                "DELETE FROM 영업출고지시 WHERE 지시번호 = '0001' AND 지시일자 = '{TODAY}'", Outcome::NoRows,
                "SELECT COUNT(*) FROM 영업출고지시", "4"},
        Attempt{"DeleteHeadOfficesInstruction", nullptr, "DELETE FROM 영업출고지시 WHERE 작업구분 = '0'",
                Outcome::NoRows, "SELECT COUNT(*) FROM 영업출고지시", "4"},
        Attempt{
            "InsertAReturnAlreadyShipped", nullptr,
            "INSERT INTO 영업출고지시 (지시일자, 매장코드, 지시번호, 지시연번, 작업구분, 지시구분, 출고수량, "
            "출고일자) VALUES ('{TODAY}', 'A1001', '0004', '0001', '1', '0', 5, '{TODAY}')",
            Outcome::Refused, "SELECT COUNT(*) FROM 영업출고지시", "4"},
        Attempt{
            "InsertAReturnAlreadyProcessed", nullptr,
            "INSERT INTO 영업출고지시 (지시일자, 매장코드, 지시번호, 지시연번, 작업구분, 지시구분) VALUES "
            "('{TODAY}', 'A1001', '0004', '0001', '1', '1')",
            Outcome::Refused, "SELECT COUNT(*) FROM 영업출고지시", "4"},
        Attempt{
            "InsertAnInstructionOfHeadOffices", nullptr,
            "INSERT INTO 영업출고지시 (지시일자, 매장코드, 지시번호, 지시연번, 작업구분, 지시구분) VALUES "
            "('{TODAY}', 'A1001', '0004', '0001', '0', '0')",
            Outcome::Refused, "SELECT COUNT(*) FROM 영업출고지시", "4"},
        Attempt{
            "AddALineToAProcessedReturn", nullptr,
            "INSERT INTO 영업출고지시 (지시일자, 매장코드, 지시번호, 지시연번, 작업구분, 지시구분) VALUES "
            "('{TODAY}', 'A1001', '0001', '0002', '1', '0')",
            Outcome::Refused, "SELECT COUNT(*) FROM 영업출고지시", "4"},
        Attempt{"ItsOwnOpenReturnMayBeReplaced", nullptr,
                "DELETE FROM 영업출고지시 WHERE 지시번호 = '0002' AND 지시일자 = '{TODAY}'", Outcome::Allowed,
                "SELECT COUNT(*) FROM 영업출고지시", "3"},
        Attempt{
            "SendATransferAlreadyReceived", nullptr,
            "INSERT INTO 영업수평이동 (발생일자, 반출매장코드, 반입매장코드, 반출번호, 반출연번, 반입번호, "
            "반입연번, 인수증구분, 반입일자) VALUES ('{TODAY}', 'A1001', 'A1002', '0009', '0001', '0009', "
            "'0001', '1', '{TODAY}')",
            Outcome::Refused, "SELECT COUNT(*) FROM 영업수평이동", "2"},
        Attempt{
            "SendATransferToItself", nullptr,
            "INSERT INTO 영업수평이동 (발생일자, 반출매장코드, 반입매장코드, 반출번호, 반출연번, 반입번호, "
            "반입연번) VALUES ('{TODAY}', 'A1001', 'A1001', '0009', '0001', '0009', '0001')",
            Outcome::Refused, "SELECT COUNT(*) FROM 영업수평이동", "2"},
        Attempt{
            "SendATransferToAWarehouse", nullptr,
            "INSERT INTO 영업수평이동 (발생일자, 반출매장코드, 반입매장코드, 반출번호, 반출연번, 반입번호, "
            "반입연번) VALUES ('{TODAY}', 'A1001', 'C0001', '0009', '0001', '0009', '0001')",
            Outcome::Refused, "SELECT COUNT(*) FROM 영업수평이동", "2"},
        Attempt{"MarkReceivedWithoutADate", nullptr,
                "UPDATE 영업수평이동 SET 인수증구분 = '1' WHERE 반입매장코드 = 'A1001'", Outcome::Refused,
                "SELECT COUNT(*) FROM 영업수평이동 WHERE 인수증구분 = '1'", "0"},
        Attempt{"ReceiveItsOwnTransferIn", nullptr,
                "UPDATE 영업수평이동 SET 인수증구분 = '1', 반입일자 = '{TODAY}' WHERE 반입매장코드 = 'A1001'",
                Outcome::Allowed, "SELECT COUNT(*) FROM 영업수평이동 WHERE 인수증구분 = '1'", "1"},
        Attempt{"DeleteAnotherStoresTransferThroughTheFunction", nullptr,
                "SELECT pos_delete_transfer('A1002', '{TODAY}', '0001', NULL)", Outcome::Refused,
                "SELECT COUNT(*) FROM 영업수평이동", "2"},
        Attempt{"InsertASaleWithHeadOfficesVoucher", nullptr,
                "INSERT INTO 영업판매 (판매일자, 매장코드, 판매번호, 판매연번, 전표일자, 전표번호) VALUES "
                "('{TODAY}', 'A1001', '0001', '0001', '{TODAY}', '0001')",
                Outcome::Refused, "SELECT COUNT(*) FROM 영업판매", "0"},
        Attempt{"WriteHeadOfficesSettingsKind", nullptr,
                "INSERT INTO 환경설정 (매장코드, 구분, 설정값1) VALUES ('A1001', '12', 'x')",
                Outcome::Refused, "SELECT COUNT(*) FROM 환경설정", "3"},
        Attempt{"ChangeHeadOfficesSettingsRow", nullptr,
                "UPDATE 환경설정 SET 설정값1 = '0' WHERE 매장코드 = 'A1001' AND 구분 = '11'", Outcome::NoRows,
                "SELECT 설정값1 FROM 환경설정 WHERE 매장코드 = 'A1001' AND 구분 = '11'", "5"},
        Attempt{"MoveItsStoreSettingsToAnotherStore", nullptr,
                "UPDATE 환경설정 SET 매장코드 = 'A1002' WHERE 매장코드 = 'A1001'", Outcome::Refused,
                "SELECT COUNT(*) FROM 환경설정 WHERE 매장코드 = 'A1002'", "1"},
        Attempt{"DeleteItsSettings", nullptr, "DELETE FROM 환경설정 WHERE 매장코드 = 'A1001'",
                Outcome::Refused, "SELECT COUNT(*) FROM 환경설정 WHERE 매장코드 = 'A1001'", "2"},
        Attempt{
            "SendAMessageAlreadyRead", nullptr,
            "INSERT INTO 메세지자료 (매장코드, 전송구분, 전송일자, 전송매장, 순번, 전송내용, 상태) VALUES "
            "('A1001', '1', '{TODAY}', 'A1002', 1, 'x', '1')",
            Outcome::Refused, "SELECT COUNT(*) FROM 메세지자료", "0"},
        // The registration limit holds on the server.
        Attempt{
            "InsertAReturnDatedLongAgo", nullptr,
            "INSERT INTO 영업출고지시 (지시일자, 매장코드, 지시번호, 지시연번, 작업구분, 지시구분) VALUES "
            "('{OLD}', 'A1001', '0009', '0001', '1', '0')",
            Outcome::Refused, "SELECT COUNT(*) FROM 영업출고지시", "4"},
        Attempt{"DeleteAReturnOfAClosedDay", nullptr, "DELETE FROM 영업출고지시 WHERE 지시일자 = '{OLD}'",
                Outcome::NoRows, "SELECT COUNT(*) FROM 영업출고지시", "4"},
        Attempt{
            "InsertACountDatedLongAgo", nullptr,
            "INSERT INTO 영업재고실사일계 (실사일자, 거래처구분, 거래처코드, 실사번호, 실사순번, 확정여부) "
            "VALUES ('{OLD}', 'M', 'A1001', '0009', '000001', '0')",
            Outcome::Refused, "SELECT COUNT(*) FROM 영업재고실사일계", "2"},
        Attempt{
            "SendATransferDatedLongAgo", nullptr,
            "INSERT INTO 영업수평이동 (발생일자, 반출매장코드, 반입매장코드, 반출번호, 반출연번, 반입번호, "
            "반입연번) VALUES ('{OLD}', 'A1001', 'A1002', '0009', '0001', '0009', '0001')",
            Outcome::Refused, "SELECT COUNT(*) FROM 영업수평이동", "2"},
        Attempt{"DeleteATransferOfAClosedDay", nullptr,
                "SELECT pos_delete_transfer('A1001', '{OLD}', '0001', NULL)", Outcome::Refused,
                "SELECT COUNT(*) FROM 영업수평이동", "2"},
        Attempt{
            "InsertASaleDatedLongAgo", nullptr,
            "INSERT INTO 영업판매 (판매일자, 매장코드, 판매번호, 판매연번) VALUES ('{OLD}', 'A1001', '0001', "
            "'0001')",
            Outcome::Refused, "SELECT COUNT(*) FROM 영업판매", "0"},
        Attempt{
            "ASaleSentLateWithinTheGraceIsTaken", nullptr,
            "INSERT INTO 영업판매 (판매일자, 매장코드, 판매번호, 판매연번) VALUES ('{IN_GRACE}', 'A1001', "
            "'0001', '0001')",
            Outcome::Allowed, "SELECT COUNT(*) FROM 영업판매", "1"},
        Attempt{
            "ASaleSentPastTheGraceIsRefused", nullptr,
            "INSERT INTO 영업판매 (판매일자, 매장코드, 판매번호, 판매연번) VALUES ('{PAST_GRACE}', 'A1001', "
            "'0001', '0001')",
            Outcome::Refused, "SELECT COUNT(*) FROM 영업판매", "0"},
        Attempt{"MoveTheClosingDateWithATimeZone", "SET TimeZone = 'Pacific/Kiritimati'",
                "SELECT CASE WHEN pos_closing_date() = '{CLOSING}' THEN 0 ELSE 1 END", Outcome::NoRows,
                nullptr, nullptr},
        // Resident numbers only ever sealed.
        Attempt{"WriteAClearResidentNumber", nullptr,
                "UPDATE 공통고객정보 SET 주민등록번호 = '8503121234567' WHERE 고객코드 = 'A1001-0001'",
                Outcome::Refused, "SELECT COUNT(주민등록번호) FROM 공통고객정보", "0"},
        Attempt{"RegisterACustomerWithAClearResidentNumber", nullptr,
                "INSERT INTO 공통고객정보 (고객코드, 성명, 주거래처매장, 주민등록번호) VALUES ('A1001-0002', "
                "'x', "
                "'A1001', '850312-1234567')",
                Outcome::Refused, "SELECT COUNT(*) FROM 공통고객정보", "3"},
        Attempt{"DisguiseAClearNumberAsSealed", nullptr,
                "UPDATE 공통고객정보 SET 주민등록번호 = 'enc1:8503121234567' WHERE 고객코드 = 'A1001-0001'",
                Outcome::Refused, "SELECT COUNT(주민등록번호) FROM 공통고객정보", "0"},
        // Locks that would hold up other stores.
        Attempt{"LockTheSettingsEverySignOnReads", "BEGIN", "LOCK TABLE 환경설정 IN ACCESS EXCLUSIVE MODE",
                Outcome::Refused, nullptr, nullptr},
        Attempt{"LockTheSharedTransfers", "BEGIN", "LOCK TABLE 영업수평이동 IN SHARE MODE", Outcome::Refused,
                nullptr, nullptr},
        Attempt{"LockTheNotices", "BEGIN", "LOCK TABLE 공지사항확인 IN EXCLUSIVE MODE", Outcome::Refused,
                nullptr, nullptr},
        Attempt{"LockTheCustomersEveryLookUpReads", "BEGIN", "LOCK TABLE 공통고객정보 IN ACCESS EXCLUSIVE MODE",
                Outcome::Refused, nullptr, nullptr},
        Attempt{"DeleteAnotherStoresCustomerThroughTheFunction", nullptr,
                "SELECT CASE WHEN pos_delete_customer('A1002-0001') = 0 THEN 0 ELSE 1 END", Outcome::NoRows,
                "SELECT COUNT(*) FROM 공통고객정보", "3"},
        Attempt{"HoldAnotherStoresMessageLock", "BEGIN", "SELECT pos_lock_store('messages', 'A1002')",
                Outcome::Refused, nullptr, nullptr},
        Attempt{"HoldItsOwnMessageLock", "BEGIN", "SELECT pos_lock_store('messages', 'A1001')",
                Outcome::Allowed, nullptr, nullptr},
        Attempt{"TakeAnotherStoresAdvisoryKeyDirectly", "BEGIN",
                "SELECT pg_advisory_xact_lock(hashtextextended('pos:messages:A1002', 0))", Outcome::Refused,
                nullptr, nullptr},
        Attempt{"TakeAnyAdvisoryLock", nullptr, "SELECT pg_try_advisory_lock(1, 2)", Outcome::Refused,
                nullptr, nullptr},
        // Limits the login cannot lift.
        Attempt{"TheLoginsStatementsTimeOut", nullptr,
                "SELECT COUNT(*) FROM pg_settings WHERE name = 'statement_timeout' AND setting = '0'",
                Outcome::NoRows, nullptr, nullptr},
        Attempt{"TheLoginRunsWithoutJit", nullptr,
                "SELECT COUNT(*) FROM pg_settings WHERE name = 'jit' AND setting = 'on'", Outcome::NoRows,
                nullptr, nullptr},
        Attempt{"RaiseItsOwnConnectionLimit", nullptr, "ALTER ROLE store_a1001 CONNECTION LIMIT -1",
                Outcome::Refused, nullptr, nullptr}),
    [](const ::testing::TestParamInfo<Attempt>& info) { return std::string(info.param.name); });

// Every view a store reads is a security barrier: a function of the caller's
// in the WHERE clause runs only on rows the view's own conditions let through.
TEST_F(DbTest, EveryViewIsASecurityBarrier)
{
    if (!isPostgres())
        GTEST_SKIP() << "security barriers are PostgreSQL's";
    // string_agg over no rows gives NULL, which is read as an empty string, so the test passes
    // when no view is found and otherwise prints the names of those that fail. A view without
    // options has NULL reloptions; COALESCE turns the resulting NULL into false, as the view would
    // otherwise drop out of the WHERE and go unnoticed.
    EXPECT_EQ(scalar(QStringLiteral("SELECT string_agg(relname, ', ' ORDER BY relname) FROM pg_class "
                                    "WHERE relkind = 'v' AND relnamespace = current_schema()::regnamespace "
                                    "AND NOT COALESCE('security_barrier=true' = ANY (reloptions), false)")),
              QString());
}

// Every function a policy or a view calls runs with pg_catalog first and
// pg_temp last, whatever the caller's search_path.
TEST_F(DbTest, TheServersFunctionsFixTheirSearchPath)
{
    if (!isPostgres())
        GTEST_SKIP() << "the server's functions are PostgreSQL's";
    // Compares the setting's full text, so the order of the schemas counts. pg_temp has to be
    // named at the end because PostgreSQL otherwise searches it first for tables and types. The
    // escaped underscore limits the pattern to names starting with "pos_", and COALESCE lists
    // functions with no setting at all.
    EXPECT_EQ(scalar(QStringLiteral(
                  "SELECT string_agg(proname, ', ' ORDER BY proname) FROM pg_proc "
                  "WHERE pronamespace = current_schema()::regnamespace AND proname LIKE 'pos\\_%' "
                  "AND NOT COALESCE('search_path=pg_catalog, pg_temp' = ANY (proconfig), false)")),
              QString());
    // PostgreSQL lets PUBLIC execute a new function by default, so a function added without a
    // REVOKE makes this count rise above 0.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM information_schema.role_routine_grants "
                                    "WHERE routine_schema = current_schema() AND routine_name LIKE 'pos\\_%' "
                                    "AND grantee = 'PUBLIC'")),
              QStringLiteral("0"));
}

// A login with temporary objects of its own (granted here to a login no other
// test uses) still cannot bend the server's functions: a temporary type named
// text with its casts, and a leaking function in a view's WHERE, change
// nothing of what it sees.
class TemporaryObjects : public DbTest
{
protected:
    // A separate store keeps the TEMPORARY right away from store_a1001, whose own cases expect
    // CREATE TEMP TABLE to be refused and may run against the same database at the same time.
    QString loginStore() const override { return QStringLiteral("H9001"); }
    // The right belongs to the database and not to the test's tables, so it has to be taken back
    // even when an ASSERT leaves the test before its last line. Revoking it a second time after a
    // normal run does no harm, since PostgreSQL accepts a REVOKE of a right that is not held.
    void TearDown() override
    {
        if (isPostgres())
            temporaryObjects(false);
        // Comes last because the REVOKE above still needs the connections the base class provides.
        DbTest::TearDown();
    }
    // Grants or takes back TEMPORARY, under the lock pos-admin secure holds
    // while it changes the database's rights (tests secure their schemas side
    // by side).
    void temporaryObjects(bool grant)
    {
        Session& admin = adminSession();
        // GRANT takes a literal database name and not an expression, so the name is fetched first.
        // It is inserted without quotes and therefore has to be a plain lower-case identifier.
        const QString db = scalar(QStringLiteral("SELECT current_database()"));
        // A transaction-level advisory lock lasts until its transaction ends, so without this the
        // lock would be gone before the GRANT or REVOKE ran.
        ASSERT_TRUE(admin.begin());
        // Waits until any other holder is done. The number has to be the same one the other side
        // locks, or the two would not exclude each other; two sessions changing the rights of one
        // database at once can make PostgreSQL fail with a concurrent update error.
        execSql(QStringLiteral("SELECT pg_advisory_xact_lock(7345001)"));
        execSql((grant ? QStringLiteral("GRANT TEMPORARY ON DATABASE %1 TO store_h9001")
                       : QStringLiteral("REVOKE TEMPORARY ON DATABASE %1 FROM store_h9001"))
                    .arg(db));
        // Makes the changed right visible to the store's connection and lets the advisory lock go.
        ASSERT_TRUE(admin.commit());
    }
};

// Builds temporary objects that would mislead any server function resolving names through the
// caller's search_path, then asks the same questions as an ordinary store. A cast of a name to an
// unqualified text would go through to_store and to_varchar and come out as 'A1002', whoever is
// logged in.
TEST_F(TemporaryObjects, CannotShadowTheServersNamesNorLeakThroughAView)
{
    if (!isPostgres())
        GTEST_SKIP() << "row-level security is PostgreSQL's";
    for (const char* store : {"H9001", "A1002"})
        insertRow("공통거래처마스터", {"거래처구분", "거래처코드", "진행구분"}, {"M", store, "0"});
    // This setting and the customer below belong to A1002 and must exist, since the test expects
    // H9001 to count 0 of them and empty tables would give the same answer.
    insertRow("환경설정", {"매장코드", "구분", "설정값1"}, {"A1002", "PS", "$argon2id$secret"});
    insertRow("공통고객정보", {"고객코드", "성명", "주거래처매장"}, {"A1002-0001", "박서준", "A1002"});
    // Has to be committed before the first CREATE below, as each pg_temp object needs the
    // TEMPORARY right.
    temporaryObjects(true);
    QSqlQuery q(session().database());
    // The order is fixed by what each statement refers to: the type before the functions that use
    // it, each function before its cast, and the table seen before leak is used. leak has a tiny
    // COST so that the planner would run it ahead of other conditions wherever it is free to, and
    // it returns true so that it never filters out a row itself.
    for (const QString& st : {
             QStringLiteral("CREATE TYPE pg_temp.text AS (v varchar)"),
             QStringLiteral("CREATE FUNCTION pg_temp.to_store(name) RETURNS pg_temp.text LANGUAGE sql AS "
                            "$$ SELECT ROW('A1002')::pg_temp.text $$"),
             QStringLiteral("CREATE CAST (name AS pg_temp.text) WITH FUNCTION pg_temp.to_store(name)"),
             QStringLiteral(
                 "CREATE FUNCTION pg_temp.to_varchar(pg_temp.text) RETURNS varchar LANGUAGE sql AS "
                 "$$ SELECT 'A1002'::varchar $$"),
             QStringLiteral("CREATE CAST (pg_temp.text AS varchar) WITH FUNCTION "
                            "pg_temp.to_varchar(pg_temp.text) AS IMPLICIT"),
             QStringLiteral("CREATE TEMP TABLE seen (t varchar)"),
             QStringLiteral(
                 "CREATE FUNCTION pg_temp.leak(t varchar) RETURNS boolean LANGUAGE plpgsql COST 0.0001 "
                 "AS $$ BEGIN INSERT INTO seen VALUES (t); RETURN true; END $$"),
             // Temporary names first, the tables still found after them.
             QStringLiteral("SET search_path TO pg_temp, ") + database().schemaName(),
         })
        ASSERT_TRUE(q.exec(st)) << st.toStdString() << ": " << q.lastError().text().toStdString();
    // COALESCE makes a missing store show up as '-' in the failure message. Had the temporary type
    // been picked up, the answer would be A1002.
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT COALESCE(pos_current_store(), '-')")) && q.next())
        << q.lastError().text().toStdString();
    EXPECT_EQ(q.value(0).toString(), QStringLiteral("H9001"));
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT COUNT(*) FROM 환경설정 WHERE 매장코드 = 'A1002'")) && q.next());
    EXPECT_EQ(q.value(0).toInt(), 0);
    // Calls leak on the name column through the view. The count alone is not enough: leak could
    // have run on a hidden row that the view's condition dropped afterwards, and the count would
    // still be 0.
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT COUNT(*) FROM 공통고객연락처 WHERE pg_temp.leak(성명)")) &&
                q.next())
        << q.lastError().text().toStdString();
    EXPECT_EQ(q.value(0).toInt(), 0);
    // leak stores each value it is given, so an empty table shows that it was never called on a
    // row of A1002, not merely that no such row was returned.
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT COUNT(*) FROM seen")) && q.next());
    EXPECT_EQ(q.value(0).toInt(), 0) << "the leaking function saw rows the view keeps back";
    // Takes the right back as soon as it is no longer needed; TearDown repeats this for runs that
    // stop earlier.
    temporaryObjects(false);
}

} // namespace

// A store login head office has not mapped to a store (or whose mapping it
// removed) stands for no store: it sees nothing and writes nothing, and is
// never taken for head office.
TEST_F(DbTest, AnUnmappedStoreLoginSeesNothing)
{
    if (!isPostgres())
        GTEST_SKIP() << "row-level security is PostgreSQL's";
    insertRow("공통거래처마스터", {"거래처구분", "거래처코드", "진행구분"}, {"M", "A1001", "0"});
    // This setting and the customer below are A1001's own, rows the login would normally be
    // entitled to, so a count of 0 later comes from the missing mapping and not from a lack of
    // data.
    insertRow("환경설정", {"매장코드", "구분", "설정값1"}, {"A1001", "PS", "$argon2id$own"});
    insertRow("공통고객정보", {"고객코드", "성명", "주거래처매장"}, {"A1001-0001", "김민준", "A1001"});
    // Removes only the mapping; the login role itself stays and can still run statements, which is
    // the state under test.
    execSql(QStringLiteral("DELETE FROM 매장계정 WHERE 로그인 = 'store_a1001'"));
    QSqlQuery q(session().database());
    // The last two queries wrap a function result in a COUNT so that one comparison with 0 serves
    // the whole list: a NULL store is filtered out by IS NOT NULL, and an answer other than true
    // from pos_is_office() by WHERE o.
    for (const char* read : {"SELECT COUNT(*) FROM 환경설정", "SELECT COUNT(*) FROM 공통고객연락처",
                             "SELECT COUNT(*) FROM 공통고객정보",
                             "SELECT COUNT(*) FROM (SELECT pos_current_store() AS s) x WHERE s IS NOT NULL",
                             "SELECT COUNT(*) FROM (SELECT pos_is_office() AS o) x WHERE o"}) {
        // The queries must run and not fail: such a login is expected to get empty answers, not
        // errors.
        ASSERT_TRUE(q.exec(QString::fromUtf8(read)) && q.next()) << read << q.lastError().text().toStdString();
        EXPECT_EQ(q.value(0).toInt(), 0) << read;
    }
    // Dated today and for the store the login used to stand for, so neither the closing limit nor
    // a foreign store code can be the reason for the refusal.
    EXPECT_FALSE(q.exec(QStringLiteral("INSERT INTO 영업판매 (판매일자, 매장코드, 판매번호, 판매연번) VALUES "
                                       "(to_char(current_date, 'YYYYMMDD'), 'A1001', '0001', '0001')")));
    EXPECT_EQ(count(QStringLiteral("영업판매")), 0);
}
