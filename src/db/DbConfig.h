#pragma once

#include <QList>
#include <QString>

namespace pos::db {

// Where the database is. The password never comes from the command line:
// it is read from a file or the environment and is never logged or shown.
struct DbConfig
{
    QString driver; // QSQLITE, QPSQL, QOCI or QODBC
    QString host;
    int port = 0;
    QString name; // file path for SQLite, database or service name otherwise
    QString user;
    QString password; // filled by resolvePassword, never printed
    QString options;  // extra driver connect options
    // SQLite: whether connecting may create a missing file. Only the commands
    // that make a database set it; everything else names an existing one.
    bool createIfMissing = false;

    bool isValid() const { return !driver.isEmpty() && !name.isEmpty(); }
    // The URL without any password, safe to show.
    QString displayUrl() const;
};

// Parses "sqlite:PATH", "postgresql://user@host:port/name",
// "oracle://user@host:port/service" and "odbc:DSN". A URL that carries a
// password is refused. On failure returns false and sets *error (Korean).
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

// The connect options QPSQL gets for `configured`: read and written back as
// above, with connect_timeout=10 in front unless head office sets its own.
bool postgresConnectOptions(const QString& configured, QString* out, QString* error);

// Fills config.password from, in order: passwordFile (first line), the
// environment variable POS_DB_PASSWORD, the file named by
// POS_DB_PASSWORD_FILE. Leaves it empty when none is set.
bool resolvePassword(DbConfig* config, const QString& passwordFile, QString* error);

} // namespace pos::db
