#include "db/DbConfig.h"
#include "db/Schema.h"
#include "db/Statement.h"
#include "db/StatementTrace.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <ostream>

using namespace pos::db;

namespace {

struct PlaceholderCase
{
    const char* sql;
    const char* positional;
    // One entry per occurrence, in text order and without the colon, so that values can be matched
    // to question marks by position. A name used twice is listed twice.
    std::vector<const char*> names;
};

// Names the case in the test list and in failures.
void PrintTo(const PlaceholderCase& c, std::ostream* os)
{
    *os << c.sql;
}

class Placeholders : public ::testing::TestWithParam<PlaceholderCase>
{
};

TEST_P(Placeholders, RewrittenToPositional)
{
    const PlaceholderCase c = GetParam();
    QString positional;
    QStringList names;
    ParsePlaceholders(QString::fromUtf8(c.sql), &positional, &names);
    EXPECT_EQ(positional.toStdString(), c.positional);
    QStringList expected;
    for (const char* n : c.names)
        expected << QString::fromUtf8(n);
    EXPECT_EQ(names, expected);
}

// A colon followed by a name counts as a placeholder outside quoted literals, quoted identifiers
// and comments. The doubled quote in 'it''s :not' does not end the literal, the cast x::text is
// left alone, and a lone colon at the end passes through unchanged with no name recorded.
INSTANTIATE_TEST_SUITE_P(
    Texts, Placeholders,
    ::testing::Values(
        PlaceholderCase{"SELECT * FROM 영업판매 WHERE 판매일자 = :p_Date AND 매장코드 = :p_매장코드",
                        "SELECT * FROM 영업판매 WHERE 판매일자 = ? AND 매장코드 = ?",
                        {"p_Date", "p_매장코드"}},
        PlaceholderCase{"SELECT :a, :b, :a", "SELECT ?, ?, ?", {"a", "b", "a"}},
        PlaceholderCase{"SELECT CASE WHEN x = '1' THEN '1:할인' END, :P_품번",
                        "SELECT CASE WHEN x = '1' THEN '1:할인' END, ?",
                        {"P_품번"}},
        PlaceholderCase{"SELECT 'it''s :not' || :yes", "SELECT 'it''s :not' || ?", {"yes"}},
        PlaceholderCase{"SELECT x::text -- :comment\nFROM t /* :block */ WHERE y = :v",
                        "SELECT x::text -- :comment\nFROM t /* :block */ WHERE y = ?",
                        {"v"}},
        PlaceholderCase{
            "SELECT \"a:b\" FROM t WHERE c = ':' || :k", "SELECT \"a:b\" FROM t WHERE c = ':' || ?", {"k"}},
        PlaceholderCase{"SELECT 1 WHERE a = :", "SELECT 1 WHERE a = :", {}}));

struct UrlCase
{
    const char* url;
    // When false, the fields below are not compared; the test just asks for a non-empty error
    // text.
    bool ok;
    const char* driver;
    const char* host;
    // 0 stands for a URL that names no port.
    int port;
    // The file path for SQLite, the data source name for ODBC, and the part after the slash for
    // the server databases.
    const char* name;
    const char* user;
};

// Names the case in the test list and in failures.
void PrintTo(const UrlCase& c, std::ostream* os)
{
    *os << c.url;
}

class DbUrls : public ::testing::TestWithParam<UrlCase>
{
};

TEST_P(DbUrls, Parsed)
{
    const UrlCase c = GetParam();
    DbConfig cfg;
    QString error;
    ASSERT_EQ(parseDbUrl(QString::fromUtf8(c.url), &cfg, &error), c.ok)
        << c.url << " " << error.toStdString();
    if (!c.ok) {
        EXPECT_FALSE(error.isEmpty());
        return;
    }
    EXPECT_EQ(cfg.driver.toStdString(), c.driver);
    EXPECT_EQ(cfg.host.toStdString(), c.host);
    EXPECT_EQ(cfg.port, c.port);
    EXPECT_EQ(cfg.name.toStdString(), c.name);
    EXPECT_EQ(cfg.user.toStdString(), c.user);
    EXPECT_TRUE(cfg.password.isEmpty());
}

// The refused rows cover a password inside the URL, an unsupported scheme, a server without a
// database name, an empty SQLite path and text with no scheme.
INSTANTIATE_TEST_SUITE_P(
    Urls, DbUrls,
    ::testing::Values(UrlCase{"sqlite:/tmp/pos.db", true, "QSQLITE", "", 0, "/tmp/pos.db", ""},
                      UrlCase{"sqlite:demo.db", true, "QSQLITE", "", 0, "demo.db", ""},
                      UrlCase{"postgresql://pos@db.example:5433/central", true, "QPSQL", "db.example", 5433,
                              "central", "pos"},
                      UrlCase{"postgresql://127.0.0.1/central", true, "QPSQL", "127.0.0.1", 0, "central", ""},
                      UrlCase{"oracle://scott@ho.example:1521/ORCL", true, "QOCI", "ho.example", 1521, "ORCL",
                              "scott"},
                      UrlCase{"odbc:HEADOFFICE", true, "QODBC", "", 0, "HEADOFFICE", ""},
                      UrlCase{"postgresql://pos:secret@h/db", false, "", "", 0, "", ""},
                      UrlCase{"mysql://h/db", false, "", "", 0, "", ""},
                      UrlCase{"postgresql://h", false, "", "", 0, "", ""},
                      UrlCase{"sqlite:", false, "", "", 0, "", ""},
                      UrlCase{"nonsense", false, "", "", 0, "", ""}));

TEST(DbConfigDisplay, NeverShowsThePassword)
{
    DbConfig cfg;
    QString error;
    ASSERT_TRUE(parseDbUrl(QStringLiteral("postgresql://pos@h:5432/db"), &cfg, &error));
    // The password is set on the parsed configuration because a URL carrying one is refused by
    // parseDbUrl().
    cfg.password = QStringLiteral("s3cret");
    EXPECT_EQ(cfg.displayUrl(), QStringLiteral("postgresql://pos@h:5432/db"));
}

TEST(StatementTraceFile, HoldsPlaceholdersOnlyAndStaysInItsFolder)
{
    QTemporaryDir dir;
    StatementTrace trace(dir.path());
    // The drive and folder in front of the file name are dropped, so the trace lands in POS.SQL
    // directly under the folder given to the constructor.
    trace.write(QStringLiteral("C:\\POS.SQL"), QStringLiteral("SELECT 1 WHERE a = :p_Code"));
    trace.write(QStringLiteral("../../escape.sql"), QStringLiteral("SELECT 2"));
    QFile f(dir.filePath(QStringLiteral("POS.SQL")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(f.readAll()).trimmed(), QStringLiteral("SELECT 1 WHERE a = :p_Code"));
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("escape.sql"))));
    // Resolves the same relative path from the trace folder, which is where the file would appear
    // if the leading dots were followed.
    EXPECT_FALSE(QFile::exists(QDir(dir.path()).absoluteFilePath(QStringLiteral("../../escape.sql"))));

    StatementTrace off;
    off.write(QStringLiteral("POS.SQL"), QStringLiteral("SELECT 3")); // no folder: nothing, no crash
}

