#include "db/Settings.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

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
    s.db.options = ini.value(QStringLiteral("database/options"), s.db.options).toString();
    if (!resolvePassword(&s.db, s.passwordFile, error))
        return false;
    *out = s;
    return true;
}

} // namespace pos::db
