#include "db/Settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>
#include <QTextStream>

namespace pos::db {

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

// The text after "key =" in [section] as the file has it. QSettings ends a value
// at the first ';' and splits it at commas, so connect options such as
// "sslmode=verify-full;sslrootcert=..." are read from the line itself. A ';'
// after a blank starts a comment, as elsewhere in pos.ini, unless an option
// ("name=...") follows it. A value in double quotes is left to QSettings.
static QString rawIniValue(const QString& path, const QString& section, const QString& key,
                           const QSettings& ini)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return QString();
    QString current;
    QString raw;
    bool found = false;
    QTextStream in(&f);
    in.setEncoding(QStringConverter::Utf8);
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        const qsizetype close = line.indexOf(QLatin1Char(']'));
        if (line.startsWith(QLatin1Char('[')) && close > 0) {
            current = line.mid(1, close - 1).trimmed();
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (current != section || eq < 0 || line.left(eq).trimmed() != key)
            continue;
        raw = line.mid(eq + 1).trimmed();
        found = true;
    }
    if (!found)
        return QString();
    if (raw.startsWith(QLatin1Char('"')))
        return ini.value(section + QLatin1Char('/') + key).toString();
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

    QSettings ini(s.configPath, QSettings::IniFormat);
    s.dbUrl = ini.value(QStringLiteral("database/url")).toString();
    s.passwordFile = resolvePath(ini.value(QStringLiteral("database/password_file")).toString());
    s.traceFolder = resolvePath(ini.value(QStringLiteral("files/trace_folder")).toString());
    s.operatorIniPath = resolvePath(ini.value(QStringLiteral("files/operator_ini")).toString());
    s.updatePublicKey = ini.value(QStringLiteral("update/public_key")).toString();
    s.updateMarkerIni = resolvePath(ini.value(QStringLiteral("update/marker_ini")).toString());
    s.showHiddenMenu = ini.value(QStringLiteral("menu/show_hidden"), false).toBool();
    s.residentKeyFile = resolvePath(ini.value(QStringLiteral("customers/resident_key_file")).toString());
    s.journalPath = resolvePath(ini.value(QStringLiteral("files/journal")).toString());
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

    if (!s.dbUrl.isEmpty()) {
        if (!parseDbUrl(s.dbUrl, &s.db, error))
            return false;
    } else if (ini.contains(QStringLiteral("database/driver"))) {
        s.db.driver = ini.value(QStringLiteral("database/driver")).toString();
        s.db.host = ini.value(QStringLiteral("database/host")).toString();
        s.db.port = ini.value(QStringLiteral("database/port")).toInt();
        s.db.name = ini.value(QStringLiteral("database/name")).toString();
        s.db.user = ini.value(QStringLiteral("database/user")).toString();
        s.dbUrl = s.db.displayUrl();
    } else {
        s.db.driver = QStringLiteral("QSQLITE");
        s.db.name = QDir(defaultDataFolder()).filePath(QStringLiteral("demo.db"));
        s.dbUrl = s.db.displayUrl();
    }
    s.db.options = rawIniValue(s.configPath, QStringLiteral("database"), QStringLiteral("options"), ini);
    if (s.db.driver == QLatin1String("QPSQL") && !resolveOptionPaths(&s.db.options, iniDir, error))
        return false;
    if (!resolvePassword(&s.db, s.passwordFile, error))
        return false;
    *out = s;
    return true;
}

} // namespace pos::db
