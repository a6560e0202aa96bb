// Customers in the database: codes, register and replace, the race of two
// counters for one code, regions from postcodes, delete, and the one-time
// column upgrade on an old database.
#include "CustomerFixture.h"

#include "db/Security.h"
#include "db/Session.h"
#include "db/Statement.h"

using namespace pos::db;
using namespace pos::customers;

namespace {

// Seeds rows with the fixture's addCustomer, runs a registry signed on as store A1001, then reads
// the table back with column() and count(). Reading the table directly keeps a wrong write from
// being hidden by a registry read that is wrong in the same way.
class CustomerRegistryTest : public CustomerTest
{
protected:
    // Sets only a handful of boxes and leaves the rest at the CustomerRecord defaults, so a test
    // spells out just the fields it is about. The record is returned by value, so a test can
    // change its copy freely.
    CustomerRecord customer(const QString& code, const QString& name)
    {
        CustomerRecord c;
        c.code = code;
        c.name = name;
        c.sex = QStringLiteral("1");
        c.mailTo = QStringLiteral("0");
        c.joinDate = QStringLiteral("20261215");
        return c;
    }
};

// --- new codes ----------------------------------------------------------------------------

struct CodeCase
{
    // Becomes the last part of the test's name, so it must be unique within the table and made of
    // letters, digits or underscores.
    const char* name;
    QStringList stored; // codes already there (store A1001 unless another store's prefix)
    // A plain UTF-8 literal; the test body turns it into a QString before comparing.
    const char* expected;
};

class NextCodeTest : public CustomerTest, public ::testing::WithParamInterface<CodeCase>
{
};

// The store of each seeded row is cut from the first five characters of its code, so A1002-0042 is
// filed under store A1002 and not under the store being tested.
TEST_P(NextCodeTest, TakesTheHighestSerialOfTheStorePlusOne)
{
    for (const QString& code : GetParam().stored)
        addCustomer(code, QStringLiteral("고객"), code.left(5));
    CustomerRegistry registry(session(), QStringLiteral("A1001"));
    QString code;
    // Asserted, not just expected: after a failed call the code means nothing, and lastError()
    // tells why the call failed.
    ASSERT_EQ(registry.nextCode(&code), CustomerRegistry::Outcome::Done)
        << registry.lastError().toStdString();
    EXPECT_EQ(code, QString::fromUtf8(GetParam().expected));
}

// AfterNine stores its serials out of order: the highest is 9, giving 0010, while the last row (3)
// or the number of rows (3) would both give 0004. It also shows the serial padded to four digits.
// In the last case 42 and 77 belong to other stores, so 2 + 1 gives 0003.
const CodeCase kCodeCases[] = {
    {"FirstOfTheStore", {}, "A1001-0001"},
    {"AfterNine", {"A1001-0001", "A1001-0009", "A1001-0003"}, "A1001-0010"},
    {"OtherStoresDoNotCount", {"A1002-0042", "A1001-0002", "A1000-0077"}, "A1001-0003"},
};

INSTANTIATE_TEST_SUITE_P(Cases, NextCodeTest, ::testing::ValuesIn(kCodeCases),
                         [](const ::testing::TestParamInfo<CodeCase>& info) { return info.param.name; });

TEST_F(CustomerRegistryTest, NoCodeIsGivenPastSerial9999)
{
    // The serial after 9999 needs five digits, and A1001- plus five digits is 11 characters, one
    // more than the VARCHAR(10) code column of the old customer table holds.
    addCustomer(QStringLiteral("A1001-9999"), QStringLiteral("마지막"));
    CustomerRegistry registry(session(), QStringLiteral("A1001"));
    // Starts non-empty so that the isEmpty() check proves nextCode cleared it. A caller that
    // ignores the outcome is then left with no code, not with a stale one.
    QString code = QStringLiteral("untouched");
    EXPECT_EQ(registry.nextCode(&code), CustomerRegistry::Outcome::Exhausted);
    EXPECT_TRUE(code.isEmpty());
}

// --- register ----------------------------------------------------------------------------

TEST_F(CustomerRegistryTest, RegisterWritesEveryBoxAndTheRegions)
{
    // Declared before the registry, which is given its address, so that it is destroyed after the
    // registry.
    const ResidentCipher cipher(residentKey());
    CustomerRegistry registry(session(), QStringLiteral("A1001"), &cipher);
    CustomerRecord c = customer(QStringLiteral("A1001-0001"), QStringLiteral("김서연"));
    c.residentNumber = QStringLiteral("9007212345678");
    c.homePostcode = QStringLiteral("135090");
    c.homeAddress1 = QStringLiteral("서울특별시 강남구 삼성동");
    c.homeAddress2 = QStringLiteral("101동 1203호");
    // An unknown postcode does not stop the save: the outcome is still Done, and the work regions
    // checked below stay empty.
    c.workPostcode = QStringLiteral("999999"); // not in the postcode table
    c.purchaseAmount = Fixed4::fromText(QStringLiteral("1234567.5"));
    c.mainStore = QStringLiteral("A1002"); // always the signed-on store
    QString saved;
    // The second argument is true for a new customer and false for a replace. The third is the
    // operator, which ends up in 입력사번, and the last receives the code the row was really written
    // under.
    ASSERT_EQ(registry.save(c, true, QStringLiteral("S0042"), &saved), CustomerRegistry::Outcome::Done)
        << registry.lastError().toStdString();
    EXPECT_EQ(saved, c.code);
    const QString code = c.code;
    EXPECT_EQ(column(code, QStringLiteral("성명")), QStringLiteral("김서연"));
    // Read through the helper that opens the stored value, so the check covers the whole round
    // trip through the cipher and does not depend on the raw column text.
    EXPECT_EQ(openedResidentNumber(code), QStringLiteral("9007212345678"));
    // The record asked for A1002, yet the row carries A1001, the store given to the registry's
    // constructor.
    EXPECT_EQ(column(code, QStringLiteral("주거래처매장")), QStringLiteral("A1001"));
    EXPECT_EQ(column(code, QStringLiteral("자택대도시도")), QStringLiteral("서울특별시"));
    EXPECT_EQ(column(code, QStringLiteral("자택시구읍")), QStringLiteral("강남구"));
    // The postcode 999999 has no row to take regions from. QString compares null and empty as
    // equal, so this accepts either in the column.
    EXPECT_EQ(column(code, QStringLiteral("직장대도시도")), QString());
    EXPECT_EQ(column(code, QStringLiteral("직장시구읍")), QString());
    EXPECT_EQ(column(code, QStringLiteral("입력사번")), QStringLiteral("S0042"));
    // Compared as Fixed4 and not as text, because a numeric column may come back with trailing
    // zeros, such as 1234567.5000 for 1234567.5.
    EXPECT_EQ(Fixed4::fromText(column(code, QStringLiteral("구매금액"))), c.purchaseAmount);
    // The entry time cannot be known in advance, so the test only asks that it was filled in.
    EXPECT_EQ(count(QStringLiteral("공통고객정보 WHERE 입력일 IS NOT NULL")), 1);
}

TEST_F(CustomerRegistryTest, EmptyMailChoiceIsNoMailAndEmptyJobIsEmpty)
{
    CustomerRegistry registry(session(), QStringLiteral("A1001"));
    CustomerRecord c = customer(QStringLiteral("A1001-0001"), QStringLiteral("박지민"));
    // Undoes the "0" that customer() put in. The save turns the empty choice into "2", the value
    // the list test shows as 미발송.
    c.mailTo.clear();
    c.jobCode.clear();
    QString saved;
    ASSERT_EQ(registry.save(c, true, QString(), &saved), CustomerRegistry::Outcome::Done);
    EXPECT_EQ(column(saved, QStringLiteral("DM발송지")), QStringLiteral("2"));
    // Counted in SQL because column() compared with an empty QString could not tell NULL from an
    // empty text.
    EXPECT_EQ(count(QStringLiteral("공통고객정보 WHERE 고객직업코드 IS NULL")), 1);
}

TEST_F(CustomerRegistryTest, ReplaceKeepsOneRowAndResetsThePoints)
{
    // Seeds values the new record does not carry on. Since a replace deletes the row and inserts a
    // fresh one, the 5000 points fall to zero and 대도시도 becomes empty. Code that needs either value
    // must not expect it to survive a save.
    addCustomer(QStringLiteral("A1001-0001"), QStringLiteral("이지훈"), QStringLiteral("A1001"),
                {"포인트", "대도시도", "직장명"}, {Fixed4::fromInt(5000), "서울특별시", "옛 직장"});
    CustomerRegistry registry(session(), QStringLiteral("A1001"));
    CustomerRecord c = customer(QStringLiteral("A1001-0001"), QStringLiteral("이지훈"));
    c.workplace = QStringLiteral("새 직장");
    QString saved;
    ASSERT_EQ(registry.save(c, false, QString(), &saved), CustomerRegistry::Outcome::Done);
    EXPECT_EQ(count(QStringLiteral("공통고객정보")), 1);
    EXPECT_EQ(column(saved, QStringLiteral("직장명")), QStringLiteral("새 직장"));
    EXPECT_EQ(Fixed4::fromText(column(saved, QStringLiteral("포인트"))), Fixed4());
    EXPECT_EQ(column(saved, QStringLiteral("대도시도")), QString());
}

// Two counters press the new-code button at the same moment and both get
// A1001-0003. The first to register keeps it; the second takes the next free
// serial instead of replacing the first customer.
TEST_F(CustomerRegistryTest, TwoCountersTakingOneNewCodeKeepBothCustomers)
{
    // Makes 2 the highest serial, so both counters work out 0003.
    addCustomer(QStringLiteral("A1001-0002"), QStringLiteral("기존"));
    // Plays the second counter. It is declared before the registry that uses it, so the session is
    // still there when that registry is destroyed.
    std::unique_ptr<Session> other = openSecondSession();
    CustomerRegistry first(session(), QStringLiteral("A1001"));
    CustomerRegistry second(*other, QStringLiteral("A1001"));
    QString code1, code2;
    ASSERT_EQ(first.nextCode(&code1), CustomerRegistry::Outcome::Done);
    ASSERT_EQ(second.nextCode(&code2), CustomerRegistry::Outcome::Done);
    ASSERT_EQ(code1, QStringLiteral("A1001-0003"));
    // Pins the collision itself. If the two codes ever differed, the rest of the test would pass
    // without any race having been tried.
    ASSERT_EQ(code2, code1);

    QString saved1, saved2;
    // Asking for a code reserves nothing; it is this save that takes 0003.
    ASSERT_EQ(first.save(customer(code1, QStringLiteral("첫째")), true, QString(), &saved1),
              CustomerRegistry::Outcome::Done);
    // Here 0003 is already stored, so the row goes in as 0004 and the outcome is still Done. A
    // caller has to use saved2 from here on, because code2 now belongs to the other customer.
    ASSERT_EQ(second.save(customer(code2, QStringLiteral("둘째")), true, QString(), &saved2),
              CustomerRegistry::Outcome::Done)
        << second.lastError().toStdString();
    EXPECT_EQ(saved1, QStringLiteral("A1001-0003"));
    EXPECT_EQ(saved2, QStringLiteral("A1001-0004"));
    EXPECT_EQ(column(saved1, QStringLiteral("성명")), QStringLiteral("첫째"));
    EXPECT_EQ(column(saved2, QStringLiteral("성명")), QStringLiteral("둘째"));
    // One seeded row plus the two registered ones; a replace in place of the second insert would
    // leave 2.
    EXPECT_EQ(count(QStringLiteral("공통고객정보")), 3);
}

TEST_F(CustomerRegistryTest, ANewCustomerWhoseCodeRanOutIsNotWritten)
{
    addCustomer(QStringLiteral("A1001-9999"), QStringLiteral("마지막"));
    CustomerRegistry registry(session(), QStringLiteral("A1001"));
    QString saved;
    // The code is taken and there is no serial after 9999, so the save has nowhere to put the
    // customer. The true matters: with false, a save on a stored code replaces that customer.
    EXPECT_EQ(registry.save(customer(QStringLiteral("A1001-9999"), QStringLiteral("넘침")), true, QString(),
                            &saved),
              CustomerRegistry::Outcome::Exhausted);
    // The old name shows the row was not overwritten, and the count below shows that no second row
    // was added.
    EXPECT_EQ(column(QStringLiteral("A1001-9999"), QStringLiteral("성명")), QStringLiteral("마지막"));
    EXPECT_EQ(count(QStringLiteral("공통고객정보")), 1);
}

TEST_F(CustomerRegistryTest, AFailedReplaceKeepsTheStoredCustomer)
{
    addCustomer(QStringLiteral("A1001-0001"), QStringLiteral("이지훈"));
    CustomerRegistry registry(session(), QStringLiteral("A1001"));
    CustomerRecord c = customer(QStringLiteral("A1001-0001"), QStringLiteral("바뀐이름"));
    // Gives the save a postcode to look up, so that it runs into the missing table.
    c.homePostcode = QStringLiteral("135090");
    // The region look-up between the delete and the insert fails.
    execSql(QStringLiteral("DROP TABLE 공통우편번호"));
    QString saved;
    EXPECT_EQ(registry.save(c, false, QString(), &saved), CustomerRegistry::Outcome::Failed);
    EXPECT_FALSE(registry.lastError().isEmpty());
    // A failed save has to end its own transaction. Left open, it would take in later statements
    // on this session, and the reads below would not show what is really stored.
    EXPECT_FALSE(session().inTransaction());
    // The old name is back because the delete was undone along with everything else in the save.
    EXPECT_EQ(column(QStringLiteral("A1001-0001"), QStringLiteral("성명")), QStringLiteral("이지훈"));
    EXPECT_EQ(count(QStringLiteral("공통고객정보")), 1);
}

TEST_F(CustomerRegistryTest, ListShowsTheStoresCustomersByNameWithDecodedTexts)
{
    // The later name is added first, so plain insertion order would not pass the checks below.
    addCustomer(QStringLiteral("A1001-0002"), QStringLiteral("최유진"), QStringLiteral("A1001"),
                {"성별", "생일구분", "DM발송지", "고객직업코드"}, {"1", "1", "2", "05"});
    addCustomer(QStringLiteral("A1001-0001"), QStringLiteral("김민준"), QStringLiteral("A1001"),
                {"성별", "생일구분", "DM발송지"}, {"0", "0", "0"});
    // This name sorts before both others, so a list that forgot to filter by store would have
    // three entries and start with this one.
    addCustomer(QStringLiteral("A1002-0001"), QStringLiteral("강하은"), QStringLiteral("A1002"));
    CustomerRegistry registry(session(), QStringLiteral("A1001"));
    QList<CustomerListEntry> list;
    ASSERT_TRUE(registry.loadList(&list)) << registry.lastError().toStdString();
    // Asserted because the checks below index list[0] and list[1].
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list[0].record.name, QStringLiteral("김민준"));
    // The two rows cover both values of the sex and calendar codes: 0 gives 남 and 양력, 1 gives 여
    // and 음력.
    EXPECT_EQ(list[0].sexText, QStringLiteral("남"));
    EXPECT_EQ(list[0].calendarText, QStringLiteral("양력"));
    EXPECT_EQ(list[0].mailToText, QStringLiteral("자택발송"));
    // The customer row holds only the store's code, so the name has to be fetched from elsewhere
    // for the list.
    EXPECT_EQ(list[0].storeName, QStringLiteral("롯데백화점 본점"));
    EXPECT_EQ(list[1].record.name, QStringLiteral("최유진"));
    EXPECT_EQ(list[1].sexText, QStringLiteral("여"));
    EXPECT_EQ(list[1].calendarText, QStringLiteral("음력"));
    EXPECT_EQ(list[1].mailToText, QStringLiteral("미발송"));
    // The record keeps the raw code next to the decoded texts, so an entry can be edited and saved
    // again without translating texts back into codes.
    EXPECT_EQ(list[1].record.jobCode, QStringLiteral("05"));
}

