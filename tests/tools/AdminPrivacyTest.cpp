// pos-admin's commands for customers' personal data, run as head office runs
// them: resident numbers emptied, withdrawn customers forgotten after the
// retention period, and the access log read and kept for at least a year.
#include "AdminRunner.h"
#include "TestDatabase.h"

#include "customers/CustomerPrivacy.h"
#include "db/CustomerAccessLog.h"
#include "db/Statement.h"

#include <QDate>
#include <QMap>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace pos::db;
using namespace pos::customers;

namespace {

// The tests put rows into the test database, start pos-admin as a separate process through
// admin(), and then judge it by its exit code, its printed counts and the rows left behind. Both
// purge commands are tried first with --dry-run, then for real, then once more to show that
// nothing is left to do, so the order of the calls matters: each step relies on the state the one
// before it left. Dates are offsets from the database server's day, and whole customer rows are
// compared as maps from column name to text.
class AdminPrivacy : public DbTest
{
protected:
    // pos-admin runs as head office's owner login.
    QString loginStore() const override { return QString(); }

    // Passing true makes RunPosAdmin write a pos.ini for this database into m_dir and append it as
    // --config, so callers give just the command and its own options.
    AdminRun admin(QStringList args) { return RunPosAdmin(args, database().config(), m_dir.path(), true); }

    // Asks the database server for its date instead of the local clock, so that offsets such as
    // now.addDays(-10) are counted from the server's day even when the two clocks disagree around
    // midnight.
    QDate today()
    {
        // The server's date comes back as text of eight digits, the same form that ymd() writes.
        return QDate::fromString(scalar(session().dialect().serverDateSelect(QStringLiteral("d"))),
                                 QStringLiteral("yyyyMMdd"));
    }
    // Eight digits without dashes, the form used both for the stored leave dates and for the date
    // options of access-log.
    static QString ymd(const QDate& d) { return d.toString(QStringLiteral("yyyyMMdd")); }

    // Every column of a customer, as text, by column name.
    QMap<QString, QString> row(const QString& code)
    {
        // SELECT * brings in columns added to the table later as well, so the before and after
        // comparison covers them without a change here.
        Statement st(session(), QStringLiteral("SELECT * FROM 공통고객정보 WHERE 고객코드 = :c"));
        st.bindText(QStringLiteral("c"), code);
        // EXPECT rather than ASSERT, because a gtest ASSERT returns without a value and cannot
        // stand in a function that returns a map.
        EXPECT_TRUE(st.open()) << st.lastError().toStdString();
        QMap<QString, QString> out;
        for (int c = 0; c < st.columnCount(); ++c)
            out.insert(st.columnName(c), st.text(c));
        return out;
    }

    // A customer with every column filled.
    void fullCustomer(const QString& code, const QString& status, const QString& leaveDate)
    {
        // The last digit of the code goes into the name and the resident number, so customers
        // differ: A1001-0003 becomes 홍길동3. A mix-up between rows then shows in the comparison.
        const QString n = code.right(1);
        // Columns and values pair up by position, so a new column needs its value at the same
        // place in the second list. The fields are filled because a field that starts out empty
        // could not show whether the purge emptied it or skipped it.
        insertRow(QStringLiteral("공통고객정보"),
                  {"고객코드",       "성명",           "주민등록번호", "주거래처매장", "성별",
                   "생년월일",       "생일구분",       "고객등급",     "결혼일자",     "배우자성명",
                   "배우자생년월일", "배우자생일구분", "DM발송지",     "자택전화번호", "이동전화번호",
                   "고객직업코드",   "직장명",         "직장전화번호", "가입일자",     "사이즈코드",
                   "자택우편번호",   "자택주소1",      "자택주소2",    "직장우편번호", "직장주소1",
                   "직장주소2",      "이메일",         "비고",         "입력사번",     "입력일",
                   "구매금액",       "고객상태",       "탈퇴일자",     "자택대도시도", "자택시구읍",
                   "직장대도시도",   "직장시구읍"},
                  {code,
                   "홍길동" + n,
                   "enc1:" + QString(60, QLatin1Char('Q')) + n,
                   "A1001",
                   "0",
                   "19850312",
                   "0",
                   "A",
                   "20120505",
                   "성춘향",
                   "19870101",
                   "1",
                   "0",
                   "0212345678",
                   "01023456789",
                   "01",
                   "한빛상사",
                   "0234567890",
                   "20200101",
                   "100",
                   "04530",
                   "서울특별시 중구 남대문로",
                   "12길 5",
                   "06164",
                   "서울특별시 강남구 삼성동",
                   "테헤란로 517",
                   "hong@example.com",
                   "단골",
                   "S0042",
                   "2026-01-01 10:00:00",
                   Fixed4::fromInt(1234567),
                   status,
                   leaveDate,
                   "서울특별시",
                   "중구",
                   "서울특별시",
                   "강남구"});
    }