// A symbolic link planted at a trace's name in a shared trace folder: the
// trace replaces the link with its own file and never writes through it.
struct PlantedLink
{
    const char* name;
    bool targetExists; // the link points to a file (else nowhere yet)
    bool afterAWrite;  // planted after the same text was traced once
};

void PrintTo(const PlantedLink& c, std::ostream* os)
{
    *os << c.name;
}

class StatementTraceLink : public ::testing::TestWithParam<PlantedLink>
{
};

QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

TEST_P(StatementTraceLink, IsReplacedAndItsTargetLeftAlone)
{
    const PlantedLink& c = GetParam();
    QTemporaryDir shared, elsewhere;
    const QString trace = QDir(shared.path()).filePath(QStringLiteral("POS.SQL"));
    const QString target = QDir(elsewhere.path()).filePath(QStringLiteral("settings.ini"));
    if (c.targetExists) {
        QFile f(target);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[database]\nurl = sqlite:/var/lib/pos/pos.db\n");
    }
    const QString sql = QStringLiteral("SELECT 1 WHERE a = :p_Code");
    StatementTrace traces(shared.path());
    if (c.afterAWrite) {
        traces.write(QStringLiteral("C:\\POS.SQL"), sql);
        ASSERT_TRUE(QFile::remove(trace));
    }
    ASSERT_TRUE(QFile::link(target, trace));

    traces.write(QStringLiteral("C:\\POS.SQL"), sql);
    EXPECT_FALSE(QFileInfo(trace).isSymLink());
    EXPECT_EQ(fileBytes(trace).toStdString(), (sql + QLatin1Char('\n')).toStdString());
    if (c.targetExists)
        EXPECT_EQ(fileBytes(target).toStdString(), "[database]\nurl = sqlite:/var/lib/pos/pos.db\n");
    else
        EXPECT_FALSE(QFileInfo::exists(target)) << "nothing is created where the link points";
    EXPECT_EQ(
        QDir(shared.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
        QStringList{"POS.SQL"})
        << "no temporary file is left behind";
}

INSTANTIATE_TEST_SUITE_P(Links, StatementTraceLink,
                         ::testing::Values(PlantedLink{"ToAnotherFile", true, false},
                                           PlantedLink{"ToNoFileYet", false, false},
                                           PlantedLink{"AfterTheSameTextWasTraced", true, true}),
                         [](const ::testing::TestParamInfo<PlantedLink>& info) {
                             return std::string(info.param.name);
                         });

TEST(SchemaText, CreatesEveryTableOfTheDataModel)
{
    const QStringList tables = SchemaTables();
    for (const char* t :
         {"환경설정",     "등록제한",       "공통거래처마스터", "공통기초코드",   "기초코드",
          "공통구분자",   "영업작지마스터", "영업작지디테일",   "영업사이즈구분", "영업제품단가",
          "할인정보",     "공통고객정보",   "공통우편번호",     "고객포인트",     "영업판매",
          "영업출고지시", "영업수평이동",   "영업재고실사일계", "영업타사일매출", "동업계코드",
          "메세지자료",   "공지사항",       "공지사항확인",     "영업출고반품",   "영업재고실사누계",
          "판매결재",     "판매자료",       "영업매장년계",     "영업매장일계",   "영업창고년계",
          "영업창고일계", "본사설정",       "고객접근기록",     "고객동의",
          "영업전매장누계"})
        EXPECT_TRUE(tables.contains(QString::fromUtf8(t))) << t;
    EXPECT_EQ(tables.size(), 35);
}

} // namespace
