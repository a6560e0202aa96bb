#pragma once

#include "db/DbConfig.h"
#include "db/Dialect.h"

#include <QSqlDatabase>
#include <QString>

#include <functional>
#include <vector>

namespace pos::db {

class Statement;

// The program's one connection to the database. Statements run through it;
// nothing is committed unless the program commits.
class Session
{
public:
    // A session for the configured database: its dialect is known from the
    // configuration at once, before anything connects, so statement text built
    // early speaks the right SQL.
    explicit Session(const DbConfig& config = {});
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // Connects to the configured database.
    bool connect();
    bool connect(const DbConfig& config);
    // Closes the connection; statements fail until connect or reconnect.
    void disconnect();
    // Disconnects and connects again with the same settings.
    bool reconnect();
    bool isConnected() const;
    // Whether a connection the program opened (and did not close) has been
    // lost: the server restarted, the backend was terminated, head office
    // failed over. Read from the driver's own state, no round trip. Outside a
    // transaction the next statement (or begin) connects again and runs once
    // more; inside one the caller recovers (RecoverFromWriteError).
    bool connectionLost() const { return m_keepOpen && !isConnected(); }
    // Whether a failure with this SQLSTATE and driver state means the
    // connection is gone: the driver lost it, or the server said it ends the
    // session (57P01-57P03: terminated, shutting down, restarting; 08xxx:
    // connection failures), which libpq reports before it sees the close.
    bool lostBy(const QString& sqlState) const;
    // A statement of this session failed with `sqlState`: when the server
    // said it ends the session, the connection is closed on this side too
    // (isConnected() is then false); a transaction stays open until the
    // caller rolls it back.
    void noteFailure(const QString& sqlState);

    bool begin();
    bool commit();
    bool rollback();
    // Runs `work` in one transaction: committed when it returns true, rolled
    // back when it returns false (with its text in *error). A failed begin or
    // commit puts the database's text in *error.
    bool runInTransaction(const std::function<bool(QString*)>& work, QString* error);
    bool inTransaction() const { return m_inTransaction; }

    const Dialect& dialect() const { return m_dialect; }
    const DbConfig& config() const { return m_config; }
    // The database client's own text of the last failure.
    const QString& lastError() const { return m_lastError; }

    QSqlDatabase database() const { return QSqlDatabase::database(m_name, false); }
    // Increases each time the connection is opened, so statements know to prepare again.
    quint64 generation() const { return m_generation; }

    // The store the database login stands for on a secured PostgreSQL server
    // (store_a1001 is A1001); empty for head office's logins, the database
    // owner and SQLite. Asked of the server once per connection. *known is
    // false when the server could not say (a database that pos-admin upgrade
    // has not brought up to date, or a failed read).
    QString loginStore(bool* known = nullptr);
    // True when the login stands for a store: head office's writes are refused.
    bool isStoreLogin() { return !loginStore().isEmpty(); }
    // The server's date (yyyymmdd): false with the database's text in *error.
    bool serverToday(QString* today, QString* error);

private:
    friend class Statement;
    void attach(Statement* st);
    void detach(Statement* st);
    void releaseStatements();
    bool open();
    void close();
    // After a lost connection, outside a transaction: connects again once.
    // True when the connection is back (prepared statements prepare anew,
    // see generation()).
    bool reconnectAfterLoss();
    bool beginOnce(QString* sqlState);

    QString m_name;
    DbConfig m_config;
    Dialect m_dialect;
    QString m_lastError;
    bool m_inTransaction = false;
    bool m_keepOpen = false; // opened by the program and not closed by it
    quint64 m_generation = 0;
    quint64 m_loginGeneration = 0; // the connection m_loginStore was read on
    QString m_loginStore;
    bool m_loginKnown = false;
    std::vector<Statement*> m_statements;
};

// Whether the driver's text of a refused connection names a TLS failure (the
// server's certificate not trusted or not for this host, a missing root
// certificate, TLS required of a server without it) rather than, say, a wrong
// password or an unreachable server.
bool IsTlsFailure(const QString& driverText);

// Whether every server that answered was passed over for refusing writes
// (a standby, or a server set to read-only).
bool IsReadOnlyRefusal(const QString& driverText);

// The text a refused connection shows: for a TLS failure, or when only
// read-only servers answered, a Korean sentence naming it, then the driver's
// own text for head office; any other failure as the driver words it.
QString ConnectFailureText(const QString& driverText);

} // namespace pos::db
