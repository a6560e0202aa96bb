// pos-admin books as head office runs it: the check's exit code and its lines
// of differences, the rebuild from a day, the books turned off and on; and the
// synthetic data, whose totals the books make.
#include "AdminRunner.h"
#include "TestDatabase.h"

#include "db/Books.h"

#include <QTemporaryDir>

using namespace pos::db;

namespace {

// Runs pos-admin against the test's own database, so rows changed here through execSql are what
// the command sees. With no store login, session() and adminSession() are the same owner
// connection.
class AdminBooks : public DbTest
{
protected:
    QString loginStore() const override { return QString(); }
    AdminRun admin(const QStringList& args)
    {
        return RunPosAdmin(args, database().config(), m_dir.path(), true);
    }
    QTemporaryDir m_dir;
};

// The steps build on one another: clean demo books, one figure falsified by hand, the difference
// found, the books rebuilt, then turned off.
TEST_F(AdminBooks, CheckEnableAndDisableOnTheDemo)
{
    ASSERT_EQ(admin({"demo", "--force"}).exitCode, 0);
    const AdminRun clean = admin({"books", "check"});
    EXPECT_EQ(clean.exitCode, 0) << clean.err.toStdString();
    EXPECT_EQ(clean.out.trimmed(), QStringLiteral("차이가 없습니다."));

    execSql(QStringLiteral(
        "UPDATE 영업매장일계 SET 수량 = 수량 + 5 WHERE 매장코드 = 'A1002' AND 누계구분 = 'O'"));
    // The store code is given in lower case on purpose; the difference is still reported under
    // A1002.
    const AdminRun found = admin({"books", "check", "--store", "a1002"});
    EXPECT_EQ(found.exitCode, 1);
    const QStringList lines = found.out.trimmed().split(QLatin1Char('\n'));
    // At least three lines: the column headings, one difference and the closing line that counts
    // them.
    ASSERT_GE(lines.size(), 3) << found.out.toStdString();
    EXPECT_EQ(lines.first(), QStringLiteral("테이블\t키\t열\t저장값\t계산값"));
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("영업매장일계\tA1002 "))) << lines[1].toStdString();
    // Stored 6 against computed 1: the demo's quantity of 1 plus the 5 added above.
    EXPECT_TRUE(lines[1].endsWith(QStringLiteral("\t수량\t6\t1"))) << lines[1].toStdString();
    EXPECT_TRUE(lines.last().startsWith(QStringLiteral("차이 "))) << lines.last().toStdString();
    // Another store's check does not see it.
    EXPECT_EQ(admin({"books", "check", "--store", "A1001"}).exitCode, 0);

    // Exit code 2 is expected for a command line that is not accepted, here --from with enable and
    // further down the word "off"; 1 stands for differences found.
    EXPECT_EQ(admin({"books", "enable", "--from", "2026-12-01"}).exitCode, 2);
    const AdminRun rebuilt = admin({"books", "enable"});
    EXPECT_EQ(rebuilt.exitCode, 0) << rebuilt.err.toStdString();
    EXPECT_TRUE(rebuilt.err.isEmpty()) << "no progress line off a terminal: " << rebuilt.err.toStdString();
    EXPECT_EQ(admin({"books", "check"}).exitCode, 0);

    EXPECT_EQ(admin({"books", "disable"}).exitCode, 0);
    // Asked of the database itself, so the test does not rest on the command's exit code alone.
    EXPECT_FALSE(BooksEnabled(adminSession()));
    EXPECT_EQ(admin({"books", "off"}).exitCode, 2);
}

TEST_F(AdminBooks, GeneratedDataComesWithItsBooks)
{
    // The fixed end date keeps the generated period independent of the day the test runs.
    const AdminRun gen = admin(
        {"generate", "--stores", "3", "--styles", "20", "--days", "30", "--end", "20261215", "--force"});
    ASSERT_EQ(gen.exitCode, 0) << gen.err.toStdString();
    EXPECT_TRUE(gen.out.contains(QStringLiteral("books"))) << gen.out.toStdString();
    EXPECT_TRUE(BooksEnabled(adminSession()));
    EXPECT_GT(count(QStringLiteral("영업매장일계")), 0);
    EXPECT_EQ(count(QStringLiteral("판매자료")), count(QStringLiteral("영업판매")));
    EXPECT_GT(count(QStringLiteral("영업창고년계 WHERE 발생년 = 'ZZZZ'")), 0);
    // The counts above only show that rows exist; this check compares the stored figures with
    // computed ones.
    const AdminRun check = admin({"books", "check"});
    EXPECT_EQ(check.exitCode, 0) << check.out.toStdString() << check.err.toStdString();
}

} // namespace
