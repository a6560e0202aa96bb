#pragma once

#include <QList>
#include <QString>

namespace pos::db {

// One database server of a URL: a host name or address and its port (0: the driver's default).
struct DbHost
{
    QString name;
    int port = 0;
    bool operator==(const DbHost&) const = default;
};

// Where the database is. The password never comes from the command line:
// it is read from a file or the environment and is never logged or shown.
struct DbConfig
{
    QString driver; // QSQLITE, QPSQL, QOCI or QODBC
    QString host;   // the first (or only) server
    int port = 0;
    // PostgreSQL: the servers after the first of a multi-host URL
    // (postgresql://store_a1001@db1:5432,db2:5432/pos). The connection tries
    // them in order and takes the first that accepts writes, so a counter
    // follows head office to its promoted standby.
    QList<DbHost> otherHosts;
    QString name; // file path for SQLite, database or service name otherwise
    QString user;
    QString password; // filled by resolvePassword, never printed
    QString options;  // extra driver connect options
    // SQLite: whether connecting may create a missing file. Only the commands
    // that make a database set it; everything else names an existing one.
    bool createIfMissing = false;

    bool isValid() const { return !driver.isEmpty() && !name.isEmpty(); }
    // Every server in the order tried: host and port first, then otherHosts.
    QList<DbHost> hosts() const;
    // The URL without any password, safe to show.
    QString displayUrl() const;
};

// Parses "sqlite:PATH", "postgresql://user@host:port/name",
// "postgresql://user@host1:port1,host2:port2/name" (several servers, tried in
// order), "oracle://user@host:port/service" and "odbc:DSN". A URL that
// carries a password is refused. On failure returns false and sets *error
// (Korean).
bool parseDbUrl(const QString& url, DbConfig* out, QString* error);

// One PostgreSQL connect option as libpq takes it: a keyword and its value
// (unquoted here).
struct ConnectOption
{
    QString key;
    QString value;
};

// Reads PostgreSQL connect options written "key=value;key=value". A value is
// bare or in single quotes as libpq writes it ('/etc/pos counter/root.crt',
// with \' and \\ inside); blanks around entries and empty entries are
// dropped. Refuses (Korean *error) an entry without a keyword, an unclosed
// quote, a ';' inside a value (the driver turns every ';' into a blank before
// libpq reads the text) and a password, which belongs in password_file.
bool parseConnectOptions(const QString& text, QList<ConnectOption>* out, QString* error);

// Writes options back as "key=value;key=value" for QSqlDatabase::setConnectOptions,
// quoting a value that is empty or holds blanks, quotes or backslashes.
QString joinConnectOptions(const QList<ConnectOption>& options);

// How long a connection attempt waits for one server, in seconds, unless
// the options name their own connect_timeout. libpq applies it to each host
// of a multi-host URL in turn.
inline constexpr int kConnectTimeoutSeconds = 3;

// The connect options QPSQL gets for `configured`: read and written back as
// above, with connect_timeout=3 and target_session_attrs=read-write (a server
// that takes writes; a standby is passed over) in front unless head office
// sets its own.
bool postgresConnectOptions(const QString& configured, QString* out, QString* error);

// What QPSQL is handed to connect to `config`'s servers.
struct PostgresConnect
{
    QString host;    // the host name; several joined by ',', which libpq splits
    int port = 0;    // the one server's port (0: the default); 0 when several
    QString options; // postgresConnectOptions, plus the port list of several servers
};
bool postgresConnectParameters(const DbConfig& config, PostgresConnect* out, QString* error);

// Fills config.password from, in order: passwordFile (first line), the
// environment variable POS_DB_PASSWORD, the file named by
// POS_DB_PASSWORD_FILE. Leaves it empty when none is set.
bool resolvePassword(DbConfig* config, const QString& passwordFile, QString* error);

} // namespace pos::db
