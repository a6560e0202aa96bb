#pragma once

#include "db/Fixed4.h"

#include <QHash>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVector>

#include <optional>

namespace pos::db {

class Session;

// SQL text with :name parameters (names may be Korean), bound by name and
// sent to the driver positionally. A select reads all its rows on open; the
// cursor then sits on the first row. NULL reads as "" or 0; empty text binds
// as NULL, as the central database treats the empty string.
class Statement
{
public:
    explicit Statement(Session& session);
    Statement(Session& session, const QString& sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // Replaces the text; bound values are kept for names that remain.
    void setSql(const QString& sql);
    const QString& sql() const { return m_sql; }
    // The text as sent to the driver: every :name replaced by ?.
    const QString& positionalSql() const { return m_positionalSql; }
    // The parameter names in order of occurrence (a name used twice appears twice).
    const QStringList& parameterNames() const { return m_occurrences; }

    void bindText(const QString& name, const QString& value);
    void bindInt(const QString& name, qint64 value);
    void bindDecimal(const QString& name, Fixed4 value);
    void bindNull(const QString& name);
    void clearBindings()
    {
        m_values.clear();
        m_byPosition.clear();
    }

    // Binds the parameter at `position` in order of occurrence (from 0), as
    // the named binders would. For generated statements of thousands of
    // parameters (multi-row inserts), where looking each name up is the
    // larger part of the work. Once a value is bound by position, the
    // statement runs with positional values only, until clearBindings().
    void bindTextAt(int position, const QString& value);
    void bindIntAt(int position, qint64 value);
    void bindDecimalAt(int position, Fixed4 value);
    void bindNullAt(int position);

    // Runs a select and reads its rows. False on a database error (see lastError).
    bool open();
    // Runs a statement that returns no rows.
    bool exec();
    void close();

    bool isOpen() const { return m_open; }
    bool eof() const { return !m_open || m_row >= m_rows.size(); }
    // Steps to the next row; false once past the last.
    bool next();
    // Back to the first row; false when there is none.
    bool first();
    int rowCount() const { return m_open ? static_cast<int>(m_rows.size()) : 0; }
    int columnCount() const { return static_cast<int>(m_columns.size()); }
    QString columnName(int column) const { return m_columns.value(column); }
    int rowsAffected() const { return m_rowsAffected; }

    QString text(const QString& column) const;
    QString text(int column) const;
    qint64 integer(const QString& column) const;
    qint64 integer(int column) const;
    Fixed4 decimal(const QString& column) const;
    Fixed4 decimal(int column) const;
    Fixed4 money(const QString& column) const { return decimal(column); }
    Fixed4 money(int column) const { return decimal(column); }
    bool isNull(const QString& column) const;
    int columnIndex(const QString& column) const;

    const QString& lastError() const { return m_lastError; }

private:
    friend class Session;
    struct Value
    {
        enum class Type
        {
            Null,
            Text,
            Int,
            Decimal
        } type = Type::Null;
        QString text;
        qint64 integer = 0;
        Fixed4 decimal;
    };
    struct Cell
    {
        QString text;
        bool null = true;
    };

    // The value a binder stores: empty text is NULL.
    static Value TextValue(const QString& text);
    static Value IntValue(qint64 value);
    static Value DecimalValue(Fixed4 value);
    bool run(bool select);
    bool runOnce(bool select);
    void store(const QString& name, const Value& v);
    void storeAt(int position, Value&& v);
    const Value* findValue(const QString& name) const;
    bool prepare();
    QVariant toVariant(const Value& v) const;
    const Cell* cell(int column) const;
    void release(); // the session is closing: drop the prepared query, keep the rows read

    Session* m_session;
    QString m_sql;
    QString m_positionalSql;
    QStringList m_occurrences;
    QHash<QString, Value> m_values;
    QVector<Value> m_byPosition;
    std::optional<QSqlQuery> m_query;
    quint64 m_preparedGeneration = 0;
    QString m_preparedSql;
    bool m_open = false;
    qsizetype m_row = 0;
    QVector<QVector<Cell>> m_rows;
    QStringList m_columns;
    QHash<QString, int> m_columnIndex;
    QVector<bool> m_numeric;
    QString m_columnsFor;
    quint64 m_columnsGeneration = 0;
    int m_rowsAffected = 0;
    QString m_lastError;
    // The SQLSTATE of the last run's failure: whether the connection was lost,
    // and whether the statement certainly did not take effect.
    QString m_failedState;
};

// Splits SQL text into the positional form and the parameter names in order.
// Quoted literals ('1:할인'), quoted identifiers, comments and "::" casts are
// left alone.
void ParsePlaceholders(const QString& sql, QString* positional, QStringList* names);

} // namespace pos::db