    // gtest builds a new fixture for each test, so each gets its own folder, which is removed with
    // its pos.ini when the fixture goes.
    QTemporaryDir m_dir;
};

// Every stored number is emptied in one run, and the run is on record; a
// second run finds none. --dry-run counts and changes nothing.
TEST_F(AdminPrivacy, PurgeResidentsEmptiesEveryNumberOnce)
{
    // ASSERT, since the updates below change customers that the demo data must have created first.
    ASSERT_EQ(admin({"demo", "--force"}).exitCode, 0);
    // The demo as an older database holds it: numbers in clear and encrypted.
    execLegacySql(QStringLiteral(
        "UPDATE 공통고객정보 SET 주민등록번호 = '8503121234567' WHERE 고객코드 = 'A1001-0001'"));
    // Two customers get this value and one got a clear number above, which makes the 3 expected
    // below. No key file is passed to the purge, so it has to empty encrypted numbers without
    // decrypting them.
    execLegacySql(
        QStringLiteral("UPDATE 공통고객정보 SET 주민등록번호 = 'enc1:abc' WHERE 고객코드 IN ('A1001-0002', "
                       "'A1002-0001')"));
    // The dry run must come before the real one, while there are still three numbers to count.
    const AdminRun dry = admin({"purge-residents", "--dry-run"});
    ASSERT_EQ(dry.exitCode, 0) << dry.err.toStdString();
    EXPECT_TRUE(dry.out.contains(QStringLiteral("3명"))) << dry.out.toStdString();
    // count() takes the table name with a condition attached. Three here proves that the dry run
    // left the numbers in place.
    EXPECT_EQ(count(QStringLiteral("공통고객정보 WHERE 주민등록번호 IS NOT NULL")), 3);

    const AdminRun purge = admin({"purge-residents"});
    ASSERT_EQ(purge.exitCode, 0) << purge.err.toStdString();
    EXPECT_TRUE(purge.out.contains(QStringLiteral("주민등록번호 3건"))) << purge.out.toStdString();
    // Emptied means NULL: a number replaced by an empty string would still be counted here.
    EXPECT_EQ(count(QStringLiteral("공통고객정보 WHERE 주민등록번호 IS NOT NULL")), 0);
    EXPECT_EQ(count(QStringLiteral("공통고객정보")), 7) << "the customers stay";
    // The run leaves one log row that carries the total of 3, not a row per customer.
    EXPECT_EQ(
        count(QStringLiteral("고객접근기록 WHERE 행위 = '파기' AND 보고서 = 'purge-rrn' AND 고객수 = 3")), 1);

    const AdminRun again = admin({"purge-residents"});
    ASSERT_EQ(again.exitCode, 0) << again.err.toStdString();
    EXPECT_TRUE(again.out.contains(QStringLiteral("주민등록번호 0건"))) << again.out.toStdString();
    // Still one row: a run that finds no number adds nothing to the log.
    EXPECT_EQ(count(QStringLiteral("고객접근기록 WHERE 보고서 = 'purge-rrn'")), 1);
}

// A withdrawn customer past the retention period loses exactly the personal
// fields and keeps everything else; joined and recently withdrawn customers
// are left alone, and a second run changes nothing.
TEST_F(AdminPrivacy, PurgeWithdrawnEmptiesExactlyThePersonalFields)
{
    const QDate now = today();
    // The four customers sit on both sides of the rule for --after-days 5: ten days gone is due,
    // zero days is not, a withdrawn status without a date counts as due, and status 0 is left out
    // whatever the period.
    fullCustomer(QStringLiteral("A1001-0001"), QStringLiteral("1"), ymd(now.addDays(-10))); // due
    fullCustomer(QStringLiteral("A1001-0002"), QStringLiteral("1"), ymd(now));              // not yet
    fullCustomer(QStringLiteral("A1001-0003"), QStringLiteral("9"), QString());             // no date: due
    fullCustomer(QStringLiteral("A1001-0004"), QStringLiteral("0"), QString());             // a member
    insertRow(QStringLiteral("고객동의"),
              {"고객코드", "채널", "동의여부", "응답일자", "응답일시", "매장코드"},
              {"A1001-0001", "1", "0", ymd(now.addDays(-10)), "2026-01-01 10:00:00", "A1001"});
    // Taken before the first command runs, since these copies are what the later rows are measured
    // against.
    QMap<QString, QMap<QString, QString>> before;
    for (const QString code : {"A1001-0001", "A1001-0002", "A1001-0003", "A1001-0004"})
        before.insert(code, row(code));

    const AdminRun dry = admin({"purge-withdrawn", "--after-days", "5", "--dry-run"});
    ASSERT_EQ(dry.exitCode, 0) << dry.err.toStdString();
    // The codes are listed in ascending order and this text must match exactly, so a change of
    // order or separator in the output breaks the test.
    EXPECT_TRUE(dry.out.contains(QStringLiteral("2명 (A1001-0001, A1001-0003)"))) << dry.out.toStdString();
    EXPECT_EQ(row(QStringLiteral("A1001-0001")), before.value(QStringLiteral("A1001-0001")));

    const AdminRun purge = admin({"purge-withdrawn", "--after-days", "5"});
    ASSERT_EQ(purge.exitCode, 0) << purge.err.toStdString();
    EXPECT_TRUE(purge.out.contains(QStringLiteral("2명 (A1001-0001, A1001-0003)")))
        << purge.out.toStdString();
    // This list comes from the application's own code, so the loop below proves that the purge
    // follows the list, not that the list is right. The two fixed lists after the loop check that.
    const QStringList& forgotten = WithdrawalForgottenColumns();
    for (const QString code : {"A1001-0001", "A1001-0003"}) {
        const QMap<QString, QString> after = row(code);
        const QMap<QString, QString> was = before.value(code);
        // Stops if the column sets differ, because value() on a missing key gives an empty text
        // and would pass for an emptied field.
        ASSERT_EQ(after.keys(), was.keys());
        for (const QString& column : after.keys()) {
            // isEmpty() holds for NULL and for an empty string, so either counts as forgotten
            // here.
            if (forgotten.contains(column))
                EXPECT_TRUE(after.value(column).isEmpty())
                    << code.toStdString() << " " << column.toStdString();
            else
                EXPECT_EQ(after.value(column), was.value(column))
                    << code.toStdString() << " " << column.toStdString();
        }
    }
    // Names personal fields that must stay on the list; dropping one from it would otherwise go
    // unnoticed, as the loop would then expect that field to be kept.
    for (const char* column : {"성명", "자택전화번호", "이동전화번호", "직장전화번호", "자택주소1", "이메일",
                               "생년월일", "결혼일자", "배우자성명", "배우자생년월일"})
        EXPECT_TRUE(forgotten.contains(QString::fromUtf8(column))) << column;
    // The opposite guard: the key, the store, the status with its dates and the amount must not
    // slip onto the list.
    for (const char* column : {"고객코드", "주거래처매장", "고객상태", "탈퇴일자", "가입일자", "구매금액"})
        EXPECT_FALSE(forgotten.contains(QString::fromUtf8(column))) << column;
    EXPECT_EQ(row(QStringLiteral("A1001-0002")), before.value(QStringLiteral("A1001-0002")));
    EXPECT_EQ(row(QStringLiteral("A1001-0004")), before.value(QStringLiteral("A1001-0004")));
    // The consent history and the log keep only the code.
    EXPECT_EQ(count(QStringLiteral("고객동의 WHERE 고객코드 = 'A1001-0001'")), 1);
    // Unlike purge-residents, this command logs a row for each customer it empties, hence 2 for
    // one run.
    EXPECT_EQ(count(QStringLiteral("고객접근기록 WHERE 행위 = '파기' AND 보고서 = 'purge-wd' AND 고객코드 "
                                   "IN ('A1001-0001', 'A1001-0003')")),
              2);

    // Both customers keep their withdrawn status and would still be due by date, so the command
    // has to recognise rows it has already emptied to report 0.
    const AdminRun again = admin({"purge-withdrawn", "--after-days", "5"});
    ASSERT_EQ(again.exitCode, 0) << again.err.toStdString();
    EXPECT_TRUE(again.out.contains(QStringLiteral("0명"))) << again.out.toStdString();
    // Without --after-days the period is 0: at once.
    const AdminRun now0 = admin({"purge-withdrawn"});
    // A1001-0002 left today, which is zero days ago and so due with a period of 0. The other two
    // were emptied earlier and are not counted again.
    EXPECT_TRUE(now0.out.contains(QStringLiteral("1명 (A1001-0002)"))) << now0.out.toStdString();
    // A negative period is refused with 2, the code for wrong arguments.
    EXPECT_EQ(admin({"purge-withdrawn", "--after-days", "-1"}).exitCode, 2);
}

// Head office reads the log by period, store and customer; rows younger than
// the retention period are never removed.
TEST_F(AdminPrivacy, TheAccessLogIsReadByPeriodAndKeptForItsRetention)
{
    const QDate now = today();
    // Adds a log row in which just the key, day, store and customer vary. The digits of 10:00:00
    // are no format letters to QDate, so they are copied as they stand and give each row a fixed
    // time.
    auto add = [&](const char* key, const QDate& day, const char* store, const char* customer) {
        insertRow(QStringLiteral("고객접근기록"),
                  {"기록키", "접근일시", "매장코드", "접속계정", "사번", "단말기", "고객코드", "보고서",
                   "고객수", "행위"},
                  {key, day.toString(QStringLiteral("yyyy-MM-dd 10:00:00")), store, "store_a1001", "S0042",
                   "pos-7", customer, "ZZ00130A", 1, "조회"});
    };
    // k1 to k3 are recent, k4 and k5 lie beyond 400 days; the purge at the end relies on that gap.
    add("k1", now.addDays(-2), "A1001", "A1001-0001");
    add("k2", now.addDays(-1), "A1002", "A1002-0001");
    add("k3", now.addDays(-1), "A1001", "A1001-0002");
    add("k4", now.addDays(-500), "A1001", "A1001-0001");
    add("k5", now.addDays(-450), "A1001", "A1001-0001");

    // Seven days back drops k4 and k5, and the store drops k2, which leaves k1 and k3.
    const AdminRun read =
        admin({"access-log", "--from", ymd(now.addDays(-7)), "--to", ymd(now), "--store", "A1001"});
    ASSERT_EQ(read.exitCode, 0) << read.err.toStdString();
    const QStringList lines = read.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // A heading and two rows. ASSERT, because the lines are indexed next.
    ASSERT_EQ(lines.size(), 3) << read.out.toStdString();
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("접근일시\t매장코드\t접속계정\t사번\t단말기\t고객코드")));
    EXPECT_TRUE(lines[1].contains(
        QStringLiteral("\tA1001\tstore_a1001\tS0042\tpos-7\tA1001-0001\tZZ00130A\t1\t조회\tk1")))
        << lines[1].toStdString();
    // k3 comes after k1, so the rows run from the older to the newer.
    EXPECT_TRUE(lines[2].endsWith(QStringLiteral("\tk3")));
    const AdminRun one =
        admin({"access-log", "--from", ymd(now.addDays(-999)), "--to", ymd(now), "--customer", "A1001-0001"});
    // The heading plus k1, k4 and k5: a range of 999 days takes in the row from 500 days ago.
    EXPECT_EQ(one.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts).size(), 4) << one.out.toStdString();
    EXPECT_EQ(admin({"access-log", "--from", "2026-12-01", "--to", ymd(now)}).exitCode, 2);

    // Rows younger than a year stay, and head office may ask for longer.
    const AdminRun young = admin({"access-log", "--purge-before", ymd(now.addDays(-100))});
    // Refused as a whole: k4 and k5 are older than a year, yet they stay too, because the date
    // itself lies within the 365 days.
    EXPECT_EQ(young.exitCode, 1);
    EXPECT_TRUE(young.err.contains(QStringLiteral("365일"))) << young.err.toStdString();
    insertRow(QStringLiteral("본사설정"), {"구분", "설정값", "설명"}, {"접근기록보존일수", "730", "2년"});
    // 400 days would satisfy the 365 but not the 730 just set, so this shows that the setting is
    // what counts.
    const AdminRun longer = admin({"access-log", "--purge-before", ymd(now.addDays(-400))});
    EXPECT_EQ(longer.exitCode, 1);
    EXPECT_TRUE(longer.err.contains(QStringLiteral("730일"))) << longer.err.toStdString();
    // Five rows prove that neither refused purge deleted anything and that reading the log added
    // no rows to it.
    EXPECT_EQ(count(QStringLiteral("고객접근기록")), 5);
    // With the setting gone the limit falls back to 365 days, and the same date that was refused
    // above is accepted.
    execSql(QStringLiteral("DELETE FROM 본사설정"));
    const AdminRun purge = admin({"access-log", "--purge-before", ymd(now.addDays(-400))});
    ASSERT_EQ(purge.exitCode, 0) << purge.err.toStdString();
    EXPECT_TRUE(purge.out.contains(QStringLiteral("2건"))) << purge.out.toStdString();
    EXPECT_EQ(count(QStringLiteral("고객접근기록 WHERE 기록키 IN ('k4', 'k5')")), 0);
    // k1, k2 and k3 remain. The count also shows that purging the log adds no row of its own.
    EXPECT_EQ(count(QStringLiteral("고객접근기록")), 3);
}

} // namespace
