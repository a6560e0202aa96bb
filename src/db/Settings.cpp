#include "db/Settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>
#include <QTextStream>

namespace pos::db {

// An unset and an empty XDG_DATA_HOME are treated alike: both fall back to .local/share under the
// home folder.
QString Settings::defaultDataFolder()
{
    QString base = QString::fromLocal8Bit(qgetenv("XDG_DATA_HOME"));
    if (base.isEmpty())
        base = QDir::home().filePath(QStringLiteral(".local/share"));
    return QDir(base).filePath(QStringLiteral("pos-counter"));
}

QString Settings::defaultConfigPath()
{
    QString base = QString::fromLocal8Bit(qgetenv("XDG_CONFIG_HOME"));
    if (base.isEmpty())
        base = QDir::home().filePath(QStringLiteral(".config"));
    return QDir(base).filePath(QStringLiteral("pos-counter/pos.ini"));
}

// Accepts both "--db URL" and "--db=URL"; the first match wins. A bare name at the end of the list
// has no value and counts as absent, while "--db=" counts as present with an empty value, so
// callers must look at *present and not only at the text.
static QString argValue(const QStringList& args, const QString& name, bool* present)
{
    *present = false;
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == name && i + 1 < args.size()) {
            *present = true;
            return args[i + 1];
        }
        if (args[i].startsWith(name + QLatin1Char('='))) {
            *present = true;
            return args[i].mid(name.size() + 1);
        }
    }
    return QString();
}

// pos.ini as written: every value is the text after "key =", commas, '=' and
// ';' between options included. QSettings ends a value at the first ';' and
// splits it at commas into a list that reads back as an empty text, so a
// primary-and-standby url ("db1:5432,db2:5432") or connect options
// ("sslmode=verify-full;sslrootcert=...") would be lost. A ';' after a blank
// (or at the start of the value) starts a comment, unless an option
// ("name=...") follows it; inside single quotes it is text. A value in double
// quotes is taken as QSettings reads quoted values.
class IniText
{
public:
    explicit IniText(const QString& path) : m_ini(path, QSettings::IniFormat)
    {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
            return;
        QString section;
        QTextStream in(&f);
        in.setEncoding(QStringConverter::Utf8);
        while (!in.atEnd()) {
            const QString line = in.readLine().trimmed();
            if (line.isEmpty() || line.startsWith(QLatin1Char(';')) || line.startsWith(QLatin1Char('#')))
                continue;
            const qsizetype close = line.indexOf(QLatin1Char(']'));
            if (line.startsWith(QLatin1Char('[')) && close > 0) {
                section = line.mid(1, close - 1).trimmed();
                continue;
            }
            const qsizetype eq = line.indexOf(QLatin1Char('='));
            if (eq <= 0)
                continue;
            // A key given twice: the last line holds, as in QSettings.
            m_values.insert(section + QLatin1Char('/') + line.left(eq).trimmed(), line.mid(eq + 1).trimmed());
        }
    }

    bool contains(const QString& key) const { return m_values.contains(key); }

    QString value(const QString& key) const
    {
        const auto it = m_values.constFind(key);
        if (it == m_values.constEnd())
            return QString();
        const QString& raw = *it;
        if (raw.startsWith(QLatin1Char('"')))
            return m_ini.value(key).toString();
        static const QRegularExpression optionAhead(QStringLiteral("^\\s*[A-Za-z_][A-Za-z0-9_]*\\s*="));
        bool quoted = false;
        for (qsizetype i = 0; i < raw.size(); ++i) {
            const QChar c = raw[i];
            if (quoted && c == QLatin1Char('\\')) {
                ++i;
            } else if (c == QLatin1Char('\'')) {
                quoted = !quoted;
            } else if (!quoted && c == QLatin1Char(';') && (i == 0 || raw[i - 1].isSpace()) &&
                       !optionAhead.match(raw.mid(i + 1)).hasMatch()) {
                return raw.left(i).trimmed();
            }
        }
        return raw;
    }

    // "true", "yes", "on" and "1" (any case) are yes; anything else no.
    bool flag(const QString& key) const
    {
        const QString v = value(key).trimmed().toLower();
        return v == QLatin1String("true") || v == QLatin1String("yes") || v == QLatin1String("on") ||
               v == QLatin1String("1");
    }

private:
    QSettings m_ini;
    QHash<QString, QString> m_values;
};

// Makes the connect options that name files (root certificate, client
// certificate and key, revocation list) absolute: a relative path is taken
// from the settings file's folder, as password_file is. Returns false with a
// Korean message for options it cannot read.
static bool resolveOptionPaths(QString* options, const QString& iniDir, QString* error)
{
    static const QStringList fileKeys = {QStringLiteral("sslrootcert"), QStringLiteral("sslcert"),
                                         QStringLiteral("sslkey"),      QStringLiteral("sslcrl"),
                                         QStringLiteral("sslcrldir"),   QStringLiteral("passfile")};
    QList<ConnectOption> entries;
    if (!parseConnectOptions(*options, &entries, error))
        return false;
    for (ConnectOption& o : entries) {
        // "system" is a keyword of the PostgreSQL client, not a file name, so it must not get a
        // folder put in front of it.
        if (fileKeys.contains(o.key) && !o.value.isEmpty() && o.value != QLatin1String("system") &&
            !QDir::isAbsolutePath(o.value))
            o.value = QDir(iniDir).filePath(o.value);
    }
    *options = joinConnectOptions(entries);
    return true;
}

