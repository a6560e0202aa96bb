// The pos-admin program itself, run as a head-office operator runs it: on a
// PostgreSQL server (when the tests have one) and on SQLite files.
#include "AdminRunner.h"
#include "TestDatabase.h"
#include "TestTls.h"

#include "db/Session.h"
#include "db/Statement.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace pos::db;

namespace {

class AdminCommand : public DbTest
{
protected:
    // The data layer and pos-admin run as the database owner.
    QString loginStore() const override { return QString(); }
    // Runs pos-admin with a settings file that names this test's database
    // (on PostgreSQL its own schema), then the arguments.
    AdminRun admin(QStringList args, bool withTestDatabase = true)
    {
        return RunPosAdmin(args, database().config(), m_dir.path(), withTestDatabase);
    }

    QTemporaryDir m_dir;
};

TEST_F(AdminCommand, GeneratesDataAndRunsAReportOnIt)
{
    const AdminRun gen = admin({"generate", "--stores", "3", "--styles", "5", "--days", "3", "--end",
                                "20261215", "--seed", "7", "--force"});
    ASSERT_EQ(gen.exitCode, 0) << gen.err.toStdString();
    EXPECT_GT(count(QStringLiteral("영업판매")), 0);
    const QString store = scalar(QStringLiteral("SELECT MIN(매장코드) FROM 영업판매"));

    const QString csv = m_dir.filePath(QStringLiteral("settlement.csv"));
    const AdminRun rep = admin({"report", "POS2010R", "--store", store, "--date", "20261215", "--out", csv});
    EXPECT_TRUE(rep.exitCode == 0 || rep.exitCode == 3) << rep.err.toStdString();
    EXPECT_TRUE(rep.err.isEmpty() || rep.exitCode == 3) << rep.err.toStdString();
    if (rep.exitCode == 0) {
        EXPECT_TRUE(QFile::exists(csv));
    }
}

TEST_F(AdminCommand, DemoDataOnTheServer)
{
    const AdminRun demo = admin({"demo", "--force"});
    ASSERT_EQ(demo.exitCode, 0) << demo.err.toStdString();
    EXPECT_EQ(count(QStringLiteral("공통거래처마스터 WHERE 거래처코드 = 'A1001'")), 1);
    const QString csv = m_dir.filePath(QStringLiteral("demo.csv"));
    const AdminRun rep =
        admin({"report", "POS2010R", "--store", "A1001", "--date",
               scalar(QStringLiteral("SELECT MAX(판매일자) FROM 영업판매 WHERE 매장코드 = 'A1001'")), "--out",
               csv});
    EXPECT_EQ(rep.exitCode, 0) << rep.err.toStdString();
    EXPECT_TRUE(rep.err.isEmpty()) << rep.err.toStdString();
}

// Head office requires TLS with one options line, written as the README shows
// it (unquoted, a comment after it): the server's own root certificate lets
// pos-admin in, another root is refused with the Korean message in its one line.
TEST_F(AdminCommand, TlsRequiredByTheSettingsFile)
{
    if (!isPostgres() || ClusterRootCert().isEmpty())
        GTEST_SKIP() << "needs the PostgreSQL server and its root certificate (POS_TEST_PG_CA)";
    QString error;
    const QString other =
        MakeRootCert(m_dir.path(), QStringLiteral("other.crt"), QStringLiteral("other head office"), &error);
    ASSERT_FALSE(other.isEmpty()) << error.toStdString();
    const DbConfig& c = database().config();
    auto initWithRoot = [&](const QString& root) {
        const QString ini = m_dir.filePath(QStringLiteral("tls.ini"));
        QFile f(ini);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(
            QStringLiteral("[database]\nurl = postgresql://%1@%2:%3/%4\n"
                           "options = sslmode=verify-full;sslrootcert=%5;%6   ; TLS, certificate checked\n")
                .arg(c.user, c.host)
                .arg(c.port)
                .arg(c.name, root, c.options)
                .toUtf8());
        f.close();
        return admin({"init", "--force", "--config", ini}, false);
    };

    const AdminRun trusted = initWithRoot(ClusterRootCert());
    EXPECT_EQ(trusted.exitCode, 0) << trusted.err.toStdString();

    const AdminRun refused = initWithRoot(other);
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_TRUE(refused.err.contains(QStringLiteral("데이터베이스 서버와 TLS 보안 연결을 맺지 못했습니다.")))
        << refused.err.toStdString();
    EXPECT_TRUE(refused.err.contains(QStringLiteral("certificate verify failed")))
        << refused.err.toStdString();
    EXPECT_EQ(refused.err.trimmed().count(QLatin1Char('\n')), 0) << refused.err.toStdString();
}

// A wrong path leaves no trace: the file is not created, and the message
// names it; a file without the schema names the command that makes one.
// Standard error holds the one line and nothing from the toolkit.
TEST_F(AdminCommand, MissingOrEmptySqliteFilesAreNamed)
{
    const QString missing = m_dir.filePath(QStringLiteral("no-such.db"));
    const QString out = m_dir.filePath(QStringLiteral("x.csv"));
    const AdminRun r1 = admin({"report", "POS2010R", "--db", "sqlite:" + missing, "--store", "A1001",
                               "--date", "20261215", "--out", out},
                              false);
    EXPECT_EQ(r1.exitCode, 1);
    EXPECT_FALSE(QFile::exists(missing));
    EXPECT_EQ(r1.err.trimmed().count(QLatin1Char('\n')), 0) << r1.err.toStdString();
    EXPECT_TRUE(r1.err.contains(QStringLiteral("데이터베이스 파일이 없습니다: ") + missing))
        << r1.err.toStdString();

    const QString empty = m_dir.filePath(QStringLiteral("empty.db"));
    {
        QFile f(empty);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    const AdminRun r2 = admin({"report", "POS2010R", "--db", "sqlite:" + empty, "--store", "A1001", "--date",
                               "20261215", "--out", out},
                              false);
    EXPECT_EQ(r2.exitCode, 1);
    EXPECT_EQ(r2.err.trimmed().count(QLatin1Char('\n')), 0) << r2.err.toStdString();
    EXPECT_TRUE(r2.err.contains(QStringLiteral("pos-admin init"))) << r2.err.toStdString();
    EXPECT_FALSE(r2.err.contains(QStringLiteral("QStandardPaths"))) << r2.err.toStdString();

    // The commands that make a database still create the file.
    const QString made = m_dir.filePath(QStringLiteral("made.db"));
    const AdminRun r3 = admin({"init", "--db", "sqlite:" + made}, false);
    EXPECT_EQ(r3.exitCode, 0) << r3.err.toStdString();
    EXPECT_TRUE(r3.err.isEmpty()) << r3.err.toStdString();
    EXPECT_TRUE(QFile::exists(made));
}

TEST_F(AdminCommand, SecureAndStoreLoginOnTheServer)
{
    if (!isPostgres())
        GTEST_SKIP() << "roles and row-level security are PostgreSQL's";
    ASSERT_EQ(admin({"demo", "--force"}).exitCode, 0);
    // Twice: the second run finds everything in place.
    for (int run = 0; run < 2; ++run) {
        const AdminRun secured = admin({"secure"});
        EXPECT_EQ(secured.exitCode, 0) << secured.err.toStdString();
        EXPECT_TRUE(secured.err.isEmpty()) << secured.err.toStdString();
    }
    // A store of this test's own: logins belong to the whole server, and the
    // tests beside this one sign on as the demo stores with a password of
    // their own, which this test's store-login would change under them.
    for (const char* table : {"공통거래처마스터", "환경설정"}) {
        const QString code = QString::fromUtf8(table) == QStringLiteral("환경설정")
                                 ? QStringLiteral("매장코드")
                                 : QStringLiteral("거래처코드");
        execSql(QStringLiteral("CREATE TEMPORARY TABLE copied AS SELECT * FROM %1 WHERE %2 = 'A1003'")
                    .arg(QString::fromUtf8(table), code));
        execSql(QStringLiteral("UPDATE copied SET %1 = 'A1903'").arg(code));
        execSql(QStringLiteral("INSERT INTO %1 SELECT * FROM copied").arg(QString::fromUtf8(table)));
        execSql(QStringLiteral("DROP TABLE copied"));
    }
    const QString pw = m_dir.filePath(QStringLiteral("a1903.pw"));
    QFile f(pw);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("first-pw-3\n");
    f.close();

    const AdminRun unknown = admin({"store-login", "--store", "Z9999", "--password-file", pw});
    EXPECT_EQ(unknown.exitCode, 1);
    EXPECT_TRUE(unknown.err.contains(QStringLiteral("공통거래처마스터에 없는 매장코드입니다: Z9999")))
        << unknown.err.toStdString();
    const AdminRun made = admin({"store-login", "--store", "A1903", "--password-file", pw});
    EXPECT_EQ(made.exitCode, 0) << made.err.toStdString();

    // The login signs in with its password only, stands for its store and
    // has no power beyond it.
    DbConfig store = database().config();
    store.user = QStringLiteral("store_a1903");
    store.password = QStringLiteral("wrong");
    Session refused;
    EXPECT_FALSE(refused.connect(store));
    store.password = QStringLiteral("first-pw-3");
    Session counter;
    ASSERT_TRUE(counter.connect(store)) << counter.lastError().toStdString();
    EXPECT_EQ(counter.loginStore(), QStringLiteral("A1903"));
    Statement powers(counter, QStringLiteral("SELECT COUNT(*) FROM pg_roles WHERE rolname = 'store_a1903' "
                                             "AND NOT rolsuper AND NOT rolbypassrls AND NOT rolcreaterole "
                                             "AND pg_has_role('store_a1903', 'pos_store', 'MEMBER')"));
    ASSERT_TRUE(powers.open()) << powers.lastError().toStdString();
    EXPECT_EQ(powers.integer(0), 1);
    Statement settings(counter, QStringLiteral("SELECT COUNT(DISTINCT 매장코드) FROM 환경설정"));
    ASSERT_TRUE(settings.open()) << settings.lastError().toStdString();
    EXPECT_EQ(settings.integer(0), 1) << "only the store's own settings rows";

    // A second run sets a new password; the old one no longer signs in.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write("second-pw-3\n");
    f.close();
    const AdminRun changed = admin({"store-login", "--store", "A1903", "--password-file", pw});
    EXPECT_EQ(changed.exitCode, 0) << changed.err.toStdString();
    EXPECT_TRUE(changed.out.contains(QStringLiteral("비밀번호를 바꾸었습니다"))) << changed.out.toStdString();
    Session stale;
    EXPECT_FALSE(stale.connect(store));
    store.password = QStringLiteral("second-pw-3");
    Session fresh;
    EXPECT_TRUE(fresh.connect(store)) << fresh.lastError().toStdString();

    // A report under the store's login is for that store only.
    const QString ini = m_dir.filePath(QStringLiteral("store.ini"));
    QFile storeIni(ini);
    ASSERT_TRUE(storeIni.open(QIODevice::WriteOnly));
    storeIni.write(QStringLiteral("[database]\nurl = postgresql://store_a1903@%1:%2/%3\npassword_file = %4\n"
                                  "options = \"%5\"\n")
                       .arg(store.host)
                       .arg(store.port)
                       .arg(store.name, pw, store.options)
                       .toUtf8());
    storeIni.close();
    const AdminRun other = admin({"report", "POS2010R", "--config", ini, "--store", "A1001", "--date",
                                  "20261215", "--out", m_dir.filePath(QStringLiteral("other.csv"))},
                                 false);
    EXPECT_EQ(other.exitCode, 1);
    EXPECT_TRUE(other.err.contains(QStringLiteral("이 계정으로는 해당 매장에 접속할 수 없습니다.")))
        << other.err.toStdString();
}

} // namespace
