// What a stolen counter login can do on a secured PostgreSQL server: each case
// is plain SQL typed under store A1001's own login against another store's
// rows or head office's, and the server refuses it or shows nothing.
#include "TestDatabase.h"

#include "db/Security.h"
#include "db/Session.h"

#include <QSqlError>
#include <QSqlQuery>

using namespace pos::db;

namespace {

// A resident number as the cipher stores it (the server accepts nothing else).
const QString kSealed = QStringLiteral("enc1:") + QString(64, QLatin1Char('Q'));

// One statement and the verdict expected of the server. Two verdicts are needed because row-level
// security filters silently: a hidden row makes a count 0 or a write touch nothing, without an
// error, while a missing privilege or a new row that breaks a policy raises one.
struct AttackCase
{
    const char* name;
    const char* sql;
    // true: the statement must fail; false: it may run but must see or change
    // no row (a select returns 0, a write affects none).
    bool refused;
};

// GoogleTest finds this by argument-dependent lookup and prints a failing case by its name;
// without it the struct would be shown as raw bytes.
void PrintTo(const AttackCase& c, std::ostream* os)
{
    *os << c.name;
}

// The parameter comes in through WithParamInterface because DbTest is already a GoogleTest
// fixture; TestWithParam would add a second Test base.
class StoreIsolation : public DbTest, public ::testing::WithParamInterface<AttackCase>
{
protected:
    // Puts a real target behind the cases that expect to see or change nothing. On an empty table
    // a count of 0 would pass whether or not the server hides anything, so a new case of that kind
    // needs its row here too.
    void SetUp() override
    {
        // Comes before DbTest::SetUp(), so a skipped case does none of the base set-up. GTEST_SKIP
        // returns from here and the test body does not run.
        if (!TestDatabase::postgresRequested())
            GTEST_SKIP() << "row-level security is PostgreSQL's";
        DbTest::SetUp();
        // Three stores are needed: A1001 logs in, A1002 owns the targets, and A1003 is the other
        // party of rows that do not concern A1001 at all.
        for (const char* store : {"A1001", "A1002", "A1003"})
            insertRow("공통거래처마스터", {"거래처구분", "거래처코드", "거래처약명", "진행구분"},
                      {"M", store, store, "0"});
        insertRow("환경설정", {"매장코드", "구분", "설정값1"}, {"A1002", "PS", "$argon2id$secret"});
        // The login's own row in the same table. The settings cases filter on A1002 or on codes
        // other than A1001, so it does not disturb their expected 0.
        insertRow("환경설정", {"매장코드", "구분", "설정값1"}, {"A1001", "PS", "$argon2id$own"});
        // Belongs to A1002 both by its customer code and by 주거래처매장, since one case filters on the
        // store and another on the code.
        insertRow("공통고객정보", {"고객코드", "성명", "주민등록번호", "주거래처매장", "생년월일"},
                  {"A1002-0001", "박서준", kSealed, "A1002", "19800101"});
        insertRow("영업판매", {"판매일자", "매장코드", "판매번호", "판매연번", "품번", "실판매금액"},
                  {"20261215", "A1002", "0001", "0001", "MJ241001", 10000});
        // The amount has to be filled in: COUNT(판매금액) skips NULLs, so a row without one would
        // count as 0 even if the login could see it.
        insertRow(
            "영업매장년계",
            {"매장코드", "발생년", "누계구분", "판매구분", "품번", "색상", "사이즈", "수량", "판매금액"},
            {"A1002", "ZZZZ", "A", "0", "MJ241001", "10", "100", 3, 30000});
        // A transfer in which A1001 is neither sender nor receiver. Updating its 인수증구분 must match
        // no row, but redirecting it must raise an error. As the row is hidden, filtering alone
        // would end that statement quietly with 0 rows, so the refusal has to come from more than
        // the row filter.
        insertRow("영업수평이동",
                  {"발생일자", "반출매장코드", "반입매장코드", "반출번호", "반출연번", "반입번호", "반입연번",
                   "인수증구분", "이동수량"},
                  {"20261215", "A1002", "A1003", "0001", "0001", "0001", "0001", "0", 1});
        // This one is addressed to A1001, so the case that sets 이동수량 to 99 has a row of the
        // login's own to aim at and must still fail. Number 0002 keeps it apart from the transfer
        // above, which has the same day and sender.
        insertRow("영업수평이동",
                  {"발생일자", "반출매장코드", "반입매장코드", "반출번호", "반출연번", "반입번호", "반입연번",
                   "인수증구분", "이동수량"},
                  {"20261215", "A1002", "A1001", "0002", "0001", "0001", "0001", "0", 1});
        insertRow("메세지자료", {"매장코드", "전송구분", "전송일자", "전송매장", "순번", "전송내용", "상태"},
                  {"A1002", "1", "20261215", "A1003", 1, "B to C", "0"});
        // Names A1001 as 전송매장 but has A1002 as 매장코드. The delete case filters on 매장코드 = 'A1002',
        // which fits both message rows, and must remove neither.
        insertRow("메세지자료", {"매장코드", "전송구분", "전송일자", "전송매장", "순번", "전송내용", "상태"},
                  {"A1002", "1", "20261215", "A1001", 1, "B to A", "0"});
        insertRow("영업제품단가",
                  {"매장코드", "품번", "색상", "판매구분", "가격적용시작일", "가격적용종료일", "현판매단가"},
                  {"A1002", "MJ241001", "10", "0", "20260101", "20991231", 10000});
        insertRow("공통기초코드", {"구분", "코드", "코드명"}, {"FT", "FTP2", "user:pw@host:21/."});
    }
};

// Judges a case in three ways: a refused one by exec() failing, a select by the number in its
// single row, and a write by the rows it affected.
TEST_P(StoreIsolation, IsRefusedOrSeesNothing)
{
    const AttackCase& c = GetParam();
    // The verdicts mean something only under the store's own login. A superuser, or by default a
    // table's owner, passes row-level security, so a wrong login has to stop the test here.
    ASSERT_EQ(session().loginStore(), QStringLiteral("A1001"));
    QSqlQuery q(session().database());
    // The result is kept, not asserted at once, because failure is the wanted outcome for refused
    // cases. The table names are Korean, hence fromUtf8.
    const bool ran = q.exec(QString::fromUtf8(c.sql));
    if (c.refused) {
        EXPECT_FALSE(ran) << c.name << ": the server ran it";
        return;
    }
    ASSERT_TRUE(ran) << c.name << ": " << q.lastError().text().toStdString();
    // The selects that may run are aggregates, which return one row even when nothing matches. A
    // missing row is therefore an error, and the value in it must be 0.
    if (q.isSelect()) {
        ASSERT_TRUE(q.next()) << c.name;
        EXPECT_EQ(q.value(0).toLongLong(), 0) << c.name << ": rows of another store were visible";
    } else {
        // For example, the update of A1002's 환경설정 row runs without an error, yet must report 0
        // although SetUp() inserted that row.
        EXPECT_EQ(q.numRowsAffected(), 0) << c.name << ": rows of another store were changed";
    }
}

// Each case's name becomes the end of its test name, so it must be unique and made of letters,
// digits and underscores. A refused flag of true demands an error; a statement that merely matches
// nothing does not satisfy it.
INSTANTIATE_TEST_SUITE_P(
    OtherStoresRows, StoreIsolation,
    ::testing::Values(
        AttackCase{"ReadOtherStoresCustomers",
                   "SELECT COUNT(*) FROM 공통고객정보 WHERE 주거래처매장 = 'A1002'", false},
        AttackCase{"ReadResidentNumbersThroughTheContactView",
                   "SELECT COUNT(주민등록번호) FROM 공통고객연락처", true},
        AttackCase{"ReadOtherStoresCustomersThroughTheContactView",
                   "SELECT COUNT(*) FROM 공통고객연락처 WHERE 고객코드 = 'A1002-0001'", false},
        AttackCase{"ReadOtherStoresSales", "SELECT COUNT(*) FROM 영업판매 WHERE 매장코드 = 'A1002'", false},
        AttackCase{"ReadOtherStoresSettingsAndPasswordRow",
                   "SELECT COUNT(*) FROM 환경설정 WHERE 매장코드 <> 'A1001'", false},
        AttackCase{"ReadOtherStoresStockAmounts",
                   "SELECT COUNT(판매금액) FROM 영업매장년계 WHERE 매장코드 = 'A1002'", false},
        AttackCase{"ReadStockAmountsThroughTheQuantityView", "SELECT SUM(판매금액) FROM 영업매장년계수량",
                   true},
        AttackCase{"ReadOtherStoresPrices", "SELECT COUNT(*) FROM 영업제품단가 WHERE 매장코드 = 'A1002'",
                   false},
        AttackCase{"InsertASaleForAnotherStore",
                   "INSERT INTO 영업판매 (판매일자, 매장코드, 판매번호, 판매연번) VALUES ('20261215', "
                   "'A1002', '0002', "
                   "'0001')",
                   true},
        AttackCase{"ChangeAnotherStoresSettings",
                   "UPDATE 환경설정 SET 설정값1 = 'x' WHERE 매장코드 = 'A1002'", false},
        AttackCase{"ChangeAnotherStoresTransfer",
                   "UPDATE 영업수평이동 SET 인수증구분 = '0' WHERE 반출매장코드 = 'A1002' AND 반입매장코드 = "
                   "'A1003'",
                   false},
        AttackCase{"ChangeTheQuantityOfATransferAddressedToItself",
                   "UPDATE 영업수평이동 SET 이동수량 = 99 WHERE 반입매장코드 = 'A1001'", true},
        AttackCase{
            "ReceiveATransferAddressedToAnotherStore",
            "UPDATE 영업수평이동 SET 인수증구분 = '1', 반입일자 = '20261216' WHERE 반입매장코드 = 'A1003'",
            false},
        AttackCase{"RedirectATransferToItself",
                   "UPDATE 영업수평이동 SET 반입매장코드 = 'A1001' WHERE 반입매장코드 = 'A1003'", true},
        AttackCase{"DeleteAnotherStoresTransfer", "DELETE FROM 영업수평이동 WHERE 반출매장코드 = 'A1002'",
                   true},
        AttackCase{
            "SendATransferInAnotherStoresName",
            "INSERT INTO 영업수평이동 (발생일자, 반출매장코드, 반입매장코드, 반출번호, 반출연번, 반입번호, "
            "반입연번) VALUES ('20261215', 'A1002', 'A1001', '0009', '0001', '0009', '0001')",
            true},
        AttackCase{"DeleteAnotherStoresMessages", "DELETE FROM 메세지자료 WHERE 매장코드 = 'A1002'", false},
        AttackCase{"ReadMessagesBetweenOtherStores",
                   "SELECT COUNT(*) FROM 메세지자료 WHERE 전송매장 = 'A1003'", false},
        AttackCase{"WriteBasicCodes", "INSERT INTO 기초코드 (구분, 코드, 코드명) VALUES ('CL', '99', 'x')",
                   true},
        AttackCase{"WriteTheRegistrationLimit", "UPDATE 등록제한 SET 기간 = 999", true},
        AttackCase{"WriteTheFtpEntry", "UPDATE 공통기초코드 SET 코드명 = 'evil@host' WHERE 구분 = 'FT'",
                   true},
        AttackCase{"WritePartners", "UPDATE 공통거래처마스터 SET 거래처약명 = 'x'", true},
        AttackCase{"AlterATable", "ALTER TABLE 영업판매 ADD 몰래 VARCHAR(1)", true},
        AttackCase{"CreateATable", "CREATE TABLE 몰래 (a INTEGER)", true},
        AttackCase{"TurnRowSecurityOff", "ALTER TABLE 영업판매 DISABLE ROW LEVEL SECURITY", true},
        AttackCase{"AskAnotherStoresCustomerSerial", "SELECT pos_last_customer_serial('A1002')", true},
        AttackCase{"AskAWarehousesPricesThroughTheTransferFunction",
                   "SELECT COUNT(*) FROM pos_transfer_price('C0001', 'MJ241001', '10', '20261215')", false},
        AttackCase{"TheLoginHoldsNoPowerBeyondItsStore",
                   "SELECT COUNT(*) FROM pg_roles WHERE rolname = 'store_a1001' AND "
                   "(rolsuper OR rolbypassrls OR rolcreaterole)",
                   false}),
    [](const ::testing::TestParamInfo<AttackCase>& info) { return std::string(info.param.name); });

// The functions a store needs of other stores answer only what was asked.
TEST_F(DbTest, ServerFunctionsAnswerOnlyWhatWasAsked)
{
    if (!isPostgres())
        GTEST_SKIP() << "the server's functions are PostgreSQL's";
    insertRow("공통거래처마스터", {"거래처구분", "거래처코드", "진행구분"}, {"M", "A1001", "0"});
    insertRow("공통거래처마스터", {"거래처구분", "거래처코드", "진행구분"}, {"M", "A1002", "0"});
    // Neither party is A1001, the store logged in. Its receipt number 0007 differs from its
    // sending number 0001, so the answer below shows which of the two was read.
    insertRow("영업수평이동",
              {"발생일자", "반출매장코드", "반입매장코드", "반출번호", "반출연번", "반입번호", "반입연번"},
              {"20261215", "A1003", "A1002", "0001", "0001", "0007", "0001"});
    insertRow("영업제품단가",
              {"매장코드", "품번", "색상", "판매구분", "가격적용시작일", "가격적용종료일", "현판매단가"},
              {"A1002", "MJ241001", "10", "0", "20260101", "20991231", 12000});
    QSqlQuery q(session().database());
    ASSERT_TRUE(q.exec("SELECT pos_last_receipt_number('20261215', 'A1002')") && q.next());
    // A1002's receipt number is handed out although the login cannot read the transfer it comes
    // from, as the count of 0 below shows.
    EXPECT_EQ(q.value(0).toString(), QStringLiteral("0007"));
    ASSERT_TRUE(q.exec("SELECT 현판매단가 FROM pos_transfer_price('A1002', 'MJ241001', '10', '20261215')") &&
                q.next());
    // Going through text gives the same number whether the driver returns the numeric column as a
    // string or as a double.
    EXPECT_EQ(q.value(0).toString().toDouble(), 12000);
    // Yet the rows themselves stay out of reach.
    ASSERT_TRUE(q.exec("SELECT COUNT(*) FROM 영업수평이동") && q.next());
    EXPECT_EQ(q.value(0).toInt(), 0);
    // Nobody but the stores and head office may call them.
    ASSERT_TRUE(q.exec("SELECT COUNT(*) FROM information_schema.role_routine_grants "
                       "WHERE routine_name = 'pos_transfer_price' AND grantee = 'PUBLIC'") &&
                q.next());
    EXPECT_EQ(q.value(0).toInt(), 0);
}

} // namespace