TEST_F(CustomerRegistryTest, DeleteRemovesOnlyThatCustomer)
{
    addCustomer(QStringLiteral("A1001-0001"), QStringLiteral("김민준"));
    // A second row of the same store, so that a delete matching too much would show up as a count
    // of 0.
    addCustomer(QStringLiteral("A1001-0002"), QStringLiteral("김서연"));
    CustomerRegistry registry(session(), QStringLiteral("A1001"));
    ASSERT_EQ(registry.remove(QStringLiteral("A1001-0001")), CustomerRegistry::Outcome::Done);
    EXPECT_EQ(count(QStringLiteral("공통고객정보")), 1);
    EXPECT_EQ(column(QStringLiteral("A1001-0002"), QStringLiteral("성명")), QStringLiteral("김서연"));
}

TEST_F(CustomerRegistryTest, DeletingACustomerNoLongerStoredIsNotFound)
{
    addCustomer(QStringLiteral("A1001-0001"), QStringLiteral("김민준"));
    addCustomer(QStringLiteral("A1001-0002"), QStringLiteral("김서연"));
    CustomerRegistry registry(session(), QStringLiteral("A1001"));
    ASSERT_EQ(registry.remove(QStringLiteral("A1001-0001")), CustomerRegistry::Outcome::Done);
    // A second counter still shows the customer, or a new code was never saved.
    EXPECT_EQ(registry.remove(QStringLiteral("A1001-0001")), CustomerRegistry::Outcome::NotFound);
    // This code was never stored, while the one above was deleted a moment ago; the registry
    // answers both alike.
    EXPECT_EQ(registry.remove(QStringLiteral("A1001-0003")), CustomerRegistry::Outcome::NotFound);
    // The NotFound path must close its transaction just as the successful one does.
    EXPECT_FALSE(session().inTransaction());
    EXPECT_EQ(count(QStringLiteral("공통고객정보")), 1);
}

