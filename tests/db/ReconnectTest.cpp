// Connections to head office's servers under real faults, on clusters the
// test runs itself: a URL naming several servers takes the first writable
// one, and a connection lost under a counter (its backend terminated, the
// server restarted, head office failed over to its standby) is opened again
// by the next command, without restarting the program.
#include "PgCluster.h"

#include "db/Messages.h"
#include "db/Session.h"
#include "db/Statement.h"
#include "db/WriteRecovery.h"

#include "RecordingMessages.h"

#include <QSqlQuery>

#include <gtest/gtest.h>

#include <ostream>

using namespace pos::db;

namespace {

// A counter's configuration for a URL listing `servers` in order, under store
// A1001's own login on the test schema of `schemaOf`.
DbConfig CounterOver(PgCluster& schemaOf, const QStringList& servers, QString* error)
{
    const DbConfig store = schemaOf.storeConfig(QStringLiteral("A1001"), error);
    DbConfig config;
    if (!parseDbUrl(
            QStringLiteral("postgresql://%1@%2/pos_test").arg(store.user, servers.join(QLatin1Char(','))),
            &config, error))
        return DbConfig();
    config.password = store.password;
    config.options = store.options;
    return config;
}

// The port of the server the session is connected to.
int ServerPort(Session& s)
{
    QSqlQuery q(s.database());
    return q.exec(QStringLiteral("SELECT inet_server_port()")) && q.next() ? q.value(0).toInt() : -1;
}

class ClusterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QString why;
        if (!PgCluster::Available(&why))
            GTEST_SKIP() << why.toStdString();
    }

    // A primary with the schema and A1001's login, and a standby following it.
    void startPrimaryAndStandby()
    {
        QString error;
        ASSERT_TRUE(m_primary.start(&error)) << error.toStdString();
        ASSERT_TRUE(m_primary.createSchema(&error)) << error.toStdString();
        m_primary.storeConfig(QStringLiteral("A1001"), &error);
        ASSERT_TRUE(error.isEmpty()) << error.toStdString();
        m_standby = m_primary.makeStandby(&error);
        ASSERT_TRUE(m_standby) << error.toStdString();
    }

    // Peer sales of A1001 stored on `cluster` (read by the owner).
    static QString peerRows(PgCluster& cluster)
    {
        QString error;
        const QString n = cluster.scalar(QStringLiteral("SELECT COUNT(*) FROM 영업타사일매출"), &error);
        return error.isEmpty() ? n : error;
    }

    PgCluster m_primary;
    std::unique_ptr<PgCluster> m_standby;
};

using MultiHost = ClusterTest;

