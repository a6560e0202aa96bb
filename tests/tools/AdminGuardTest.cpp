// What one store's session may do to the others on a secured PostgreSQL
// server, with pos-admin guard running beside it as head office runs it: a
// statement past head office's limit is cancelled although the login lifted
// its own timeout, a session that holds up another store is ended, and a
// login opens no more sessions than head office allows.
#include "AdminRunner.h"
#include "TestDatabase.h"

#include "db/Session.h"
#include "db/Statement.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>

using namespace pos::db;

namespace {

class StoreSessionLimits : public DbTest
{
protected:
    void SetUp() override
    {
        if (!TestDatabase::postgresRequested())
            GTEST_SKIP() << "store logins and their limits are PostgreSQL's";
        DbTest::SetUp();
        if (HasFatalFailure())
            return;
        // Short limits, so that the test need not wait head office's defaults.
        insertRow("본사설정", {"구분", "설정값"}, {"문장제한초", "1"});
        insertRow("본사설정", {"구분", "설정값"}, {"차단제한초", "1"});
    }
    void TearDown() override
    {
        if (m_guard.state() != QProcess::NotRunning) {
            m_guard.terminate();
            m_guard.waitForFinished(10000);
        }
        DbTest::TearDown();
    }
    // Starts the guard as head office does and waits for its first word.
    void startGuard()
    {
        StartPosAdmin(m_guard, {"guard", "--interval", "0.2", "--config",
                                WritePosIni(database().config(), m_dir.path())});
        ASSERT_TRUE(m_guard.waitForReadyRead(30000)) << m_guard.readAllStandardError().toStdString();
        ASSERT_TRUE(m_guard.readAllStandardOutput().contains("감시를 시작합니다"));
    }
    QString guardSaid()
    {
        return QString::fromUtf8(m_guard.readAllStandardOutput() + m_guard.readAllStandardError());
    }

    QTemporaryDir m_dir;
    QProcess m_guard;
};

TEST_F(StoreSessionLimits, AStatementPastTheLimitIsCancelledThoughTheLoginLiftedItsTimeout)
{
    startGuard();
    QSqlQuery q(session().database());
    ASSERT_TRUE(q.exec(QStringLiteral("SET statement_timeout = 0")));
    QElapsedTimer timer;
    timer.start();
    EXPECT_FALSE(q.exec(QStringLiteral("SELECT pg_sleep(60)")));
    EXPECT_LT(timer.elapsed(), 30000) << "the statement ran on";
    EXPECT_TRUE(q.lastError().text().contains(QStringLiteral("canceling statement")))
        << q.lastError().text().toStdString();
    // The session stays usable for the counter's next statement.
    EXPECT_TRUE(q.exec(QStringLiteral("SELECT 1")));
    // Head office's own statements are never cut short.
    Statement office(adminSession(), QStringLiteral("SELECT pg_sleep(2.5)"));
    EXPECT_TRUE(office.open()) << office.lastError().toStdString();
    m_guard.waitForReadyRead(2000);
    EXPECT_TRUE(guardSaid().contains(QStringLiteral("실행 시간 초과로 취소: store_a1001")));
}

TEST_F(StoreSessionLimits, ASessionThatHoldsUpAnotherStoreIsEnded)
{
    startGuard();
    // Store A1002 locks a table every store writes and sits on it.
    std::unique_ptr<Session> other = openStoreSession(QStringLiteral("A1002"));
    QSqlQuery hold(other->database());
    ASSERT_TRUE(hold.exec(QStringLiteral("BEGIN")));
    ASSERT_TRUE(hold.exec(QStringLiteral("LOCK TABLE 영업출고지시 IN ACCESS EXCLUSIVE MODE")))
        << hold.lastError().text().toStdString();
    // A1001's return request waits only until the guard ends that session.
    QSqlQuery q(session().database());
    ASSERT_TRUE(q.exec(QStringLiteral("SET statement_timeout = '25s'")));
    QElapsedTimer timer;
    timer.start();
    EXPECT_TRUE(
        q.exec(QStringLiteral("INSERT INTO 영업출고지시 (지시일자, 매장코드, 지시번호, 지시연번, 작업구분, "
                              "지시구분) VALUES (to_char(current_date, 'YYYYMMDD'), 'A1001', '0001', "
                              "'0001', '1', '0')")))
        << q.lastError().text().toStdString();
    EXPECT_LT(timer.elapsed(), 20000);
    EXPECT_EQ(count(QStringLiteral("영업출고지시")), 1);
    EXPECT_FALSE(hold.exec(QStringLiteral("SELECT 1"))) << "the blocking session lives on";
    m_guard.waitForReadyRead(2000);
    EXPECT_TRUE(guardSaid().contains(QStringLiteral("다른 세션을 막아 종료: store_a1002")));
}

TEST_F(StoreSessionLimits, ALoginOpensNoMoreSessionsThanHeadOfficeAllows)
{
    insertRow("공통거래처마스터", {"거래처구분", "거래처코드", "진행구분"}, {"M", "L9001", "0"});
    const QString pw = m_dir.filePath(QStringLiteral("l9001.pw"));
    QFile f(pw);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("limit-pw-1\n");
    f.close();
    DbConfig owner = database().config();
    const AdminRun made =
        RunPosAdmin({"store-login", "--store", "L9001", "--password-file", pw, "--connections", "2"}, owner,
                    m_dir.path(), true);
    ASSERT_EQ(made.exitCode, 0) << made.err.toStdString();
    EXPECT_EQ(RunPosAdmin({"store-login", "--store", "L9001", "--password-file", pw, "--connections", "0"},
                          owner, m_dir.path(), true)
                  .exitCode,
              2);

    DbConfig login = owner;
    login.user = QStringLiteral("store_l9001");
    login.password = QStringLiteral("limit-pw-1");
    Session first, second, third;
    ASSERT_TRUE(first.connect(login)) << first.lastError().toStdString();
    ASSERT_TRUE(second.connect(login)) << second.lastError().toStdString();
    EXPECT_FALSE(third.connect(login));
    EXPECT_TRUE(third.lastError().contains(QStringLiteral("too many connections")))
        << third.lastError().toStdString();
    // Another store's counter still finds a slot.
    std::unique_ptr<Session> other = openStoreSession(QStringLiteral("A1002"));
    EXPECT_TRUE(other->isConnected());
}

} // namespace
