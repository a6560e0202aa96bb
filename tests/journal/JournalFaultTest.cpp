// Faults between the counter and head office's server, each on a server the
// test starts and stops itself: the slips a counter takes while it cannot
// reach the server arrive once, in order, numbered after the day's last.
#include "CounterFixture.h"
#include "PgCluster.h"
#include "PgProxy.h"

#include <QProcess>

#include <csignal>
#include <cstdio>
#include <iostream>
#include <unistd.h>

using namespace pos::db;
using namespace pos::journal;
using pos::sales::JournalPosting;

namespace {

// A server with the demo stores, products and prices of today, secured.
class ServerFault : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QString why;
        if (!PgCluster::Available(&why))
            GTEST_SKIP() << why.toStdString();
        QString error;
        ASSERT_TRUE(m_cluster.startWithDemoData(QDate::currentDate(), &error)) << error.toStdString();
        m_store = m_cluster.storeConfig(QStringLiteral("A1002"), &error);
        ASSERT_FALSE(m_store.user.isEmpty()) << error.toStdString();
    }

    // The store's login through a proxy on the line to the server.
    DbConfig throughProxy(const PgProxy& proxy) const
    {
        DbConfig c = m_store;
        c.port = proxy.port();
        c.options += QStringLiteral(";sslmode=disable;gssencmode=disable");
        return c;
    }

    QString journalPath(const QString& name) const { return m_dir.filePath(name); }

    QString ownerScalar(const QString& sql)
    {
        QString error;
        const QString v = m_cluster.scalar(sql, &error);
        EXPECT_TRUE(error.isEmpty()) << error.toStdString();
        return v;
    }
    // The number a slip is stored under; fails the test unless it is stored
    // exactly once, whole.
    QString storedOnce(const QString& key, int lines)
    {
        const QString where = QStringLiteral(" FROM 영업판매 WHERE 전표키 = '%1'").arg(key);
        EXPECT_EQ(ownerScalar(QStringLiteral("SELECT COUNT(*)") + where).toInt(), lines) << key.toStdString();
        EXPECT_EQ(ownerScalar(QStringLiteral("SELECT COUNT(DISTINCT 판매번호)") + where).toInt(), 1)
            << key.toStdString();
        return ownerScalar(QStringLiteral("SELECT MAX(판매번호)") + where);
    }
    int salesRows()
    {
        return ownerScalar(QStringLiteral("SELECT COUNT(*) FROM 영업판매 WHERE 전표키 IS NOT NULL")).toInt();
    }

    QTemporaryDir m_dir;
    PgCluster m_cluster;
    DbConfig m_store;
};

TEST_F(ServerFault, ServerStoppedBeforeF10TwentySlipsTakenOfflineArriveOnceInOrder)
{
    Counter counter(m_store, journalPath(QStringLiteral("journal.db")));
    ASSERT_TRUE(counter.signOn(QStringLiteral("A1002"), QStringLiteral("2222")))
        << counter.messages().texts().join('|').toStdString();
    const pos::sales::SaleSlip slip = counter.slip(2);
    // The day's first slip posts while the server answers.
    ASSERT_EQ(counter.f10(slip), JournalPosting::Result::Posted);
    const int last = storedOnce(counter.keys()[0], 2).toInt();
    EXPECT_EQ(counter.number(), No4(last + 1));

    QString error;
    ASSERT_TRUE(m_cluster.stop(PgCluster::Stop::Fast, &error)) << error.toStdString();
    for (int i = 1; i <= 20; ++i) {
        ASSERT_EQ(counter.f10(slip), JournalPosting::Result::Taken) << i;
        // The next number shown follows the slips taken.
        EXPECT_EQ(counter.shown().last(), No4(last + 1 + i));
    }
    EXPECT_TRUE(counter.messages().empty()) << counter.messages().texts().join('|').toStdString();
    EXPECT_EQ(counter.unsent(), 20);
    EXPECT_FALSE(counter.program().journalState()->online());

    ASSERT_TRUE(m_cluster.start(&error)) << error.toStdString();
    ASSERT_TRUE(WaitUntil([&] { return counter.unsent() == 0; })) << counter.unsent() << " left";
    EXPECT_TRUE(WaitUntil([&] { return counter.program().journalState()->online(); }, 5000));
    // Each stored once, in the order taken, numbered on from the day's last.
    for (int i = 1; i <= 20; ++i)
        EXPECT_EQ(storedOnce(counter.keys()[i], 2), No4(last + i)) << i;
    EXPECT_EQ(salesRows(), 42);
    bool ok = false;
    for (const JournalSlip& s : counter.journal().all(&ok))
        EXPECT_EQ(s.state, SlipState::Posted) << s.key.toStdString();
    // Back in reach, the screen shows the server's next number.
    EXPECT_TRUE(WaitUntil([&] { return counter.program().context().SlipNumber == No4(last + 21); }, 5000))
        << counter.program().context().SlipNumber.toStdString();
}