TEST_F(MultiHost, FirstServerDownSecondTaken)
{
    startPrimaryAndStandby();
    QString error;
    PgCluster down; // a server that was there and is stopped: its port refuses
    ASSERT_TRUE(down.start(&error)) << error.toStdString();
    ASSERT_TRUE(down.stop(PgCluster::Stop::Fast, &error)) << error.toStdString();

    const DbConfig config = CounterOver(m_primary, {down.hostPort(), m_primary.hostPort()}, &error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    Session s;
    ASSERT_TRUE(s.connect(config)) << s.lastError().toStdString();
    EXPECT_EQ(ServerPort(s), m_primary.port());
    EXPECT_EQ(s.loginStore().toStdString(), "A1001");
}

TEST_F(MultiHost, StandbyListedFirstThePrimaryIsTaken)
{
    startPrimaryAndStandby();
    QString error;
    const DbConfig config = CounterOver(m_primary, {m_standby->hostPort(), m_primary.hostPort()}, &error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    Session s;
    ASSERT_TRUE(s.connect(config)) << s.lastError().toStdString();
    EXPECT_EQ(ServerPort(s), m_primary.port());
    Statement st(s, QStringLiteral("INSERT INTO 영업타사일매출 (판매일자, 매장코드, 동업계브랜드, 판매구분, "
                                   "매출금액) VALUES ('20270101', 'A1001', 'B01', '0', 1000)"));
    ASSERT_TRUE(st.exec()) << st.lastError().toStdString();
}

TEST_F(MultiHost, OnlyAStandbyAnsweringIsRefusedAndSaysSo)
{
    startPrimaryAndStandby();
    QString error;
    ASSERT_TRUE(m_primary.stop(PgCluster::Stop::Fast, &error)) << error.toStdString();
    const DbConfig config = CounterOver(*m_standby, {m_primary.hostPort(), m_standby->hostPort()}, &error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    Session s;
    ASSERT_FALSE(s.connect(config));
    EXPECT_TRUE(
        s.lastError().startsWith(QStringLiteral("쓰기가 가능한 데이터베이스 서버를 찾지 못했습니다.")))
        << s.lastError().toStdString();
    EXPECT_TRUE(IsReadOnlyRefusal(s.lastError())) << s.lastError().toStdString();
}

// What happens to the counter's connection between two commands.
enum class Fault
{
    BackendTerminated, // pg_terminate_backend of the store's sessions
    RestartFast,       // the server shut down cleanly and started again
    RestartImmediate,  // the server crashed and started again
    Failover,          // the primary stopped, the standby promoted
};

struct FaultCase
{
    const char* name;
    Fault fault;
    // The server tells its sessions before it ends them (a terminate, a
    // clean shutdown); a crash or an immediate stop just closes them.
    bool announced;
};

void PrintTo(const FaultCase& c, std::ostream* os)
{
    *os << c.name;
}

class Reconnect : public ClusterTest, public ::testing::WithParamInterface<FaultCase>
{
protected:
    void SetUp() override
    {
        ClusterTest::SetUp();
        if (IsSkipped())
            return;
        startPrimaryAndStandby();
        QString error;
        m_config = CounterOver(m_primary, {m_primary.hostPort(), m_standby->hostPort()}, &error);
        ASSERT_TRUE(error.isEmpty()) << error.toStdString();
        ASSERT_TRUE(m_session.connect(m_config)) << m_session.lastError().toStdString();
    }

    void applyFault(Fault fault)
    {
        QString error;
        switch (fault) {
        case Fault::BackendTerminated: {
            int ended = 0;
            ASSERT_TRUE(m_primary.terminateSessions(m_config.user, &ended, &error)) << error.toStdString();
            ASSERT_GE(ended, 1);
            break;
        }
        case Fault::RestartFast:
        case Fault::RestartImmediate:
            ASSERT_TRUE(m_primary.stop(
                fault == Fault::RestartFast ? PgCluster::Stop::Fast : PgCluster::Stop::Immediate, &error))
                << error.toStdString();
            ASSERT_TRUE(m_primary.start(&error)) << error.toStdString();
            break;
        case Fault::Failover:
            ASSERT_TRUE(m_primary.stop(PgCluster::Stop::Immediate, &error)) << error.toStdString();
            ASSERT_TRUE(m_standby->promote(&error)) << error.toStdString();
            break;
        }
    }

    // The server the counter writes to after the fault.
    PgCluster& serving() { return GetParam().fault == Fault::Failover ? *m_standby : m_primary; }

    DbConfig m_config;
    Session m_session;
};

TEST_P(Reconnect, NextSelectConnectsAgainAndPreparesAnew)
{
    Statement st(m_session, QStringLiteral("SELECT COUNT(*) FROM 영업타사일매출 WHERE 매장코드 = :store"));
    st.bindText(QStringLiteral("store"), QStringLiteral("A1001"));
    ASSERT_TRUE(st.open()) << st.lastError().toStdString();
    // Rows read before the fault stay readable after the next statement connects again.
    Statement before(m_session, QStringLiteral("SELECT 1 AS a UNION ALL SELECT 2 ORDER BY 1"));
    ASSERT_TRUE(before.open()) << before.lastError().toStdString();
    const quint64 generation = m_session.generation();

    applyFault(GetParam().fault);
    ASSERT_TRUE(st.open()) << st.lastError().toStdString();
    EXPECT_EQ(st.text(0).toStdString(), "0");
    EXPECT_EQ(m_session.generation(), generation + 1);
    EXPECT_EQ(ServerPort(m_session), serving().port());
    EXPECT_EQ(before.rowCount(), 2);
    EXPECT_TRUE(before.next());
    EXPECT_EQ(before.text(0).toStdString(), "2");
    // The store's login is asked again on the new connection.
    EXPECT_EQ(m_session.loginStore().toStdString(), "A1001");
}

TEST_P(Reconnect, NextWriteCommandBeginsOnTheNewConnection)
{
    Statement insert(m_session,
                     QStringLiteral("INSERT INTO 영업타사일매출 (판매일자, 매장코드, 동업계브랜드, "
                                    "판매구분, 매출금액) VALUES (:day, 'A1001', 'B01', '0', 1000)"));
    insert.bindText(QStringLiteral("day"), QStringLiteral("20270101"));
    QString error;
    ASSERT_TRUE(m_session.runInTransaction(
        [&](QString* e) { return insert.exec() || (*e = insert.lastError(), false); }, &error))
        << error.toStdString();

    applyFault(GetParam().fault);
    // begin notices the loss before anything of the command ran, connects again and begins there.
    insert.bindText(QStringLiteral("day"), QStringLiteral("20270102"));
    ASSERT_TRUE(m_session.runInTransaction(
        [&](QString* e) { return insert.exec() || (*e = insert.lastError(), false); }, &error))
        << error.toStdString();
    EXPECT_EQ(peerRows(serving()).toStdString(), "2");
}

TEST_P(Reconnect, AWriteOutsideATransactionIsStoredOnce)
{
    Statement insert(m_session,
                     QStringLiteral("INSERT INTO 영업타사일매출 (판매일자, 매장코드, 동업계브랜드, "
                                    "판매구분, 매출금액) VALUES ('20270101', 'A1001', 'B01', '0', 1000)"));
    Statement warm(m_session, QStringLiteral("SELECT 1"));
    ASSERT_TRUE(warm.open()) << warm.lastError().toStdString();

    applyFault(GetParam().fault);
    if (!GetParam().announced) {
        // Closed without a word: whether the insert reached the server before
        // it went is unknown, so it is not sent again behind the caller's back.
        EXPECT_FALSE(insert.exec());
        EXPECT_EQ(peerRows(serving()).toStdString(), "0");
    }
    // Either the server said it ended the session before the insert reached
    // it, and the insert runs again on a new connection, or the caller's own
    // next try connects again: stored once.
    ASSERT_TRUE(insert.exec()) << insert.lastError().toStdString();
    EXPECT_EQ(peerRows(serving()).toStdString(), "1");
}

TEST_P(Reconnect, InsideATransactionTheCallerRecovers)
{
    Statement insert(m_session,
                     QStringLiteral("INSERT INTO 영업타사일매출 (판매일자, 매장코드, 동업계브랜드, "
                                    "판매구분, 매출금액) VALUES (:day, 'A1001', :brand, '0', 1000)"));
    insert.bindText(QStringLiteral("day"), QStringLiteral("20270101"));
    ASSERT_TRUE(m_session.begin()) << m_session.lastError().toStdString();
    insert.bindText(QStringLiteral("brand"), QStringLiteral("B01"));
    ASSERT_TRUE(insert.exec()) << insert.lastError().toStdString();

    applyFault(GetParam().fault);
    // The first row went with the lost transaction: the second is not run again on a
    // new connection, where it would be stored alone.
    insert.bindText(QStringLiteral("brand"), QStringLiteral("B02"));
    EXPECT_FALSE(insert.exec());
    EXPECT_TRUE(m_session.inTransaction());
    RecordingMessages messages;
    RecoverFromWriteError(m_session, messages, QStringLiteral(" 판매자료 입력중 오류....."));
    ASSERT_EQ(messages.count(), 1);
    EXPECT_EQ(messages.last().caption, QStringLiteral("Net Work Error"));
    EXPECT_EQ(peerRows(serving()).toStdString(), "0");

    // The slip is posted again on the connection the recovery opened.
    ASSERT_TRUE(m_session.isConnected()) << m_session.lastError().toStdString();
    ASSERT_TRUE(m_session.begin()) << m_session.lastError().toStdString();
    insert.bindText(QStringLiteral("brand"), QStringLiteral("B01"));
    ASSERT_TRUE(insert.exec()) << insert.lastError().toStdString();
    insert.bindText(QStringLiteral("brand"), QStringLiteral("B02"));
    ASSERT_TRUE(insert.exec()) << insert.lastError().toStdString();
    ASSERT_TRUE(m_session.commit()) << m_session.lastError().toStdString();
    EXPECT_EQ(peerRows(serving()).toStdString(), "2");
}

INSTANTIATE_TEST_SUITE_P(Faults, Reconnect,
                         ::testing::Values(FaultCase{"BackendTerminated", Fault::BackendTerminated, true},
                                           FaultCase{"RestartFast", Fault::RestartFast, true},
                                           FaultCase{"RestartImmediate", Fault::RestartImmediate, false},
                                           FaultCase{"Failover", Fault::Failover, false}),
                         [](const ::testing::TestParamInfo<FaultCase>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