// postcode() answers on two channels: the optional says whether the code exists, ok says whether
// the query worked.
TEST_F(CustomerRegistryTest, PostcodeLookUps)
{
    CustomerRegistry registry(session(), QStringLiteral("A1001"));
    // Starts false so that the assertion below proves the call set it.
    bool ok = false;
    const std::optional<PostcodeRow> row = registry.postcode(QStringLiteral("135090"), &ok);
    ASSERT_TRUE(ok);
    ASSERT_TRUE(row.has_value());
    EXPECT_EQ(row->address(), QStringLiteral("서울특별시 강남구 삼성동"));
    EXPECT_EQ(row->remark, QStringLiteral("테헤란로 517"));
    // An unknown code gives no row but leaves ok true, which lets a caller tell a mistyped
    // postcode from a database failure.
    EXPECT_FALSE(registry.postcode(QStringLiteral("999999"), &ok).has_value());
    EXPECT_TRUE(ok);

    QList<PostcodeRow> rows;
    ASSERT_TRUE(registry.searchPostcodes(QStringLiteral("삼성"), &rows));
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].code, QStringLiteral("135090"));
    // The list still holds two rows from the search before, so an empty result also shows that
    // each search replaces the contents instead of appending. Taken as a wildcard, the % would
    // have matched the 삼성 rows again.
    ASSERT_TRUE(registry.searchPostcodes(QStringLiteral("삼%"), &rows));
    EXPECT_TRUE(rows.isEmpty()) << "a typed % is no wildcard";
    // An empty text narrows nothing, and five rows come back.
    ASSERT_TRUE(registry.searchPostcodes(QString(), &rows));
    EXPECT_EQ(rows.size(), 5);
    // The look-up finds a five-digit code as it finds a six-digit one.
    const std::optional<PostcodeRow> now = registry.postcode(QStringLiteral("06236"), &ok);
    ASSERT_TRUE(now.has_value());
    EXPECT_EQ(now->address(), QStringLiteral("서울특별시 강남구 역삼동"));
    ASSERT_TRUE(registry.searchPostcodes(QStringLiteral("역삼"), &rows));
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].code, QStringLiteral("06236"));
}

