#pragma once

#include "db/Fixed4.h"
#include "db/Statement.h"

#include <QString>
#include <QStringList>

#include <initializer_list>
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
    void bindTo(Statement& st, const QString& name) const;

private:
    std::variant<QString, qint64, Fixed4> m_value;
};

// Inserts rows into one table through one prepared statement. Columns listed
// in `nowColumns` take the database's current time.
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
    Statement m_statement;
    QStringList m_params;
    qint64 m_count = 0;
};

} // namespace pos::db
