#include "db/DbConfig.h"

#include <QFile>
#include <QUrl>

namespace pos::db {

QString DbConfig::displayUrl() const
{
    if (driver == QLatin1String("QSQLITE"))
        return QStringLiteral("sqlite:") + name;
    if (driver == QLatin1String("QODBC"))
        return QStringLiteral("odbc:") + name;
    const QString scheme =
        driver == QLatin1String("QOCI") ? QStringLiteral("oracle") : QStringLiteral("postgresql");
    QString url = scheme + QStringLiteral("://");
    if (!user.isEmpty())
        url += user + QLatin1Char('@');
    url += host;
    if (port > 0)
        url += QLatin1Char(':') + QString::number(port);
    return url + QLatin1Char('/') + name;
}

bool parseDbUrl(const QString& text, DbConfig* out, QString* error)
{
    const QString url = text.trimmed();
    DbConfig c;
    if (url.startsWith(QLatin1String("sqlite:"))) {
        c.driver = QStringLiteral("QSQLITE");
        c.name = url.mid(7);
        if (c.name.startsWith(QLatin1String("//")))
            c.name = c.name.mid(2);
        if (c.name.isEmpty()) {
            *error = QStringLiteral("데이터베이스 주소에 파일 경로가 없습니다: %1").arg(url);
            return false;
        }
        *out = c;
        return true;
    }
    if (url.startsWith(QLatin1String("odbc:"))) {
        c.driver = QStringLiteral("QODBC");
        c.name = url.mid(5);
        if (c.name.isEmpty()) {
            *error = QStringLiteral("ODBC 데이터 원본 이름이 없습니다: %1").arg(url);
            return false;
        }
        *out = c;
        return true;
    }
    const QUrl u(url, QUrl::StrictMode);
    const QString scheme = u.scheme().toLower();
    if (!u.isValid() || u.host().isEmpty()) {
        *error = QStringLiteral("데이터베이스 주소를 이해할 수 없습니다: %1").arg(url);
        return false;
    }
    if (scheme == QLatin1String("postgresql") || scheme == QLatin1String("postgres"))
        c.driver = QStringLiteral("QPSQL");
    else if (scheme == QLatin1String("oracle"))
        c.driver = QStringLiteral("QOCI");
    else {
        *error = QStringLiteral("지원하지 않는 데이터베이스 종류입니다: %1").arg(scheme);
        return false;
    }
    if (!u.password().isEmpty()) {
        *error = QStringLiteral(
            "비밀번호는 주소에 넣지 마십시오. password_file 또는 POS_DB_PASSWORD 를 사용하세요.");
        return false;
    }
    c.host = u.host();
    c.port = u.port(0);
    c.user = u.userName();
    c.name = u.path().mid(1);
    if (c.name.isEmpty()) {
        *error = QStringLiteral("데이터베이스 이름이 없습니다: %1").arg(url);
        return false;
    }
    *out = c;
    return true;
}

static bool readFirstLine(const QString& path, QString* value, QString* error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("비밀번호 파일을 읽을 수 없습니다: %1").arg(path);
        return false;
    }
    *value = QString::fromUtf8(f.readLine()).trimmed();
    return true;
}

bool resolvePassword(DbConfig* config, const QString& passwordFile, QString* error)
{
    if (!passwordFile.isEmpty())
        return readFirstLine(passwordFile, &config->password, error);
    const QByteArray env = qgetenv("POS_DB_PASSWORD");
    if (!env.isEmpty()) {
        config->password = QString::fromUtf8(env);
        return true;
    }
    const QByteArray envFile = qgetenv("POS_DB_PASSWORD_FILE");
    if (!envFile.isEmpty())
        return readFirstLine(QString::fromLocal8Bit(envFile), &config->password, error);
    return true;
}

} // namespace pos::db
