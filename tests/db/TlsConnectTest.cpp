// Connections that require TLS and check the server's certificate, against the
// tests' PostgreSQL cluster (scripts/pg.sh turns TLS on and makes its root
// certificate). Skipped without POS_TEST_PG_URL and POS_TEST_PG_CA.
#include "TestDatabase.h"
#include "TestTls.h"

#include "db/Session.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <ostream>

using namespace pos::db;

namespace {

enum class Root
{
    Cluster,          // the cluster's own root certificate
    ClusterInBlanks,  // the same file copied into a folder whose name has blanks
    Unrelated,        // another self-signed root certificate
    SameNameOtherKey, // a root certificate of the same name that did not sign the server's
    Missing,          // a path where no file is
};

struct TlsCase
{
    const char* name;
    const char* sslmode;
    // The host name the client connects by and checks; empty keeps the URL's.
    // With pinned set the connection still goes to the URL's address.
    const char* host;
    bool pinned;
    Root root;
    bool connects;
    const char* driverWords; // part of libpq's own text for a refusal
};

void PrintTo(const TlsCase& c, std::ostream* os)
{
    *os << c.name;
}

class TlsConnect : public ::testing::TestWithParam<TlsCase>
{
protected:
    void SetUp() override
    {
        if (!TestDatabase::postgresRequested() || ClusterRootCert().isEmpty())
            GTEST_SKIP() << "needs POS_TEST_PG_URL and POS_TEST_PG_CA (the server's root certificate)";
        QString error;
        ASSERT_TRUE(parseDbUrl(qEnvironmentVariable("POS_TEST_PG_URL"), &m_base, &error))
            << error.toStdString();
        ASSERT_TRUE(resolvePassword(&m_base, QString(), &error)) << error.toStdString();
        ASSERT_TRUE(QFileInfo::exists(ClusterRootCert())) << ClusterRootCert().toStdString();
        ASSERT_TRUE(m_dir.isValid());
    }

    QString rootCert(Root root)
    {
        QString error;
        switch (root) {
        case Root::Cluster:
            return ClusterRootCert();
        case Root::ClusterInBlanks: {
            const QString folder = m_dir.filePath(QStringLiteral("pos counter certs"));
            EXPECT_TRUE(QDir().mkpath(folder));
            const QString path = QDir(folder).filePath(QStringLiteral("head office root.crt"));
            EXPECT_TRUE(QFile::copy(ClusterRootCert(), path));
            return path;
        }
        case Root::Unrelated: {
            const QString path = MakeRootCert(m_dir.path(), QStringLiteral("other.crt"),
                                              QStringLiteral("other head office"), &error);
            EXPECT_FALSE(path.isEmpty()) << error.toStdString();
            return path;
        }
        case Root::SameNameOtherKey: {
            const QString path = MakeImpostorRootCert(ClusterRootCert(), m_dir.path(), &error);
            EXPECT_FALSE(path.isEmpty()) << error.toStdString();
            // Only the key differs: a client that matched roots by name would accept it.
            QString realName;
            QString fakeName;
            EXPECT_TRUE(
                RunOpenssl({"x509", "-noout", "-subject", "-in", ClusterRootCert()}, &error, &realName));
            EXPECT_TRUE(RunOpenssl({"x509", "-noout", "-subject", "-in", path}, &error, &fakeName));
            EXPECT_EQ(fakeName, realName);
            return path;
        }
        case Root::Missing:
            return m_dir.filePath(QStringLiteral("no-such-root.crt"));
        }
        return QString();
    }

    DbConfig m_base;
    QTemporaryDir m_dir;
};

TEST_P(TlsConnect, ChecksTheServersCertificate)
{
    const TlsCase c = GetParam();
    DbConfig config = m_base;
    config.password = QStringLiteral("tls-s3cret-비밀");
    QString options =
        QStringLiteral("sslmode=%1;sslrootcert=%2").arg(QLatin1String(c.sslmode), rootCert(c.root));
    if (*c.host) {
        if (c.pinned) // the URL's host is an address, as scripts/pg.sh writes it
            options += QStringLiteral(";hostaddr=") + m_base.host;
        config.host = QString::fromUtf8(c.host);
    }
    config.options = options;

    Session session;
    const bool connected = session.connect(config);
    ASSERT_EQ(connected, c.connects) << session.lastError().toStdString();
    if (connected) {
        QSqlQuery q(session.database());
        ASSERT_TRUE(q.exec(QStringLiteral("SELECT ssl FROM pg_stat_ssl WHERE pid = pg_backend_pid()")));
        ASSERT_TRUE(q.next());
        EXPECT_TRUE(q.value(0).toBool());
        return;
    }
    const QString shown = session.lastError();
    EXPECT_TRUE(shown.startsWith(QStringLiteral("데이터베이스 서버와 TLS 보안 연결을 맺지 못했습니다.")))
        << shown.toStdString();
    EXPECT_TRUE(shown.contains(QString::fromUtf8(c.driverWords))) << shown.toStdString();
    EXPECT_FALSE(shown.contains(config.password)) << shown.toStdString();
    EXPECT_FALSE(session.isConnected());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TlsConnect,
    ::testing::Values(
        TlsCase{"VerifyFullByAddress", "verify-full", "", false, Root::Cluster, true, ""},
        TlsCase{"VerifyFullByName", "verify-full", "localhost", false, Root::Cluster, true, ""},
        TlsCase{"RootInAFolderWithBlanks", "verify-full", "", false, Root::ClusterInBlanks, true, ""},
        TlsCase{"OtherRootRefused", "verify-full", "", false, Root::Unrelated, false,
                "certificate verify failed"},
        // OpenSSL finds the look-alike as the issuer and fails on its signature, in words of its own.
        TlsCase{"RootOfTheSameNameRefused", "verify-full", "", false, Root::SameNameOtherKey, false,
                "SSL error"},
        TlsCase{"OtherHostNameRefused", "verify-full", "counter-db.example", true, Root::Cluster, false,
                "does not match host name \"counter-db.example\""},
        // verify-ca trusts the root alone: the same connection passes, so the refusal above is the name's.
        TlsCase{"VerifyCaLeavesTheNameUnchecked", "verify-ca", "counter-db.example", true, Root::Cluster,
                true, ""},
        TlsCase{"MissingRootRefused", "verify-full", "", false, Root::Missing, false, "no-such-root.crt"}),
    [](const ::testing::TestParamInfo<TlsCase>& info) { return std::string(info.param.name); });

} // namespace
