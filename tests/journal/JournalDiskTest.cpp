// F10 when the journal cannot be written: its file system read-only, or its
// disk full (a small tmpfs, filled). F10 may meet the read-only journal when it opens
// (the program's next start) or when it writes; either way it refuses. The slip is refused with a Korean
// message and stays on screen, nothing of it is in the journal or at the
// server, and once the disk is writable again it posts once.
#include "../sales/SalesFixture.h"

#include "app/TXStrGrid.h"
#include "journal/JournalState.h"
#include "journal/SaleJournal.h"
#include "sales/TPOS0000MForm.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>
#include <QThread>

#include <atomic>
#include <thread>

using namespace pos::db;
using namespace pos::journal;
using namespace pos::sales;

namespace {

bool run(const QString& program, const QStringList& args, QString* output = nullptr)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    if (!p.waitForFinished(30000))
        return false;
    if (output)
        *output = QString::fromLocal8Bit(p.readAll());
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

enum class DiskFault
{
    ReadOnly,
    Full
};
struct DiskCase
{
    const char* name;
    DiskFault fault;
};

// The sales screen on a journal of its own on a small tmpfs, online.
class TmpfsJournal : public SalesTest
{
protected:
    void SetUp() override
    {
        SalesTest::SetUp();
        m_mount = m_dir.filePath(QStringLiteral("journal"));
        QDir().mkpath(m_mount);
        QString out;
        if (!run(QStringLiteral("mount"), {"-t", "tmpfs", "-o", "size=1m,mode=0700", "tmpfs", m_mount}, &out))
            GTEST_SKIP() << "a small tmpfs cannot be mounted here (needs root): " << out.toStdString();
        m_mounted = true;
        QString error;
        ASSERT_TRUE(m_journal.open(QDir(m_mount).filePath(QStringLiteral("journal.db")), &error))
            << error.toStdString();
        m_state = std::make_unique<JournalState>(&m_journal);
        m_state->setStore(QStringLiteral("A1001"));
        m_state->setOnline(true);
        m_form = std::make_unique<TPOS0000MForm>(session(), context(), messages(), services().settings,
                                                 services().trace);
        m_form->setJournal(&m_journal, m_state.get(), QString());
        m_form->show();
    }
    void TearDown() override
    {
        m_form.reset();
        m_state.reset();
        m_journal.close();
        if (m_mounted) {
            run(QStringLiteral("mount"), {"-o", "remount,rw", m_mount});
            run(QStringLiteral("umount"), {m_mount});
        }
        SalesTest::TearDown();
    }

    void scanAndPost(const QString& code)
    {
        auto* input = m_form->findChild<QLineEdit*>(QStringLiteral("inputBox"));
        QTest::keyClicks(input, code);
        QTest::keyClick(input, Qt::Key_Return);
        QTest::keyClick(input, Qt::Key_F10);
    }
    void breakDisk(DiskFault fault)
    {
        if (fault == DiskFault::ReadOnly) {
            // A file system is made read-only only while nothing writes to it:
            // the journal is opened again on it, as at the next start.
            reopenJournalAfter({"-o", "remount,ro", m_mount});
            return;
        }
        fillDisk();
    }
    void mendDisk(DiskFault fault)
    {
        if (fault == DiskFault::ReadOnly)
            reopenJournalAfter({"-o", "remount,rw", m_mount});
        else
            ASSERT_TRUE(QFile::remove(QDir(m_mount).filePath(QStringLiteral("filler"))));
    }
    void reopenJournalAfter(const QStringList& mountArgs)
    {
        const QString path = m_journal.path();
        m_journal.close();
        ASSERT_TRUE(run(QStringLiteral("mount"), mountArgs)) << mountArgs.join(' ').toStdString();
        QString error;
        m_journal.open(path, &error);
    }
    // The journal as another connection reads it: slips, lines, and whether the file is whole.
    std::tuple<int, int, QString> journalContents()
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("disk-check"));
        db.setDatabaseName(m_journal.path());
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        std::tuple<int, int, QString> out{-1, -1, QString()};
        if (db.open()) {
            QSqlQuery q(db);
            if (q.exec(
                    QStringLiteral("SELECT (SELECT COUNT(*) FROM journal_slips), (SELECT COUNT(*) FROM "
                                   "journal_lines), (SELECT COUNT(*) FROM journal_lines l WHERE NOT EXISTS "
                                   "(SELECT 1 FROM journal_slips s WHERE s.slip_key = l.전표키))")) &&
                q.next())
                out = {q.value(0).toInt(), q.value(1).toInt(), q.value(2).toString()};
            if (q.exec(QStringLiteral("PRAGMA integrity_check")) && q.next())
                std::get<2>(out) += q.value(0).toString();
        }
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("disk-check"));
        return out;
    }

    // Everything the tmpfs has left goes to one file.
    void fillDisk()
    {
        QFile filler(QDir(m_mount).filePath(QStringLiteral("filler")));
        if (!filler.open(QIODevice::WriteOnly))
            return;
        const QByteArray block(4096, 'x');
        while (filler.write(block) == block.size() && filler.flush()) {
        }
    }

    QTemporaryDir m_dir;
    QString m_mount;
    bool m_mounted = false;
    SaleJournal m_journal;
    std::unique_ptr<JournalState> m_state;
    std::unique_ptr<TPOS0000MForm> m_form;
};

