/*
 * Turns the text of the database settings into a DbConfig and into the option string for the
 * PostgreSQL driver. parseDbUrl and parseConnectOptions build their result in a local variable and
 * assign *out on success, so a refused text leaves the caller's value as it was. resolvePassword
 * has to run after parseDbUrl, because a successful parse replaces the whole DbConfig, including
 * password, options and createIfMissing. postgresConnectOptions chains the parser and
 * joinConnectOptions, with the timeout default added between them.
 */
#include "db/DbConfig.h"

#include <QFile>
#include <QStringList>
#include <QUrl>

#include <algorithm>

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
    // Port 0 means that none was given, so the driver's own default applies and nothing is shown.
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
    // The path starts with the slash that ends the host part: "/pos" gives "pos", and a missing
    // path gives an empty name, which is refused below.
    c.name = u.path().mid(1);
    if (c.name.isEmpty()) {
        *error = QStringLiteral("데이터베이스 이름이 없습니다: %1").arg(url);
        return false;
    }
    *out = c;
    return true;
}

bool parseConnectOptions(const QString& text, QList<ConnectOption>* out, QString* error)
{
    QList<ConnectOption> options;
    const qsizetype n = text.size();
    qsizetype i = 0;
    auto skipBlanks = [&] {
        while (i < n && text[i].isSpace())
            ++i;
    };
    // The entry from `start` to the next ';', for messages.
    auto entryAt = [&](qsizetype start) {
        const qsizetype end = text.indexOf(QLatin1Char(';'), start);
        return text.mid(start, end < 0 ? -1 : end - start).trimmed();
    };
    while (i < n) {
        // Leading, doubled and trailing ';' are swallowed here, so ";;a=1;" yields the single
        // entry a.
        while (i < n && (text[i].isSpace() || text[i] == QLatin1Char(';')))
            ++i;
        if (i >= n)
            break;
        const qsizetype start = i;
        while (i < n && text[i] != QLatin1Char('=') && text[i] != QLatin1Char(';') && !text[i].isSpace())
            ++i;
        const QString key = text.mid(start, i - start);
        skipBlanks();
        // A blank inside the keyword fails here too: in "a b=1" the key ends at "a" and the next
        // character is 'b' instead of '='.
        if (key.isEmpty() || i >= n || text[i] != QLatin1Char('=')) {
            *error = QStringLiteral("데이터베이스 연결 옵션은 이름=값 으로 쓰십시오: %1").arg(entryAt(start));
            return false;
        }
        ++i;
        skipBlanks();
        QString value;
        if (i < n && text[i] == QLatin1Char('\'')) {
            // Quoted as libpq quotes: a backslash takes the next character as it is.
            ++i;
            bool closed = false;
            // A backslash as the very last character has nothing to take with it; it joins the
            // value, the quote stays open and the entry is refused below.
            while (i < n && !closed) {
                const QChar c = text[i++];
                if (c == QLatin1Char('\\') && i < n)
                    value += text[i++];
                else if (c == QLatin1Char('\''))
                    closed = true;
                else
                    value += c;
            }
            skipBlanks();
            // After the closing quote only blanks may come before ';' or the end, so 'a'b is
            // refused.
            if (!closed || (i < n && text[i] != QLatin1Char(';'))) {
                *error =
                    QStringLiteral("데이터베이스 연결 옵션의 따옴표가 맞지 않습니다: %1").arg(entryAt(start));
                return false;
            }
        } else {
            // A bare value is taken as written up to the next ';', blanks inside included.
            const qsizetype valueStart = i;
            while (i < n && text[i] != QLatin1Char(';'))
                ++i;
            value = text.mid(valueStart, i - valueStart).trimmed();
        }
        // Only a quoted value can get here with a ';', since a bare one ends at it.
        if (value.contains(QLatin1Char(';'))) {
            *error = QStringLiteral("데이터베이스 연결 옵션 값에는 ';' 를 쓸 수 없습니다: %1").arg(key);
            return false;
        }
        if (key == QLatin1String("password")) {
            *error = QStringLiteral(
                "비밀번호는 연결 옵션에 넣지 마십시오. password_file 또는 POS_DB_PASSWORD 를 사용하세요.");
            return false;
        }
        options.append({key, value});
    }
    *out = options;
    return true;
}

QString joinConnectOptions(const QList<ConnectOption>& options)
{
    QStringList entries;
    for (const ConnectOption& o : options) {
        // An empty value fails this test on purpose of form: it has to be written as '' to stay
        // visible as a value.
        const bool bare = !o.value.isEmpty() && std::none_of(o.value.begin(), o.value.end(), [](QChar c) {
            return c.isSpace() || c == QLatin1Char('\'') || c == QLatin1Char('\\');
        });
        if (bare) {
            entries << o.key + QLatin1Char('=') + o.value;
            continue;
        }
        QString quoted = o.value;
        // Backslashes go first; the other way round, the ones added before quotes would be doubled
        // as well.
        quoted.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
        quoted.replace(QLatin1Char('\''), QLatin1String("\\'"));
        entries << o.key + QLatin1String("='") + quoted + QLatin1Char('\'');
    }
    return entries.join(QLatin1Char(';'));
}

bool postgresConnectOptions(const QString& configured, QString* out, QString* error)
{
    QList<ConnectOption> entries;
    if (!parseConnectOptions(configured, &entries, error))
        return false;
    // An entry already present under this key, whatever its value, suppresses the default.
    if (std::none_of(entries.begin(), entries.end(),
                     [](const ConnectOption& o) { return o.key == QLatin1String("connect_timeout"); }))
        entries.prepend({QStringLiteral("connect_timeout"), QStringLiteral("10")});
    *out = joinConnectOptions(entries);
    return true;
}

// Trimming removes the line end, and with it blanks around the password. An empty file counts as
// success and gives an empty password.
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
    // The first source that is set decides alone: an unreadable file is an error and does not fall
    // through to the environment.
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