bool Settings::load(const QStringList& args, Settings* out, QString* error)
{
    Settings s;
    bool hasConfig = false;
    s.configPath = argValue(args, QStringLiteral("--config"), &hasConfig);
    if (!hasConfig)
        s.configPath = defaultConfigPath();
    else if (!QFileInfo::exists(s.configPath)) {
        *error = QStringLiteral("설정 파일이 없습니다: %1").arg(s.configPath);
        return false;
    }
    const QString iniDir = QFileInfo(s.configPath).absolutePath();
    auto resolvePath = [&](const QString& p) {
        if (p.isEmpty() || QDir::isAbsolutePath(p))
            return p;
        return QDir(iniDir).filePath(p);
    };

    const IniText ini(s.configPath);
    s.dbUrl = ini.value(QStringLiteral("database/url"));
    s.passwordFile = resolvePath(ini.value(QStringLiteral("database/password_file")));
    s.traceFolder = resolvePath(ini.value(QStringLiteral("files/trace_folder")));
    s.operatorIniPath = resolvePath(ini.value(QStringLiteral("files/operator_ini")));
    s.updatePublicKey = ini.value(QStringLiteral("update/public_key"));
    s.updatePublicKeyFile = resolvePath(ini.value(QStringLiteral("update/public_key_file")));
    s.updateFtpPassive = ini.flag(QStringLiteral("update/ftp_passive"));
    s.updateMarkerIni = resolvePath(ini.value(QStringLiteral("update/marker_ini")));
    s.updateFtpTls = ini.value(QStringLiteral("update/ftp_tls"));
    s.updateCaFile = resolvePath(ini.value(QStringLiteral("update/ca_file")));
    s.showHiddenMenu = ini.flag(QStringLiteral("menu/show_hidden"));
    s.residentKeyFile = resolvePath(ini.value(QStringLiteral("customers/resident_key_file")));
    s.residentNumbers = ini.flag(QStringLiteral("customers/resident_numbers"));
    s.journalPath = resolvePath(ini.value(QStringLiteral("files/journal")));
    if (s.journalPath.isEmpty())
        s.journalPath = QDir(defaultDataFolder()).filePath(QStringLiteral("journal.db"));
    if (s.traceFolder.isEmpty())
        s.traceFolder = QDir(defaultDataFolder()).filePath(QStringLiteral("trace"));
    if (s.operatorIniPath.isEmpty())
        s.operatorIniPath = QDir(defaultDataFolder()).filePath(QStringLiteral("PASSWORDMST.INI"));

    bool hasDb = false;
    const QString cliUrl = argValue(args, QStringLiteral("--db"), &hasDb);
    if (hasDb)
        s.dbUrl = cliUrl;
    // A url line that reads as nothing names no database: the demo database
    // is never taken in its place.
    if (s.dbUrl.trimmed().isEmpty() && (hasDb || ini.contains(QStringLiteral("database/url")))) {
        *error = hasDb ? QStringLiteral("--db 에 데이터베이스 주소가 없습니다.")
                       : QStringLiteral("설정 파일 %1 의 [database] url 에서 데이터베이스 주소를 읽지 "
                                        "못했습니다. url = sqlite:경로 또는 postgresql://사용자@서버:포트/"
                                        "이름 으로 적으십시오.")
                             .arg(s.configPath);
        return false;
    }

    if (!s.dbUrl.isEmpty()) {
        if (!parseDbUrl(s.dbUrl, &s.db, error))
            return false;
    } else if (ini.contains(QStringLiteral("database/driver"))) {
        s.db.driver = ini.value(QStringLiteral("database/driver"));
        s.db.host = ini.value(QStringLiteral("database/host"));
        s.db.port = ini.value(QStringLiteral("database/port")).toInt();
        s.db.name = ini.value(QStringLiteral("database/name"));
        s.db.user = ini.value(QStringLiteral("database/user"));
        s.dbUrl = s.db.displayUrl();
    } else {
        s.db.driver = QStringLiteral("QSQLITE");
        s.db.name = QDir(defaultDataFolder()).filePath(QStringLiteral("demo.db"));
        s.dbUrl = s.db.displayUrl();
    }
    s.db.options = ini.value(QStringLiteral("database/options"));
    if (s.db.driver == QLatin1String("QPSQL") && !resolveOptionPaths(&s.db.options, iniDir, error))
        return false;
    if (!resolvePassword(&s.db, s.passwordFile, error))
        return false;
    *out = s;
    return true;
}

} // namespace pos::db
