/*
 * Turns a database address, a text of connect options and a password source into the DbConfig a
 * connection is opened from, and into the form QPSQL needs. parseDbUrl fills in the driver,
 * servers, user and name; the password comes separately through resolvePassword, because a server
 * URL or an option list that carries one is refused. postgresConnectOptions reads the configured
 * options, adds defaults and writes them back, and postgresConnectParameters builds on that to
 * fold several servers into one host text and one port list. The parsers fill a local value and
 * assign *out on success alone, so a failed call leaves the caller's value as it was.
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
    QStringList servers;
    for (const DbHost& h : hosts()) {
        // An IPv6 address is written in brackets, as the URL gave it.
        QString server =
            h.name.contains(QLatin1Char(':')) ? QLatin1Char('[') + h.name + QLatin1Char(']') : h.name;
        // Port 0 stands for the driver's default and is left out, so db1 with 5432 and db2 with 0
        // are shown as "db1:5432,db2".
        if (h.port > 0)
            server += QLatin1Char(':') + QString::number(h.port);
        servers << server;
    }
    return url + servers.join(QLatin1Char(',')) + QLatin1Char('/') + name;
}

QList<DbHost> DbConfig::hosts() const
{
    QList<DbHost> all;
    // A port without a host still counts as a server; with neither, as for SQLite, the list holds
    // otherHosts alone.
    if (!host.isEmpty() || port > 0)
        all.append({host, port});
    all.append(otherHosts);
    return all;
}

namespace {

// A server URL naming one host: "postgresql://user@host:port/name".
bool parseServerUrl(const QString& url, DbConfig* out, QString* error)
{
    DbConfig c;
    // StrictMode makes QUrl reject malformed text, where its tolerant mode would try to repair it.
    // Plain text such as "pos.db" still parses, as a relative path, and is caught by the empty
    // host.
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
    // Unlike its neighbours this message does not quote the URL, which holds the password at this
    // point.
    if (!u.password().isEmpty()) {
        *error = QStringLiteral(
            "비밀번호는 주소에 넣지 마십시오. password_file 또는 POS_DB_PASSWORD 를 사용하세요.");
        return false;
    }
    c.host = u.host();
    // port(0) yields 0 for a URL without a port, the value DbHost uses for the default. The path
    // keeps its leading '/', so mid(1) below turns "/pos" into "pos" and both "/" and no path into
    // an empty name.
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

// A URL whose authority lists several servers, "user@db1:5432,db2:5432":
// each server is read as the URL of that server alone would be, so a name,
// port or user is checked as for one server.
bool parseMultiHostUrl(const QString& url, qsizetype authorityStart, qsizetype authorityEnd, DbConfig* out,
                       QString* error)
{
    const QString authority = url.mid(authorityStart, authorityEnd - authorityStart);
    const qsizetype at = authority.lastIndexOf(QLatin1Char('@'));
    const QString userInfo = at < 0 ? QString() : authority.left(at + 1);
    const QStringList servers = authority.mid(at + 1).split(QLatin1Char(','));
    const QString head = url.left(authorityStart) + userInfo;
    const QString tail = url.mid(authorityEnd);
    DbConfig c;
    for (qsizetype i = 0; i < servers.size(); ++i) {
        const QString server = servers[i].trimmed();
        // A doubled or trailing comma leaves an empty item after the split and is refused.
        if (server.isEmpty()) {
            *error = QStringLiteral("데이터베이스 주소의 서버 목록에 빈 항목이 있습니다: %1").arg(url);
            return false;
        }
        DbConfig one;
        if (!parseServerUrl(head + server + tail, &one, error))
            return false;
        if (one.driver != QLatin1String("QPSQL")) {
            *error =
                QStringLiteral("여러 서버를 나열하는 주소는 PostgreSQL 에만 쓸 수 있습니다: %1").arg(url);
            return false;
        }
        // The rebuilt URLs share their user and name text, so the first supplies the whole config
        // and the later ones add just a host and port.
        if (i == 0)
            c = one;
        else
            c.otherHosts.append({one.host, one.port});
    }
    *out = c;
    return true;
}

} // namespace

bool parseDbUrl(const QString& text, DbConfig* out, QString* error)
{
    const QString url = text.trimmed();
    DbConfig c;
    // The "sqlite:" and "odbc:" forms are taken by prefix before QUrl sees them, so a path or
    // source name is kept as written. These prefixes must be in lower case; a server scheme may be
    // in either.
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
    // A comma selects the multi-host form only between "://" and the next '/', so one in the
    // database name does not. Without a '/' the authority runs to the end, and parseServerUrl then
    // reports the missing name.
    const qsizetype authorityStart = url.indexOf(QLatin1String("://"));
    if (authorityStart > 0) {
        qsizetype authorityEnd = url.indexOf(QLatin1Char('/'), authorityStart + 3);
        if (authorityEnd < 0)
            authorityEnd = url.size();
        if (url.mid(authorityStart + 3, authorityEnd - authorityStart - 3).contains(QLatin1Char(',')))
            return parseMultiHostUrl(url, authorityStart + 3, authorityEnd, out, error);
    }
    return parseServerUrl(url, out, error);
}

// One cursor, i, moves through the text entry by entry: separators, keyword, '=', value. Repeated
// keywords are kept in their order, and an empty text succeeds with an empty list.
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
        while (i < n && (text[i].isSpace() || text[i] == QLatin1Char(';')))
            ++i;
        if (i >= n)
            break;
        const qsizetype start = i;
        // A blank ends the keyword, so "a b=1" stops at "a", finds 'b' where '=' must follow, and
        // is refused.
        while (i < n && text[i] != QLatin1Char('=') && text[i] != QLatin1Char(';') && !text[i].isSpace())
            ++i;
        const QString key = text.mid(start, i - start);
        skipBlanks();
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
            while (i < n && !closed) {
                const QChar c = text[i++];
                // A backslash that ends the text has nothing to take; it is kept as a character,
                // and the quote is then reported as unclosed.
                if (c == QLatin1Char('\\') && i < n)
                    value += text[i++];
                else if (c == QLatin1Char('\''))
                    closed = true;
                else
                    value += c;
            }
            skipBlanks();
            // After the closing quote only blanks may come before ';' or the end, so "a='x'y" is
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
        // Only a quoted value can hold a ';' here, since a bare one stops before it.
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
        // none_of is true for an empty range, so emptiness is tested first; an empty value is
        // written as ''.
        const bool bare = !o.value.isEmpty() && std::none_of(o.value.begin(), o.value.end(), [](QChar c) {
            return c.isSpace() || c == QLatin1Char('\'') || c == QLatin1Char('\\');
        });
        if (bare) {
            entries << o.key + QLatin1Char('=') + o.value;
            continue;
        }
        QString quoted = o.value;
        // Backslashes are doubled before quotes are escaped. In the other order the backslash put
        // before a quote would itself be doubled, and parseConnectOptions would end the value
        // there.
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
    auto named = [&](const char* key) {
        return std::any_of(entries.begin(), entries.end(),
                           [key](const ConnectOption& o) { return o.key == QLatin1String(key); });
    };
    // A counter posts sales: a standby, which refuses writes, is passed over
    // for the next server of the list. libpq 14 and later read it from what
    // the server reports at connect, without a query of their own.
    if (!named("target_session_attrs"))
        entries.prepend({QStringLiteral("target_session_attrs"), QStringLiteral("read-write")});
    // Prepended last, so it comes first: with nothing configured the text is
    // "connect_timeout=3;target_session_attrs=read-write".
    if (!named("connect_timeout"))
        entries.prepend({QStringLiteral("connect_timeout"), QString::number(kConnectTimeoutSeconds)});
    *out = joinConnectOptions(entries);
    return true;
}

bool postgresConnectParameters(const DbConfig& config, PostgresConnect* out, QString* error)
{
    PostgresConnect p;
    if (!postgresConnectOptions(config.options, &p.options, error))
        return false;
    if (config.otherHosts.isEmpty()) {
        p.host = config.host;
        p.port = config.port;
        *out = p;
        return true;
    }
    // The driver quotes the host text whole ('db1,db2'), and libpq splits the
    // quoted value at its commas; the driver's port is a single number, so
    // the ports go as a list of their own, one per host (empty: the default).
    QStringList names;
    QStringList ports;
    // A comma inside a name would be split by libpq into one more host, and the names and ports
    // would no longer pair up.
    for (const DbHost& h : config.hosts()) {
        if (h.name.isEmpty() || h.name.contains(QLatin1Char(','))) {
            *error = QStringLiteral("데이터베이스 서버 이름이 올바르지 않습니다: %1").arg(h.name);
            return false;
        }
        names << h.name;
        // The empty item keeps its place: db1 with 5433 and db2 with the default give "5433,".
        ports << (h.port > 0 ? QString::number(h.port) : QString());
    }
    p.host = names.join(QLatin1Char(','));
    QList<ConnectOption> entries;
    // The options are already joined text here, so they are parsed again to add the port list with
    // the same quoting. p.port stays 0.
    if (!parseConnectOptions(p.options, &entries, error))
        return false;
    entries.append({QStringLiteral("port"), ports.join(QLatin1Char(','))});
    p.options = joinConnectOptions(entries);
    *out = p;
    return true;
}

// Trimming removes the line end and any blanks around the password. An empty file succeeds with an
// empty password; a file that cannot be opened leaves *value untouched.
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

// The first source that is set decides: a named file that cannot be read is an error and does not
// fall through to the next. An empty environment variable counts as not set, and with no source at
// all the call succeeds and leaves the password as it was.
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
