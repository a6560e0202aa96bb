// PostgreSQL connect options from pos.ini to the text QPSQL hands libpq, and
// the message a connection refused for a TLS reason shows. No server needed.
#include "db/DbConfig.h"
#include "db/Session.h"
#include "db/Settings.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <ostream>

using namespace pos::db;

namespace {

// Follows connection options from the settings text to the driver, and a driver's refusal back to
// the message shown. The first table feeds postgresConnectOptions directly and checks its
// normalised text or its refusal. The second writes a whole pos.ini with a password file into a
// temporary folder and looks at what Settings::load leaves in the database options. The third
// gives sample driver messages to IsTlsFailure and ConnectFailureText. The tables are plain text
// rows, so a new case needs no new code.
struct OptionsCase
{
    const char* configured;
    bool ok;
    const char* driverText; // what QPSQL gets when ok
};

void PrintTo(const OptionsCase& c, std::ostream* os)
{
    *os << c.configured;
}

class PostgresOptions : public ::testing::TestWithParam<OptionsCase>
{
};

TEST_P(PostgresOptions, ReachTheDriverWellFormed)
{
    const OptionsCase c = GetParam();
    QString out;
    QString error;
    ASSERT_EQ(postgresConnectOptions(QString::fromUtf8(c.configured), &out, &error), c.ok)
        << out.toStdString() << error.toStdString();
    if (c.ok) {
        // Converted to std::string so that the characters are compared; two char pointers would be
        // compared by address.
        EXPECT_EQ(out.toStdString(), c.driverText);
        // Written back, the text reads the same: Settings and Session both pass it through.
        QString again;
        // A second pass must not add the default timeout again or quote a value twice: an empty
        // input gives connect_timeout=10, and that text has to come back as it is.
        ASSERT_TRUE(postgresConnectOptions(out, &again, &error)) << error.toStdString();
        EXPECT_EQ(again, out);
    } else {
        EXPECT_FALSE(error.isEmpty());
        // Error texts may reach a screen or a log, so a refused password entry must not be quoted
        // in them.
        EXPECT_FALSE(error.contains(QStringLiteral("s3cret"))) << error.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Texts, PostgresOptions,
    ::testing::Values(
        OptionsCase{"", true, "connect_timeout=3;target_session_attrs=read-write"},
        OptionsCase{"sslmode=verify-full;sslrootcert=/etc/pos-counter/root.crt", true,
                    "connect_timeout=3;target_session_attrs=read-write;sslmode=verify-full;sslrootcert=/etc/"
                    "pos-counter/root.crt"},
        // Blanks around entries and empty entries go; the list stays one ';' between entries.
        OptionsCase{" sslmode=require ; ;connect_timeout = 3;", true,
                    "target_session_attrs=read-write;sslmode=require;connect_timeout=3"},
        // Only a connect_timeout entry of its own replaces the default, not the word in a path.
        OptionsCase{
            "sslrootcert=/srv/connect_timeout=3/root.crt", true,
            "connect_timeout=3;target_session_attrs=read-write;sslrootcert=/srv/connect_timeout=3/root.crt"},
        // A path with blanks, bare or quoted, reaches libpq quoted.
        OptionsCase{"sslmode=verify-full;sslrootcert=/etc/pos counter/root ca.crt", true,
                    "connect_timeout=3;target_session_attrs=read-write;sslmode=verify-full;sslrootcert='/etc/"
                    "pos counter/root ca.crt'"},
        OptionsCase{
            "sslrootcert='/etc/pos counter/root.crt'", true,
            "connect_timeout=3;target_session_attrs=read-write;sslrootcert='/etc/pos counter/root.crt'"},
        OptionsCase{"options='-c search_path=t_1'", true,
                    "connect_timeout=3;target_session_attrs=read-write;options='-c search_path=t_1'"},
        OptionsCase{
            "sslrootcert=/srv/it's\\root.crt", true,
            "connect_timeout=3;target_session_attrs=read-write;sslrootcert='/srv/it\\'s\\\\root.crt'"},
        OptionsCase{"application_name=", true,
                    "connect_timeout=3;target_session_attrs=read-write;application_name=''"},
        // Head office may let a counter take any server (a read-only report copy).
        OptionsCase{"target_session_attrs=any;connect_timeout=5", true,
                    "target_session_attrs=any;connect_timeout=5"},
        OptionsCase{"sslmode", false, ""}, OptionsCase{"=verify-full", false, ""},
        OptionsCase{"sslmode=require;verify-full", false, ""},
        // The driver turns every ';' into a blank, quoted or not: such a value cannot get through.
        OptionsCase{"sslrootcert='/etc/a;b/root.crt'", false, ""},
        OptionsCase{"sslrootcert='/etc/root.crt", false, ""},
        OptionsCase{"sslrootcert='/etc/root.crt' x", false, ""},
        OptionsCase{"sslmode=require;password=s3cret", false, ""}));

// Database URLs naming one or several servers, and what QPSQL is handed for
// them: libpq splits the quoted host text at its commas and takes one port per
// host from the options.
struct ServersCase
{
    const char* name;
    const char* url;
    bool ok;
    const char* driverHost; // the host text QPSQL gets
    int driverPort;         // the port QPSQL gets (0: none)
    const char* portList;   // the port entry in the options ("": none)
    const char* shown;      // displayUrl
};

void PrintTo(const ServersCase& c, std::ostream* os)
{
    *os << c.url;
}

class ServerLists : public ::testing::TestWithParam<ServersCase>
{
};

TEST_P(ServerLists, ReachLibpqAsHostAndPortLists)
{
    const ServersCase c = GetParam();
    DbConfig config;
    QString error;
    ASSERT_EQ(parseDbUrl(QString::fromUtf8(c.url), &config, &error), c.ok) << error.toStdString();
    if (!c.ok) {
        EXPECT_FALSE(error.isEmpty());
        EXPECT_FALSE(error.contains(QStringLiteral("s3cret"))) << error.toStdString();
        return;
    }
    PostgresConnect p;
    ASSERT_TRUE(postgresConnectParameters(config, &p, &error)) << error.toStdString();
    EXPECT_EQ(p.host.toStdString(), c.driverHost);
    EXPECT_EQ(p.port, c.driverPort);
    QList<ConnectOption> entries;
    ASSERT_TRUE(parseConnectOptions(p.options, &entries, &error)) << error.toStdString();
    QString ports;
    bool writable = false;
    for (const ConnectOption& o : entries) {
        if (o.key == QLatin1String("port"))
            ports = o.value;
        writable = writable || (o.key == QLatin1String("target_session_attrs") && o.value == "read-write");
    }
    EXPECT_EQ(ports.toStdString(), c.portList);
    EXPECT_TRUE(writable) << p.options.toStdString();
    EXPECT_EQ(config.displayUrl().toStdString(), c.shown);
    // What is shown reads back as the same servers (pos.ini may be written from it).
    DbConfig again;
    ASSERT_TRUE(parseDbUrl(config.displayUrl(), &again, &error)) << error.toStdString();
    EXPECT_EQ(again.hosts(), config.hosts());
    EXPECT_EQ(again.user, config.user);
    EXPECT_EQ(again.name, config.name);
}

INSTANTIATE_TEST_SUITE_P(
    Urls, ServerLists,
    ::testing::Values(
        ServersCase{"OneServer", "postgresql://store_a1001@db1:5432/pos", true, "db1", 5432, "",
                    "postgresql://store_a1001@db1:5432/pos"},
        ServersCase{"PrimaryAndStandby", "postgresql://store_a1001@db1:5432,db2:5432/pos", true, "db1,db2", 0,
                    "5432,5432", "postgresql://store_a1001@db1:5432,db2:5432/pos"},
        ServersCase{"PortsDiffer", "postgres://store_a1001@10.0.0.5:5433,10.0.0.6:6432,db3/pos", true,
                    "10.0.0.5,10.0.0.6,db3", 0, "5433,6432,",
                    "postgresql://store_a1001@10.0.0.5:5433,10.0.0.6:6432,db3/pos"},
        ServersCase{"DefaultPortFirst", "postgresql://pos@db1,db2:5433/central", true, "db1,db2", 0, ",5433",
                    "postgresql://pos@db1,db2:5433/central"},
        ServersCase{"Ipv6", "postgresql://pos@[::1]:5432,[fd00::2]:5433/pos", true, "::1,fd00::2", 0,
                    "5432,5433", "postgresql://pos@[::1]:5432,[fd00::2]:5433/pos"},
        ServersCase{"EmptyServer", "postgresql://pos@db1,,db2/pos", false, "", 0, "", ""},
        ServersCase{"TrailingComma", "postgresql://pos@db1,/pos", false, "", 0, "", ""},
        ServersCase{"PortNotANumber", "postgresql://pos@db1,db2:x/pos", false, "", 0, "", ""},
        ServersCase{"PortTooLarge", "postgresql://pos@db1,db2:70000/pos", false, "", 0, "", ""},
        ServersCase{"NoDatabase", "postgresql://pos@db1,db2", false, "", 0, "", ""},
        ServersCase{"PasswordInUrl", "postgresql://pos:s3cret@db1,db2/pos", false, "", 0, "", ""},
        ServersCase{"OracleHasNoServerList", "oracle://scott@h1:1521,h2:1521/ORCL", false, "", 0, "", ""}),
    [](const ::testing::TestParamInfo<ServersCase>& info) { return std::string(info.param.name); });

// pos.ini as head office writes it, and the options the settings hand the session.
struct IniCase
{
    const char* name;
    // The scheme decides how the options are treated: PostgreSQL options are parsed and
    // normalised, SQLite options are not.
    const char* url;
    const char* optionsLine; // the whole line under [database]
    bool ok;
    const char* options; // "%DIR%" stands for the settings file's folder
};

void PrintTo(const IniCase& c, std::ostream* os)
{
    *os << c.optionsLine;
}

class IniOptions : public ::testing::TestWithParam<IniCase>
{
};

TEST_P(IniOptions, ReadWhole)
{
    const IniCase c = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("pos.ini"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The second section has an options key of its own with a different value; picking it up would
    // mean that the reader ignored section boundaries.
    f.write(QByteArray("[database]\nurl = ") + c.url + "\n" + c.optionsLine + "\npassword_file = pw\n\n" +
            "[files]\noptions = sslmode=disable\n");
    f.close();
    // The password file is named relative to pos.ini, so it has to lie in the same folder. Its
    // content is the word that no error text may contain.
    QFile pw(dir.filePath(QStringLiteral("pw")));
    ASSERT_TRUE(pw.open(QIODevice::WriteOnly));
    pw.write("s3cret\n");
    pw.close();

    Settings s;
    QString error;
    ASSERT_EQ(Settings::load({QStringLiteral("--config"), path}, &s, &error), c.ok) << error.toStdString();
    if (!c.ok) {
        EXPECT_FALSE(error.isEmpty());
        EXPECT_FALSE(error.contains(QStringLiteral("s3cret"))) << error.toStdString();
        return;
    }
    QString expected = QString::fromUtf8(c.options);
    // The temporary folder is known only at run time, so the table carries a placeholder for it.
    expected.replace(QStringLiteral("%DIR%"), dir.path());
    // The expected texts carry no connect_timeout=10, unlike those of postgresConnectOptions
    // above: the settings keep what was configured, without the default.
    EXPECT_EQ(s.db.options, expected);
}

// A ';' both separates entries and starts a comment, and these lines fix which is which. After a
// blank, "; sslmode=verify-full" is a further entry, but "; TLS only, checked" is a comment, and
// so is "; extra driver options, e.g. sslmode=require" although it contains a '='. CommasKept
// guards against a value being split into a list at its comma, as QSettings does with ini values.
// SqliteFlags has an entry without '=', which the PostgreSQL rules would refuse.
INSTANTIATE_TEST_SUITE_P(
    Lines, IniOptions,
    ::testing::Values(
        IniCase{"TwoOptions", "postgresql://pos@ho.example/pos",
                "options = sslmode=verify-full;sslrootcert=/etc/pos-counter/root.crt", true,
                "sslmode=verify-full;sslrootcert=/etc/pos-counter/root.crt"},
        IniCase{"CommentAfter", "postgresql://pos@ho.example/pos",
                "options = sslmode=verify-full;sslrootcert=/etc/pos-counter/root.crt   ; TLS only, checked",
                true, "sslmode=verify-full;sslrootcert=/etc/pos-counter/root.crt"},
        IniCase{"OnlyAComment", "postgresql://pos@ho.example/pos",
                "options =        ; extra driver options, e.g. sslmode=require", true, ""},
        IniCase{"BlanksAroundTheSemicolon", "postgresql://pos@ho.example/pos",
                "options = sslrootcert=/etc/pos-counter/root.crt ; sslmode=verify-full", true,
                "sslrootcert=/etc/pos-counter/root.crt;sslmode=verify-full"},
        IniCase{"DoubleQuoted", "postgresql://pos@ho.example/pos",
                "options = \"sslmode=verify-full;sslrootcert=/etc/pos counter/root.crt\"", true,
                "sslmode=verify-full;sslrootcert='/etc/pos counter/root.crt'"},
        IniCase{"RelativeRootCertificate", "postgresql://pos@ho.example/pos",
                "options = sslmode=verify-full;sslrootcert=certs/root.crt", true,
                "sslmode=verify-full;sslrootcert=%DIR%/certs/root.crt"},
        IniCase{"CommasKept", "postgresql://pos@ho.example/pos", "options = application_name=pos,A1001", true,
                "application_name=pos,A1001"},
        // Other drivers get the text as written; their options need not be key=value.
        IniCase{"SqliteFlags", "sqlite:/tmp/none.db",
                "options = QSQLITE_BUSY_TIMEOUT=500;QSQLITE_OPEN_READONLY", true,
                "QSQLITE_BUSY_TIMEOUT=500;QSQLITE_OPEN_READONLY"},
        IniCase{"NoOptions", "postgresql://pos@ho.example/pos", "; no options", true, ""},
        IniCase{"PasswordRefused", "postgresql://pos@ho.example/pos",
                "options = sslmode=require;password=s3cret", false, ""}),
    [](const ::testing::TestParamInfo<IniCase>& info) { return std::string(info.param.name); });

// libpq's words for refused connections, as QPSQL reports them.
struct FailureCase
{
    const char* name;
    const char* driverText;
    // Whether the refusal has a TLS cause, which decides if the explanation is put in front.
    bool tls;
};

void PrintTo(const FailureCase& c, std::ostream* os)
{
    *os << c.driverText;
}

class ConnectFailures : public ::testing::TestWithParam<FailureCase>
{
};

TEST_P(ConnectFailures, TlsNamedFirstDriverTextKept)
{
    const FailureCase c = GetParam();
    const QString driverText = QString::fromUtf8(c.driverText);
    EXPECT_EQ(IsTlsFailure(driverText), c.tls);
    const QString shown = ConnectFailureText(driverText);
    // Other failures must come through unchanged; a TLS hint on a wrong password would send the
    // reader the wrong way.
    if (!c.tls) {
        EXPECT_EQ(shown, driverText);
        return;
    }
    EXPECT_TRUE(shown.startsWith(QStringLiteral("데이터베이스 서버와 TLS 보안 연결을 맺지 못했습니다.")))
        << shown.toStdString();
    // The driver's own words stay at the end because they name the exact cause; blanks around them
    // may be trimmed.
    EXPECT_TRUE(shown.endsWith(driverText.trimmed())) << shown.toStdString();
}

// The word SSL alone does not decide it. The pg_hba.conf refusal mentions SSL encryption, but
// there the server has already answered and turned the user away, so it is not a TLS failure. The
// host name mismatch never says SSL and is one. A mistyped sslmode also counts, although libpq
// rejects it before it contacts any server, since the TLS setting is what needs correcting.
INSTANTIATE_TEST_SUITE_P(
    Texts, ConnectFailures,
    ::testing::Values(
        FailureCase{"UntrustedCertificate",
                    "connection to server at \"127.0.0.1\", port 5432 failed: SSL error: certificate verify "
                    "failed\nQPSQL: Unable to connect",
                    true},
        FailureCase{
            "OtherHostsCertificate",
            "connection to server at \"10.0.0.5\", port 5432 failed: server certificate for \"db1.example\" "
            "(and 1 other name) does not match host name \"10.0.0.5\"\nQPSQL: Unable to connect",
            true},
        FailureCase{
            "RootCertificateMissing",
            "connection to server at \"10.0.0.5\", port 5432 failed: root certificate file "
            "\"/etc/pos-counter/root.crt\" does not exist\nEither provide the file or change sslmode to "
            "disable server certificate verification.\nQPSQL: Unable to connect",
            true},
        FailureCase{
            "ServerWithoutTls",
            "connection to server at \"10.0.0.5\", port 5432 failed: server does not support SSL, but SSL "
            "was required\nQPSQL: Unable to connect",
            true},
        FailureCase{"MistypedSslmode", "invalid sslmode value: \"verify-ful\"\nQPSQL: Unable to connect",
                    true},
        FailureCase{"WrongPassword",
                    "connection to server at \"10.0.0.5\", port 5432 failed: FATAL:  password authentication "
                    "failed for user \"store_a1001\"\nQPSQL: Unable to connect",
                    false},
        FailureCase{
            "NoHbaEntryOverTls",
            "connection to server at \"10.0.0.5\", port 5432 failed: FATAL:  no pg_hba.conf entry for host "
            "\"10.0.0.9\", user \"store_a1001\", database \"pos\", SSL encryption\nQPSQL: Unable to connect",
            false},
        FailureCase{
            "ServerDown",
            "connection to server at \"10.0.0.5\", port 5432 failed: Connection refused\n\tIs the server "
            "running on that host and accepting TCP/IP connections?\nQPSQL: Unable to connect",
            false}),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

} // namespace
