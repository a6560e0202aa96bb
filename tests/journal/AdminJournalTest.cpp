// pos-admin journal: a counter's journal listed, and its unsent slips sent
// from another machine, under the journal's lock.
#include "../sales/SalesFixture.h"
#include "../tools/AdminRunner.h"

#include "journal/JournalLock.h"
#include "journal/SaleJournal.h"
#include "sales/SalesData.h"

using namespace pos::db;
using namespace pos::journal;
using namespace pos::sales;

namespace {

// Keeps its own connection to the journal open while pos-admin works on the same file, as at a
// counter that is still running.
class AdminJournal : public SalesTest
{
protected:
    // Head office sends: the database owner's login.
    QString loginStore() const override { return QString(); }

    // Takes a one-line slip of store A1001 into the journal, with the prices of its day, and
    // returns the key by which the tests find it again. Nothing is sent to the server here.
    QString takeSlip()
    {
        ItemLookup lookup(session(), services().trace);
        bool ok = false;
        const auto d =
            lookup.detail(QStringLiteral("MJ241001"), QStringLiteral("10"), QStringLiteral("100"), &ok);
        SaleSlip slip;
        slip.addLine(QStringLiteral("100"), d.sizePosition, d.brand,
                     lookup.prices(QStringLiteral("A1001"), QStringLiteral("MJ241001"), QStringLiteral("10"),
                                   QStringLiteral("20261215"), &ok));
        JournalSlip j = MakeJournalSlip(slip, QString(), context(), NewSlipKey());
        // Every slip gets the same provisional number, so the key alone tells two of them apart
        // until the server numbers them.
        j.provisional = QStringLiteral("0001");
        QString error;
        EXPECT_TRUE(m_journal.take(j, &error)) << error.toStdString();
        return j.key;
    }
    void SetUp() override
    {
        SalesTest::SetUp();
        QString error;
        ASSERT_TRUE(m_journal.open(m_dir.filePath(QStringLiteral("journal.db")), &error))
            << error.toStdString();
    }
    // With onDatabase left false, --send ends as a usage error with exit code 2, which the usage
    // test relies on.
    AdminRun admin(const QStringList& args, bool onDatabase = false)
    {
        return RunPosAdmin(args, database().config(), m_dir.path(), onDatabase);
    }

    // Declared before the journal: members are destroyed in reverse order, so the journal closes
    // before its folder is removed.
    QTemporaryDir m_dir;
    SaleJournal m_journal;
};

TEST_F(AdminJournal, ListsTheSlipsAndSendsTheUnsentOnesOnce)
{
    const QString first = takeSlip();
    const QString second = takeSlip();
    const QString file = m_journal.path();
    AdminRun r = admin({QStringLiteral("journal"), QStringLiteral("--file"), file});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    QStringList lines = r.out.split('\n', Qt::SkipEmptyParts);
    // One heading and the two slips. An unsent slip shows its provisional number, an empty field
    // for the sale number and 미전송.
    ASSERT_EQ(lines.size(), 3) << r.out.toStdString();
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("전표키\t매장코드\t판매일자\t임시번호\t판매번호\t상태")));
    EXPECT_TRUE(lines[1].startsWith(first + QStringLiteral("\tA1001\t20261215\t0001\t\t미전송\t")))
        << lines[1].toStdString();

    // Not while the counter's own sender holds the journal.
    {
        // Held for this block alone; the next run with --send needs the lock free again.
        JournalLock counter;
        ASSERT_TRUE(counter.tryLock(file));
        r = admin({QStringLiteral("journal"), QStringLiteral("--file"), file, QStringLiteral("--send")},
                  true);
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_TRUE(r.err.contains(QStringLiteral("다른 프로그램이 전송하고"))) << r.err.toStdString();
        // The refused run must also have stored nothing, not just reported an error.
        EXPECT_EQ(salesRows(), 0);
    }
    r = admin({QStringLiteral("journal"), QStringLiteral("--file"), file, QStringLiteral("--send")}, true);
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.startsWith(QStringLiteral("전송 2건, 거절 0건"))) << r.out.toStdString();
    // Both slips were provisionally 0001. They go in the order they were taken, so the first
    // becomes 0001 and this one 0002.
    EXPECT_TRUE(r.out.contains(second + QStringLiteral("\tA1001\t20261215\t0001\t0002\t전송완료")))
        << r.out.toStdString();
    EXPECT_EQ(salesRows(), 2);
    EXPECT_EQ(salesRows(QStringLiteral("전표키 = '%1' AND 판매번호 = '0001'").arg(first)), 1);
    // Sent once: a second run has nothing to send.
    r = admin({QStringLiteral("journal"), QStringLiteral("--file"), file, QStringLiteral("--send")}, true);
    // Having nothing to send counts as success, not as a failure.
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_TRUE(r.out.startsWith(QStringLiteral("전송 0건"))) << r.out.toStdString();
    EXPECT_EQ(salesRows(), 2);
}

TEST_F(AdminJournal, UsageAndAMissingFile)
{
    // Exit code 2 stands for wrong usage and 1 for a run that failed; the message goes to the
    // error output in both.
    struct Case
    {
        QStringList args;
        int exit;
        const char* says;
    };
    const QList<Case> cases = {
        {{QStringLiteral("journal")}, 2, "사용법: pos-admin journal --file FILE"},
        {{QStringLiteral("journal"), QStringLiteral("--file"), m_dir.filePath(QStringLiteral("journal.db")),
          QStringLiteral("--send")},
         2,
         "사용법"},
        {{QStringLiteral("journal"), QStringLiteral("--file"), m_dir.filePath(QStringLiteral("none.db"))},
         1,
         "판매 저널 파일이 없습니다"},
    };
    for (const Case& c : cases) {
        const AdminRun r = admin(c.args);
        EXPECT_EQ(r.exitCode, c.exit) << c.args.join(' ').toStdString();
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.says))) << r.err.toStdString();
    }
    // SQLite by default creates a missing file when it opens it, so a mistyped path could
    // otherwise leave an empty journal behind.
    EXPECT_FALSE(QFileInfo::exists(m_dir.filePath(QStringLiteral("none.db")))) << "never created";
}

} // namespace
