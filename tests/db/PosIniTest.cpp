// pos.ini read as the text written: the README's own lines through a real
// file, a primary-and-standby url with its comma, and a url line that reads
// as nothing, which must never end on the demo database.
#include "db/Settings.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <map>

using namespace pos::db;

namespace {

// The text goes out as raw bytes, so quotes, commas and comments reach the loader just as a case
// spells them. The file object is local: leaving the function flushes and closes it, so the
// returned path can be loaded at once. The path is good only while the caller's temporary folder
// lives.
QString writePosIni(const QTemporaryDir& dir, const QByteArray& text)
{
    const QString path = dir.filePath(QStringLiteral("pos.ini"));
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text);
    return path;
}

// Names the file through the command line's --config argument, so a test reads its own file and no
// other pos.ini.
bool loadPosIni(const QString& path, Settings* s, QString* error)
{
    return Settings::load({QStringLiteral("--config"), path}, s, error);
}

// Where each key of pos.ini lands in the settings.
struct IniKey
{
    // Written without brackets; the test adds them when it builds the file.
    const char* section;
    // Gives the setting as text, flags as "true" or "false", so one comparison serves for every
    // key.
    std::function<QString(const Settings&)> read;
};

// Serves twice: as the filter for which README lines count, and as the way to read a loaded value
// back. A key missing here is passed over in the README without a failure, so a new setting needs
// its entry to be tested.
const std::map<QString, IniKey>& iniKeys()
{
    static const std::map<QString, IniKey> keys = {
        {QStringLiteral("url"), {"database", [](const Settings& s) { return s.dbUrl; }}},
        {QStringLiteral("options"), {"database", [](const Settings& s) { return s.db.options; }}},
        {QStringLiteral("password_file"), {"database", [](const Settings& s) { return s.passwordFile; }}},
        {QStringLiteral("trace_folder"), {"files", [](const Settings& s) { return s.traceFolder; }}},
        {QStringLiteral("operator_ini"), {"files", [](const Settings& s) { return s.operatorIniPath; }}},
        {QStringLiteral("journal"), {"files", [](const Settings& s) { return s.journalPath; }}},
        {QStringLiteral("show_hidden"),
         {"menu",
          [](const Settings& s) { return QString::fromLatin1(s.showHiddenMenu ? "true" : "false"); }}},
        {QStringLiteral("resident_key_file"),
         {"customers", [](const Settings& s) { return s.residentKeyFile; }}},
        {QStringLiteral("public_key_file"),
         {"update", [](const Settings& s) { return s.updatePublicKeyFile; }}},
        {QStringLiteral("ftp_tls"), {"update", [](const Settings& s) { return s.updateFtpTls; }}},
        {QStringLiteral("ca_file"), {"update", [](const Settings& s) { return s.updateCaFile; }}},
        {QStringLiteral("ftp_passive"),
         {"update",
          [](const Settings& s) { return QString::fromLatin1(s.updateFtpPassive ? "true" : "false"); }}},
    };
    return keys;
}

// The README's pos.ini lines: every "key = value" of its ini blocks and every
// `key = value` it quotes in its text, for the keys the settings read.
QStringList readmeIniLines()
{
    QFile f(QStringLiteral(POS_README));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly | QIODevice::Text)) << POS_README;
    const QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
    // Needs exactly one space on each side of '=' and takes the value up to the closing backtick.
    static const QRegularExpression quoted(QStringLiteral("`([a-z_]+ = [^`]+)`"));
    QStringList found;
    bool inIni = false;
    for (const QString& line : lines) {
        // Any fence other than the ini one clears the flag, which is also how an ini block's
        // closing fence ends it.
        if (line.trimmed().startsWith(QLatin1String("```"))) {
            inIni = line.trimmed() == QLatin1String("```ini");
            continue;
        }
        if (inIni) {
            // A line commented out as "; url = x" gives the key "; url", which is not in the map,
            // so it drops out. The test for '=' is needed because a line without one comes back
            // whole and could pass for a key.
            const QString key = line.section(QLatin1Char('='), 0, 0).trimmed();
            if (line.contains(QLatin1Char('=')) && iniKeys().count(key))
                found << line.trimmed();
            continue;
        }
        for (auto m = quoted.globalMatch(line); m.hasNext();) {
            const QString text = m.next().captured(1);
            if (iniKeys().count(text.section(QLatin1Char('='), 0, 0).trimmed()))
                found << text;
        }
    }
    return found;
}

} // namespace