class JournalDisk : public TmpfsJournal, public ::testing::WithParamInterface<DiskCase>
{
};

TEST_P(JournalDisk, F10RefusesKeepsTheSlipOnScreenAndWritesNothing)
{
    scanAndPost(QStringLiteral("MJ24100110100"));
    ASSERT_TRUE(messages().empty()) << messages().texts().join('|').toStdString();
    ASSERT_EQ(salesRows(), 1);

    auto* input = m_form->findChild<QLineEdit*>(QStringLiteral("inputBox"));
    QTest::keyClicks(input, QStringLiteral("MC24100210100"));
    QTest::keyClick(input, Qt::Key_Return);
    QTest::keyClicks(input, QStringLiteral("MJ24100110100"));
    QTest::keyClick(input, Qt::Key_Return);
    breakDisk(GetParam().fault);
    QTest::keyClick(input, Qt::Key_F10);
    ASSERT_FALSE(messages().empty());
    EXPECT_TRUE(messages().last().text.contains(QStringLiteral("판매는 처리되지 않았습니다.")))
        << messages().last().text.toStdString();
    EXPECT_EQ(messages().last().caption, QStringLiteral("판매 저널 오류"));
    // The slip is still on screen, nothing of it at the server or in the journal.
    EXPECT_EQ(m_form->slip().lineCount(), 2);
    EXPECT_EQ(m_form->findChild<pos::app::TXStrGrid*>(QStringLiteral("slipGrid"))->cell(1, SaleSlip::Style),
              QStringLiteral("MC241002"));
    EXPECT_EQ(salesRows(), 1);
    // (A read-only file system cannot even be read back here: SQLite needs its WAL index.)
    if (GetParam().fault == DiskFault::Full) {
        EXPECT_EQ(journalContents(), std::make_tuple(1, 1, QStringLiteral("0ok")));
    }

    // The disk mended, the journal holds the first slip alone, and the same slip posts once.
    mendDisk(GetParam().fault);
    EXPECT_EQ(journalContents(), std::make_tuple(1, 1, QStringLiteral("0ok")));
    messages().clear();
    QTest::keyClick(input, Qt::Key_F10);
    EXPECT_TRUE(messages().empty()) << messages().texts().join('|').toStdString();
    EXPECT_EQ(salesRows(), 3);
    EXPECT_EQ(salesRows(QStringLiteral("판매번호 = '0002'")), 2);
    EXPECT_EQ(m_form->slip().lineCount(), 0);
    EXPECT_EQ(journalContents(), std::make_tuple(2, 3, QStringLiteral("0ok")));
}

INSTANTIATE_TEST_SUITE_P(Disk, JournalDisk,
                         ::testing::Values(DiskCase{"JournalFileSystemReadOnly", DiskFault::ReadOnly},
                                           DiskCase{"DiskFull", DiskFault::Full}),
                         [](const auto& info) { return std::string(info.param.name); });

// --- F10's server COMMIT waits for the journal's commit ---------------------------

// Another connection holds the journal's write lock when F10 begins, so the
// journal's commit of the slip waits; meanwhile the slip is begun and
// inserted at the server. Then the journal is let go: as it is, or with its
// disk filled first, so that its commit fails while the server's insert is in
// flight.
enum class LateJournal
{
    Commits,
    DiskFullMeanwhile
};
struct LateCase
{
    const char* name;
    LateJournal journal;
};

class JournalCommitLate : public TmpfsJournal, public ::testing::WithParamInterface<LateCase>
{
protected:
    // Whether the counter's session has an open write transaction at the
    // server, as another connection sees it: on PostgreSQL its backend idles
    // in a transaction; on SQLite the file's write lock is taken.
    static bool serverInTransaction(Session& probe, bool postgres, qint64 backend)
    {
        if (postgres) {
            Statement st(probe, QStringLiteral("SELECT state FROM pg_stat_activity WHERE pid = :p"));
            st.bindInt(QStringLiteral("p"), backend);
            return st.open() && st.text(0) == QStringLiteral("idle in transaction");
        }
        QSqlQuery q(probe.database());
        if (!q.exec(QStringLiteral("BEGIN IMMEDIATE")))
            return true;
        q.exec(QStringLiteral("ROLLBACK"));
        return false;
    }
};