struct CommitCase
{
    const char* name;
    PgProxy::Fault fault;
};

class CommitLost : public ServerFault, public ::testing::WithParamInterface<CommitCase>
{
};

TEST_P(CommitLost, ConnectionKilledDuringTheSendersCommitStoresEachSlipOnce)
{
    PgProxy proxy(m_cluster.port());
    QString error;
    ASSERT_TRUE(proxy.start(&error)) << error.toStdString();
    Counter counter(throughProxy(proxy), journalPath(QStringLiteral("journal.db")));
    ASSERT_TRUE(counter.signOn(QStringLiteral("A1002"), QStringLiteral("2222")))
        << counter.messages().texts().join('|').toStdString();
    const pos::sales::SaleSlip slip = counter.slip(3);
    // The line drops: three slips wait in the journal for the sender.
    proxy.goDown();
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(counter.f10(slip), JournalPosting::Result::Taken) << i;
    // The line is back, and the sender's first COMMIT loses its connection.
    proxy.arm(GetParam().fault);
    proxy.comeUp();
    counter.program().sender()->wake();
    ASSERT_TRUE(WaitUntil([&] { return counter.unsent() == 0; })) << counter.unsent() << " left";
    EXPECT_TRUE(proxy.fired());
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(storedOnce(counter.keys()[i], 3), No4(i + 1)) << i;
    EXPECT_EQ(salesRows(), 9);
    bool ok = false;
    for (const JournalSlip& s : counter.journal().all(&ok)) {
        EXPECT_EQ(s.state, SlipState::Posted);
        EXPECT_EQ(s.posted, storedOnce(s.key, 3));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Commit, CommitLost,
    ::testing::Values(CommitCase{"CommitNeverReachedTheServer", PgProxy::Fault::DropBeforeCommit},
                      CommitCase{"CommittedButTheReplyWasLost", PgProxy::Fault::DropAfterCommit}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ServerFault, TwoCountersOfOneStoreOfflineAtOnceTakeNoNumberTwiceAndLoseNoSlip)
{
    Counter first(m_store, journalPath(QStringLiteral("first.db")));
    Counter second(m_store, journalPath(QStringLiteral("second.db")));
    ASSERT_TRUE(first.signOn(QStringLiteral("A1002"), QStringLiteral("2222")));
    ASSERT_TRUE(second.signOn(QStringLiteral("A1002"), QStringLiteral("2222")));
    const pos::sales::SaleSlip slip = first.slip(1);
    QString error;
    ASSERT_TRUE(m_cluster.stop(PgCluster::Stop::Fast, &error)) << error.toStdString();
    for (int i = 0; i < 5; ++i) {
        ASSERT_EQ(first.f10(slip), JournalPosting::Result::Taken);
        ASSERT_EQ(second.f10(slip), JournalPosting::Result::Taken);
    }
    // Each counter numbered its own slips from the same last number.
    EXPECT_EQ(first.shown(), second.shown());

    ASSERT_TRUE(m_cluster.start(&error)) << error.toStdString();
    ASSERT_TRUE(WaitUntil([&] { return first.unsent() == 0 && second.unsent() == 0; }))
        << first.unsent() << " and " << second.unsent() << " left";
    QStringList numbers;
    for (Counter* c : {&first, &second})
        for (const QString& key : c->keys())
            numbers << storedOnce(key, 1);
    numbers.sort();
    QStringList expected;
    for (int i = 1; i <= 10; ++i)
        expected << No4(i);
    EXPECT_EQ(numbers, expected) << "no number twice, none lost";
    // Each counter's own slips kept their order.
    for (Counter* c : {&first, &second})
        for (int i = 1; i < c->keys().size(); ++i)
            EXPECT_LT(storedOnce(c->keys()[i - 1], 1), storedOnce(c->keys()[i], 1));
}

// --- the program killed ------------------------------------------------------------------

// The child process: the program signs on, takes one slip when told to (the
// line down, or holding the commit) and kills itself once F10 returned.
TEST(KilledCounter, Child)
{
    if (!qEnvironmentVariableIsSet("POS_JOURNAL_CHILD"))
        GTEST_SKIP() << "run by the killed-program tests as their child";
    DbConfig server;
    QString error;
    ASSERT_TRUE(parseDbUrl(qEnvironmentVariable("POS_JOURNAL_CHILD_URL"), &server, &error));
    ASSERT_TRUE(resolvePassword(&server, QString(), &error));
    server.options = qEnvironmentVariable("POS_JOURNAL_CHILD_OPTIONS");
    Counter counter(server, qEnvironmentVariable("POS_JOURNAL_CHILD"));
    ASSERT_TRUE(counter.signOn(QStringLiteral("A1002"), QStringLiteral("2222")))
        << counter.messages().texts().join('|').toStdString();
    const pos::sales::SaleSlip slip = counter.slip(2);
    std::cout << "READY" << std::endl;
    std::string go;
    std::getline(std::cin, go);
    const auto r = counter.f10(slip);
    std::cout << "F10 " << static_cast<int>(r) << ' ' << counter.keys().last().toStdString() << std::endl;
    ::kill(::getpid(), SIGKILL);
}

class KilledProgram : public ServerFault
{
protected:
    // Starts the child on the journal and waits until it is ready for F10.
    bool startChild(QProcess& child, const PgProxy& proxy, const QString& journal)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("POS_JOURNAL_CHILD"), journal);
        env.insert(QStringLiteral("POS_JOURNAL_CHILD_URL"), QStringLiteral("postgresql://%1@127.0.0.1:%2/%3")
                                                                .arg(m_store.user)
                                                                .arg(proxy.port())
                                                                .arg(m_store.name));
        env.insert(QStringLiteral("POS_DB_PASSWORD"), m_store.password);
        env.insert(QStringLiteral("POS_JOURNAL_CHILD_OPTIONS"), throughProxy(proxy).options);
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_filter=KilledCounter.Child")});
        if (!child.waitForStarted(10000))
            return false;
        QByteArray out;
        while (!out.contains("READY")) {
            if (!child.waitForReadyRead(30000))
                return false;
            out += child.readAllStandardOutput();
        }
        return true;
    }

    // The next start of the program on the same journal sends what it holds.
    void nextStartSends(const QString& journal, const QString& key)
    {
        SaleJournal before;
        QString error;
        ASSERT_TRUE(before.open(journal, &error)) << error.toStdString();
        JournalSlip s;
        ASSERT_TRUE(before.load(key, &s)) << key.toStdString();
        EXPECT_NE(s.state, SlipState::Posted);
        EXPECT_EQ(s.rows.size(), 2);

        Counter next(m_store, journal);
        ASSERT_TRUE(next.signOn(QStringLiteral("A1002"), QStringLiteral("2222")));
        ASSERT_TRUE(WaitUntil([&] { return next.unsent() == 0; })) << next.unsent() << " left";
        EXPECT_EQ(storedOnce(key, 2), QStringLiteral("0001"));
        EXPECT_EQ(salesRows(), 2);
        ASSERT_TRUE(next.journal().load(key, &s));
        EXPECT_EQ(s.state, SlipState::Posted);
        EXPECT_EQ(s.posted, QStringLiteral("0001"));
    }
};