// --- the column upgrade ------------------------------------------------------------------

class CustomerUpgradeTest : public CustomerTest
{
protected:
    // The upgrade is pos-admin's, run by the database owner.
    QString loginStore() const override { return QString(); }

    // The two tables as databases made before the upgrade columns had them.
    void makeOldTables()
    {
        // Views made after these tables are dropped with them.
        for (const char* view : {"공통고객연락처", "영업매장년계수량", "영업매장일계수량"})
            execSql(QStringLiteral("DROP VIEW %1").arg(QString::fromUtf8(view)));
        // On a secured server a policy of the points table names the customers.
        execSql(QStringLiteral("DROP TABLE 공통고객정보%1")
                    .arg(isPostgres() ? QStringLiteral(" CASCADE") : QString()));
        // Lacks the eight columns named in customerColumns, and its resident number is only 13
        // characters wide, enough for plain digits but not for encrypted text.
        execSql(QStringLiteral(
            "CREATE TABLE 공통고객정보 (고객코드 VARCHAR(10) NOT NULL PRIMARY KEY, 성명 VARCHAR(20), "
            "주민등록번호 VARCHAR(13), 주거래처매장 VARCHAR(10), 성별 VARCHAR(1), 생년월일 VARCHAR(8), "
            "생일구분 VARCHAR(1), 고객등급 VARCHAR(1), 결혼일자 VARCHAR(8), 배우자성명 VARCHAR(20), "
            "배우자생년월일 VARCHAR(8), 배우자생일구분 VARCHAR(1), DM발송지 VARCHAR(1), 자택전화번호 "
            "VARCHAR(12), "
            "이동전화번호 VARCHAR(12), 고객직업코드 VARCHAR(10), 직장명 VARCHAR(20), 직장전화번호 "
            "VARCHAR(12), "
            "가입일자 VARCHAR(8), 사이즈코드 VARCHAR(4), 자택우편번호 VARCHAR(6), 자택주소1 VARCHAR(100), "
            "자택주소2 VARCHAR(50), 직장우편번호 VARCHAR(6), 직장주소1 VARCHAR(100), 직장주소2 VARCHAR(50), "
            "이메일 VARCHAR(70), 비고 VARCHAR(70), 입력사번 VARCHAR(20), 입력일 TIMESTAMP, "
            "구매금액 NUMERIC(18, 4))"));
        // The sale table is rebuilt in the same way, without the six columns named in saleColumns.
        execSql(QStringLiteral("DROP TABLE 영업판매"));
        execSql(QStringLiteral(
            "CREATE TABLE 영업판매 (판매일자 VARCHAR(8) NOT NULL, 매장코드 VARCHAR(10) NOT NULL, "
            "판매번호 VARCHAR(4) NOT NULL, 판매연번 VARCHAR(4) NOT NULL, 작업구분 VARCHAR(1), "
            "고객코드 VARCHAR(10), 품번 VARCHAR(20), 색상 VARCHAR(10), 판매수량 NUMERIC(18, 4), "
            "실판매금액 NUMERIC(18, 4))"));
        // A sale stored before the upgrade, so that the test can see what the added columns hold
        // in existing rows.
        execSql(QStringLiteral("INSERT INTO 영업판매 (판매일자, 매장코드, 판매번호, 판매연번) "
                               "VALUES ('20261201', 'A1001', '0001', '0001')"));
        // Comes last because the customer table was dropped and remade above; a row added earlier
        // would be gone.
        addCustomer(QStringLiteral("A1001-0001"), QStringLiteral("김민준"));
    }
    // WHERE 1 = 0 fetches no rows, so open() only tells whether the names resolve. One unknown
    // column is enough for false, which therefore means "not all there" and not "none there". On
    // PostgreSQL a failed statement spoils an open transaction, so use this outside one.
    bool columnsThere(const QString& table, const QString& columns)
    {
        Statement probe(session(), QStringLiteral("SELECT %1 FROM %2 WHERE 1 = 0").arg(columns, table));
        return probe.open();
    }
    // count() takes whatever follows FROM, which is why the condition travels with the table name.
    int markers() { return count(QStringLiteral("공통기초코드 WHERE 구분 = 'QQ'")); }