TEST(PosIniTest, EveryReadmeLineReadsAsTheTextBeforeItsComment)
{
    const QStringList lines = readmeIniLines();
    // Without this floor, a README whose blocks are no longer recognised would give an empty list
    // and the loop would pass having checked nothing.
    ASSERT_GE(lines.size(), 12) << "the README's ini blocks were not found";
    bool standby = false;
    for (const QString& line : lines) {
        SCOPED_TRACE(line.toStdString());
        // The key ends at the first '=', while the value keeps any later ones. A ';' starts a
        // comment only at the start of the value or after a blank, and with a blank behind it:
        // "options = a=1;b=2 ; note" gives the key "options" and the value "a=1;b=2".
        const QString key = line.section(QLatin1Char('='), 0, 0).trimmed();
        // The README's comments follow the value after blanks and ';'.
        const QString expected = line.section(QLatin1Char('='), 1)
                                     .split(QRegularExpression(QStringLiteral("(^|\\s+);\\s")))
                                     .first()
                                     .trimmed();
        // at() cannot throw here, since only lines whose key is in the map were collected.
        const IniKey& where = iniKeys().at(key);
        QTemporaryDir dir;
        const QString path = writePosIni(dir, "[" + QByteArray(where.section) + "]\n" + line.toUtf8() + "\n");
        // New for each line, so a value left by an earlier line cannot make this one pass.
        Settings s;
        QString error;
        if (key == QLatin1String("password_file")) {
            // The README's file does not exist here: the message names it as written.
            EXPECT_FALSE(loadPosIni(path, &s, &error));
            EXPECT_TRUE(error.contains(expected)) << error.toStdString();
            continue;
        }
        ASSERT_TRUE(loadPosIni(path, &s, &error)) << error.toStdString();
        EXPECT_EQ(where.read(s).toStdString(), expected.toStdString());
        // The comma marks the url that lists two servers. The size is asserted before the second
        // host is indexed.
        if (key == QLatin1String("url") && expected.contains(QLatin1Char(','))) {
            standby = true;
            EXPECT_EQ(s.db.driver.toStdString(), "QPSQL");
            ASSERT_EQ(s.db.hosts().size(), 2);
            EXPECT_EQ(s.db.hosts()[1].name.toStdString(), "db2");
        }
    }
    EXPECT_TRUE(standby) << "the README's primary-and-standby line was not among its lines";
}

struct RawIniCase
{
    const char* name;
    const char* text; // the whole pos.ini
    const char* url;  // what the settings name, or "" when loading must fail
};

class RawIniValues : public ::testing::TestWithParam<RawIniCase>
{
};

// An empty expected url turns the case round: loading must then fail, with a message naming both
// the setting and the file it stands in.
TEST_P(RawIniValues, UrlAsWrittenOrASayingWhy)
{
    const RawIniCase c = GetParam();
    QTemporaryDir dir;
    const QString path = writePosIni(dir, c.text);
    Settings s;
    QString error;
    const bool ok = loadPosIni(path, &s, &error);
    if (!*c.url) {
        ASSERT_FALSE(ok) << "loaded as " << s.db.displayUrl().toStdString();
        EXPECT_TRUE(error.contains(QStringLiteral("[database] url"))) << error.toStdString();
        EXPECT_TRUE(error.contains(path)) << error.toStdString();
        return;
    }
    ASSERT_TRUE(ok) << error.toStdString();
    EXPECT_EQ(s.dbUrl.toStdString(), c.url);
    EXPECT_FALSE(s.db.name.endsWith(QStringLiteral("demo.db"))) << "fell back to the demo database";
}

// The values cover commas, a trailing comment, quotes that must be stripped and a repeated key
// whose last line wins. The last two leave the key present without a value, which must be an
// error. Each name becomes part of a test's name, so it must be unique and hold only letters and
// digits.
INSTANTIATE_TEST_SUITE_P(
    Lines, RawIniValues,
    ::testing::Values(
        RawIniCase{"PrimaryAndStandby", "[database]\nurl = postgresql://store_a1001@db1:5432,db2:5432/pos\n",
                   "postgresql://store_a1001@db1:5432,db2:5432/pos"},
        RawIniCase{"ThreeServersAndAComment",
                   "[database]\nurl = postgresql://pos@db1,db2:5433,db3/pos   ; head office, standby, DR\n",
                   "postgresql://pos@db1,db2:5433,db3/pos"},
        RawIniCase{"DoubleQuoted", "[database]\nurl = \"postgresql://pos@db1:5432,db2:5432/pos\"\n",
                   "postgresql://pos@db1:5432,db2:5432/pos"},
        RawIniCase{"LastLineHolds",
                   "[database]\nurl = sqlite:/tmp/old.db\nurl = postgresql://pos@db1,db2/pos\n",
                   "postgresql://pos@db1,db2/pos"},
        RawIniCase{"EmptyUrl", "[database]\nurl =\n", ""},
        RawIniCase{"OnlyAComment", "[database]\nurl =     ; head office's server\n", ""}),
    [](const ::testing::TestParamInfo<RawIniCase>& info) { return std::string(info.param.name); });

// The counterpart of the empty url: only a key that is absent altogether leads to the demo
// database.
TEST(PosIniTest, WithoutAUrlLineTheDemoDatabaseIsTheDefault)
{
    QTemporaryDir dir;
    Settings s;
    QString error;
    ASSERT_TRUE(loadPosIni(writePosIni(dir, "[files]\ntrace_folder = trace\n"), &s, &error))
        << error.toStdString();
    EXPECT_EQ(s.db.driver.toStdString(), "QSQLITE");
    EXPECT_TRUE(s.db.name.endsWith(QStringLiteral("demo.db")));
    // A relative folder is resolved against the folder pos.ini lies in.
    EXPECT_EQ(s.traceFolder, dir.filePath(QStringLiteral("trace")));
}
