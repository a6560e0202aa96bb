#pragma once

#include "db/Dialect.h"
#include "db/Fixed4.h"
#include "db/Statement.h"

#include <QString>
#include <QStringList>

#include <initializer_list>
#include <map>
#include <memory>
#include <variant>

namespace pos::db {

class Session;

// One value of a row to insert: text, whole number or decimal.
class SqlValue
{
public:
    SqlValue(const QString& text) : m_value(text) {}
    SqlValue(const char* text) : m_value(QString::fromUtf8(text)) {}
    SqlValue(int value) : m_value(static_cast<qint64>(value)) {}
    SqlValue(qint64 value) : m_value(value) {}
    SqlValue(Fixed4 value) : m_value(value) {}
    // Binds by position of occurrence; see Statement::bindTextAt.
    void bindTo(Statement& st, int position) const;

private:
    std::variant<QString, qint64, Fixed4> m_value;
};

// Inserts rows into one table through one prepared statement, one row per
// round trip. Columns listed in `nowColumns` take the database's current time.
// The text is built at the first insert, with the dialect of the session as
// it is then.
class TableInserter
{
public:
    TableInserter(Session& session, const QString& table, const QStringList& columns,
                  const QStringList& nowColumns = {});
    bool insert(std::initializer_list<SqlValue> values);
    bool insert(const QList<SqlValue>& values);
    const QString& lastError() const { return m_statement.lastError(); }
    qint64 count() const { return m_count; }

private:
    Session& m_session;
    QString m_table;
    QStringList m_columns;
    QStringList m_nowColumns;
    Statement m_statement;
    qint64 m_count = 0;
};

// Inserts many rows into one table with as few round trips as the database
// allows: add() collects the rows, flush() sends them as multi-row
// "INSERT ... VALUES (...), (...)" statements, each as large as the driver's
// parameter limit permits (Oracle, which has no multi-row VALUES, gets one
// statement per row). Runs inside the caller's transaction. The text is built
// when flush() runs, with the session's dialect as it is then.
class MultiRowInserter
{
public:
    MultiRowInserter(Session& session, const QString& table, const QStringList& columns,
                     const QStringList& nowColumns = {});

    // Queues one row; values beyond the column count are ignored, missing ones are NULL.
    void add(QList<SqlValue> row);
    qsizetype pending() const { return m_rows.size(); }
    // Sends every queued row and empties the queue, also on failure. False on
    // the first statement the database refuses (see lastError); rows sent
    // before it belong to the caller's transaction, which the caller rolls back.
    bool flush();
    // Rows stored by flush() so far.
    qint64 count() const { return m_count; }
    const QString& lastError() const { return m_lastError; }
    // How many rows one statement carries on this session's database.
    int rowsPerStatement() const;

private:
    QString sqlFor(int rows) const;
    // The prepared statement for `rows` rows, kept across flushes so that a
    // screen saving often prepares it once; made anew when the session's
    // database kind changes.
    Statement& statementFor(int rows);

    Session& m_session;
    QString m_table;
    QStringList m_columns;
    QStringList m_nowColumns;
    QList<QList<SqlValue>> m_rows;
    std::map<int, std::unique_ptr<Statement>> m_statements;
    Dialect::Kind m_statementsKind = Dialect::Kind::Other;
    qint64 m_count = 0;
    QString m_lastError;
};

} // namespace pos::db