    // Comma-separated because columnsThere puts the text straight into its SELECT list.
    const QString customerColumns = QStringLiteral(
        "고객상태, 포인트, 탈퇴일자, 대도시도, 자택대도시도, 자택시구읍, 직장대도시도, 직장시구읍");
    const QString saleColumns =
        QStringLiteral("할인구분, 적립포인트, 적립금액, 사용포인트, 사용금액, 포인트적용코드");
};

TEST_F(CustomerUpgradeTest, AddsTheColumnsViewsAndFunctionsToAnOldDatabaseOnce)
{
    makeOldTables();
    QStringList missing;
    QString error;
    ASSERT_TRUE(MissingColumns(session(), &missing, &error)) << error.toStdString();
    // One more than the 8 + 6 names in the two lists, so this number has to be kept up by hand
    // when the upgrade gains or loses a column.
    EXPECT_EQ(missing.size(), 15) << missing.join(QLatin1Char(' ')).toStdString();
    // Also shows that MissingColumns only reports: the columns are still missing after it ran.
    ASSERT_FALSE(columnsThere(QStringLiteral("공통고객정보"), customerColumns));

    QStringList changes;
    ASSERT_TRUE(UpgradeDatabase(session(), &changes, &error)) << error.toStdString();
    // An added column is reported as table.column, while a view or a whole new table is reported
    // by its bare name.
    EXPECT_TRUE(changes.contains(QStringLiteral("공통고객정보.포인트")));
    EXPECT_TRUE(changes.contains(QStringLiteral("공통고객연락처")));
    EXPECT_TRUE(columnsThere(QStringLiteral("공통고객정보"), customerColumns));
    EXPECT_TRUE(columnsThere(QStringLiteral("영업판매"), saleColumns));
    ASSERT_TRUE(MissingColumns(session(), &missing, &error));
    EXPECT_TRUE(missing.isEmpty());
    // Existing rows get the defaults; a registered customer can be saved.
    EXPECT_EQ(Fixed4::fromText(scalar(QStringLiteral("SELECT 포인트 FROM 공통고객정보"))), Fixed4());
    EXPECT_EQ(Fixed4::fromText(scalar(QStringLiteral("SELECT 사용금액 FROM 영업판매"))), Fixed4());
    // makeOldTables dropped this view, so an answer here means the upgrade made it again and that
    // it reads the customer already stored.
    EXPECT_EQ(scalar(QStringLiteral("SELECT 성명 FROM 공통고객연락처")), QStringLiteral("김민준"));
    EXPECT_EQ(markers(), 0) << "the upgrade needs no marker row";
    // These checks run on PostgreSQL alone. pos_login_store() gives NULL for the owner, who is
    // signed on to no store, and COALESCE turns that into a dash that scalar() can compare.
    if (isPostgres()) {
        // The server's functions are there, and the resident column takes encrypted text.
        EXPECT_EQ(scalar(QStringLiteral("SELECT COALESCE(pos_login_store(), '-')")), QStringLiteral("-"));
        // The width went from 13 to 100. The schema condition keeps a table of the same name in
        // another schema out of the answer.
        EXPECT_EQ(
            scalar(QStringLiteral("SELECT character_maximum_length FROM information_schema.columns "
                                  "WHERE table_schema = current_schema() AND table_name = '공통고객정보' "
                                  "AND column_name = '주민등록번호'")),
            QStringLiteral("100"));
    }

    // A second run finds nothing to do, from another counter too.
    std::unique_ptr<Session> other = openSecondSession();
    // changes still holds the entries of the first run, so the empty list below shows that each
    // run starts it afresh.
    ASSERT_TRUE(UpgradeDatabase(*other, &changes, &error)) << error.toStdString();
    EXPECT_TRUE(changes.isEmpty()) << changes.join(QLatin1Char(' ')).toStdString();
    // A run with nothing to do must not leave its transaction open either.
    EXPECT_FALSE(other->inTransaction());
}