TEST_P(JournalCommitLate, TheServerCommitsOnlyAfterTheJournalDid)
{
    const bool postgres = isPostgres();
    qint64 backend = 0;
    if (postgres) {
        Statement pid(session(), QStringLiteral("SELECT pg_backend_pid()"));
        ASSERT_TRUE(pid.open()) << pid.lastError().toStdString();
        backend = pid.integer(0);
    }
    DbConfig probeConfig = storeConfig(QString());
    if (!postgres)
        probeConfig.options = QStringLiteral("QSQLITE_BUSY_TIMEOUT=0");
    const QString journalPath = m_journal.path();
    const LateJournal late = GetParam().journal;
    std::atomic<bool> locked{false};
    std::atomic<bool> sawInFlight{false};
    std::atomic<int> committedMeanwhile{-1};
    std::thread holder([&] {
        {
            QSqlDatabase j = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("holder"));
            j.setDatabaseName(journalPath);
            j.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=0"));
            QSqlQuery lock(j);
            if (j.open() && lock.exec(QStringLiteral("BEGIN IMMEDIATE"))) {
                locked = true;
                Session probe;
                if (probe.connect(probeConfig)) {
                    // The journal's writer waits up to its busy time-out (10 s).
                    for (int i = 0; i < 300 && !sawInFlight; ++i) {
                        if (serverInTransaction(probe, postgres, backend))
                            sawInFlight = true;
                        else
                            QThread::msleep(20);
                    }
                    if (postgres) {
                        Statement rows(probe, QStringLiteral("SELECT COUNT(*) FROM 영업판매"));
                        committedMeanwhile = rows.open() ? static_cast<int>(rows.integer(0)) : -1;
                    }
                }
                if (late == LateJournal::DiskFullMeanwhile)
                    fillDisk();
                lock.exec(QStringLiteral("ROLLBACK"));
            }
            lock = QSqlQuery();
            j.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("holder"));
        locked = true;
    });
    while (!locked)
        QThread::msleep(5);

    auto* input = m_form->findChild<QLineEdit*>(QStringLiteral("inputBox"));
    QTest::keyClicks(input, QStringLiteral("MJ24100110100"));
    QTest::keyClick(input, Qt::Key_Return);
    QTest::keyClick(input, Qt::Key_F10);
    holder.join();
    EXPECT_TRUE(sawInFlight) << "the slip was begun and inserted at the server while the journal waited";
    if (postgres) {
        EXPECT_EQ(committedMeanwhile, 0) << "nothing committed at the server before the journal";
    }

    if (late == LateJournal::Commits) {
        EXPECT_TRUE(messages().empty()) << messages().texts().join('|').toStdString();
        EXPECT_EQ(m_form->slip().lineCount(), 0);
        EXPECT_EQ(salesRows(), 1);
        m_journal.settle();
        bool ok = false;
        const QList<JournalSlip> slips = m_journal.all(&ok);
        ASSERT_EQ(slips.size(), 1);
        EXPECT_EQ(slips[0].state, SlipState::Posted);
        EXPECT_EQ(slips[0].posted, QStringLiteral("0001"));
        return;
    }
    // The journal could not take it: rolled back at the server, nothing in
    // the journal, the slip still on screen.
    ASSERT_FALSE(messages().empty());
    EXPECT_TRUE(messages().last().text.contains(QStringLiteral("판매는 처리되지 않았습니다.")))
        << messages().last().text.toStdString();
    EXPECT_EQ(messages().last().caption, QStringLiteral("판매 저널 오류"));
    EXPECT_EQ(m_form->slip().lineCount(), 1);
    EXPECT_EQ(salesRows(), 0);
    EXPECT_EQ(journalContents(), std::make_tuple(0, 0, QStringLiteral("0ok")));
    EXPECT_TRUE(m_state->online());
    // Room again: the same slip posts once.
    ASSERT_TRUE(QFile::remove(QDir(m_mount).filePath(QStringLiteral("filler"))));
    messages().clear();
    QTest::keyClick(input, Qt::Key_F10);
    EXPECT_TRUE(messages().empty()) << messages().texts().join('|').toStdString();
    EXPECT_EQ(salesRows(), 1);
    EXPECT_EQ(m_form->slip().lineCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Late, JournalCommitLate,
    ::testing::Values(LateCase{"JournalCommitsWhileTheInsertWaits", LateJournal::Commits},
                      LateCase{"JournalDiskFullWhileTheInsertIsInFlight", LateJournal::DiskFullMeanwhile}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