TEST_F(KilledProgram, KilledRightAfterF10ReturnedTheNextStartSendsTheSlip)
{
    PgProxy proxy(m_cluster.port());
    QString error;
    ASSERT_TRUE(proxy.start(&error)) << error.toStdString();
    const QString journal = journalPath(QStringLiteral("journal.db"));
    QProcess child;
    ASSERT_TRUE(startChild(child, proxy, journal));
    // F10 while the line is down: the slip is taken, then the program is killed.
    proxy.goDown();
    child.write("GO\n");
    ASSERT_TRUE(child.waitForFinished(30000));
    EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);
    const QString out = QString::fromUtf8(child.readAllStandardOutput());
    const QStringList f10 = out.mid(out.indexOf(QStringLiteral("F10 "))).simplified().split(' ');
    ASSERT_EQ(f10.size(), 3) << out.toStdString();
    EXPECT_EQ(f10[1].toInt(), static_cast<int>(JournalPosting::Result::Taken));
    EXPECT_EQ(salesRows(), 0);
    proxy.comeUp();
    nextStartSends(journal, f10[2]);
}

TEST_F(KilledProgram, KilledWhileItsCommitWasOnTheWayTheNextStartAsksAndSendsOnce)
{
    PgProxy proxy(m_cluster.port());
    QString error;
    ASSERT_TRUE(proxy.start(&error)) << error.toStdString();
    const QString journal = journalPath(QStringLiteral("journal.db"));
    QProcess child;
    ASSERT_TRUE(startChild(child, proxy, journal));
    // F10 online; its COMMIT is held on the line, and the program is killed meanwhile.
    proxy.arm(PgProxy::Fault::HoldCommit);
    child.write("GO\n");
    ASSERT_TRUE(WaitUntil([&] { return proxy.fired(); }, 30000));
    child.kill();
    ASSERT_TRUE(child.waitForFinished(30000));
    proxy.dropAll();
    // The journal names the slip being posted: the next start asks by key first.
    SaleJournal j;
    ASSERT_TRUE(j.open(journal, &error)) << error.toStdString();
    bool ok = false;
    const QList<JournalSlip> slips = j.all(&ok);
    ASSERT_EQ(slips.size(), 1);
    EXPECT_EQ(slips[0].state, SlipState::Sending);
    nextStartSends(journal, slips[0].key);
}

} // namespace