TEST_F(CustomerUpgradeTest, AMissingTableIsMadeWholeAndAFailedUpgradeChangesNothing)
{
    makeOldTables();
    // Takes away even the old form of the table, so the upgrade has to create it and not add
    // columns to it.
    execSql(QStringLiteral("DROP TABLE 영업판매"));
    QStringList changes;
    QString error;
    ASSERT_TRUE(UpgradeDatabase(session(), &changes, &error)) << error.toStdString();
    EXPECT_TRUE(changes.contains(QStringLiteral("영업판매")));
    EXPECT_TRUE(columnsThere(QStringLiteral("영업판매"), saleColumns));

    // A table too old for an index: the whole upgrade rolls back, the
    // columns added before the failure with it.
    makeOldTables();
    // makeOldTables has just made the old form again; it gives way to a table with a single
    // column, on which the upgrade cannot finish.
    execSql(QStringLiteral("DROP TABLE 영업판매"));
    execSql(QStringLiteral("CREATE TABLE 영업판매 (판매일자 VARCHAR(8) NOT NULL)"));
    EXPECT_FALSE(UpgradeDatabase(session(), &changes, &error));
    EXPECT_FALSE(error.isEmpty());
    // The customer table was set back to its old form just above, so these columns could only be
    // here if the failed run had left them behind.
    EXPECT_FALSE(columnsThere(QStringLiteral("공통고객정보"), customerColumns))
        << "columns added before the failure are rolled back";
}

} // namespace
