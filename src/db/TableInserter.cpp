/*
 * Builds INSERT statements with placeholders and binds row values to them by position.
 * TableInserter sends a row at once through a single statement; MultiRowInserter queues rows until
 * flush() cuts them into chunks and sends each as one statement. Both rely on the placeholders
 * standing in the text in exactly the order in which the values are bound. Neither begins or
 * commits a transaction.
 */
#include "db/TableInserter.h"

#include "db/Session.h"

#include <algorithm>
#include <utility>

namespace pos::db {

void SqlValue::bindTo(Statement& st, int position) const
{
    // The variant holds one of three types, so once text and whole number are ruled out
    // std::get<Fixed4> cannot throw.
    if (const auto* t = std::get_if<QString>(&m_value))
        st.bindTextAt(position, *t);
    else if (const auto* i = std::get_if<qint64>(&m_value))
        st.bindIntAt(position, *i);
    else
        st.bindDecimalAt(position, std::get<Fixed4>(m_value));
}

TableInserter::TableInserter(Session& session, const QString& table, const QStringList& columns,
                             const QStringList& nowColumns)
    : m_session(session), m_table(table), m_columns(columns), m_nowColumns(nowColumns), m_statement(session)
{}

bool TableInserter::insert(std::initializer_list<SqlValue> values)
{
    return insert(QList<SqlValue>(values));
}

bool TableInserter::insert(const QList<SqlValue>& values)
{
    // An empty text means that no insert has run yet; later calls skip this block and only bind
    // new values.
    if (m_statement.sql().isEmpty()) {
        QStringList cols = m_columns;
        QStringList placeholders;
        for (qsizetype i = 0; i < m_columns.size(); ++i)
            placeholders << QStringLiteral(":v%1").arg(i);
        // The time expression goes into the text itself and not through a parameter. Placed after
        // the value columns, it leaves their positions unchanged: columns A and B with time column
        // T give "(A, B, T) VALUES (:v0, :v1, <time expression>)".
        for (const QString& c : m_nowColumns) {
            cols << c;
            placeholders << m_session.dialect().nowExpr();
        }
        m_statement.setSql(
            QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                .arg(m_table, cols.join(QStringLiteral(", ")), placeholders.join(QStringLiteral(", "))));
    }
    // The text names its parameters in column order, so they are bound by position.
    const int columns = static_cast<int>(m_columns.size());
    // Every position is bound on each call, so a short row gets NULL and not the value of the row
    // before it. Surplus values are ignored.
    for (int i = 0; i < columns; ++i) {
        if (i < values.size())
            values[i].bindTo(m_statement, i);
        else
            m_statement.bindNullAt(i);
    }
    if (!m_statement.exec())
        return false;
    ++m_count;
    return true;
}

MultiRowInserter::MultiRowInserter(Session& session, const QString& table, const QStringList& columns,
                                   const QStringList& nowColumns)
    : m_session(session), m_table(table), m_columns(columns), m_nowColumns(nowColumns)
{}

void MultiRowInserter::add(QList<SqlValue> row)
{
    m_rows.append(std::move(row));
}

int MultiRowInserter::rowsPerStatement() const
{
    // Bound parameters one statement may carry: SQLite's default limit is
    // 32,766, PostgreSQL's protocol allows 65,535.
    int limit = 1;
    // The limit divided by the column count, rounded down, is then held between 1 and 500. On
    // SQLite 7 columns would allow 4,680 rows and are cut to 500, while 100 columns give 327.
    switch (m_session.dialect().kind()) {
    case Dialect::Kind::SQLite:
        limit = 32766;
        break;
    case Dialect::Kind::PostgreSQL:
        limit = 65535;
        break;
    case Dialect::Kind::Oracle:
    case Dialect::Kind::Other:
        return 1;
    }
    // A few hundred rows a statement already make the round trips negligible;
    // larger statements only cost the server more to plan.
    return std::clamp(limit / static_cast<int>(std::max<qsizetype>(1, m_columns.size())), 1, 500);
}

QString MultiRowInserter::sqlFor(int rows) const
{
    QString columns = m_columns.join(QStringLiteral(", "));
    for (const QString& c : m_nowColumns)
        columns += QStringLiteral(", ") + c;
    // The time expressions are the same for each row, so their tail is built once and closes every
    // group.
    QString nowTail;
    for (qsizetype i = 0; i < m_nowColumns.size(); ++i)
        nowTail += QStringLiteral(", ") + m_session.dialect().nowExpr();
    QString sql = QStringLiteral("INSERT INTO %1 (%2) VALUES ").arg(m_table, columns);
    for (int r = 0; r < rows; ++r) {
        sql += r == 0 ? QStringLiteral("(") : QStringLiteral(", (");
        for (qsizetype c = 0; c < m_columns.size(); ++c) {
            if (c > 0)
                sql += QStringLiteral(", ");
            // The names carry row and column: two rows of two columns read "(:r0c0, :r0c1),
            // (:r1c0, :r1c1)".
            sql += QStringLiteral(":r%1c%2").arg(r).arg(c);
        }
        sql += nowTail + QLatin1Char(')');
    }
    return sql;
}

Statement& MultiRowInserter::statementFor(int rows)
{
    const Dialect::Kind kind = m_session.dialect().kind();
    // A handful of sizes at most: a screen's usual chunk and its remainders.
    if (kind != m_statementsKind || (m_statements.size() >= 8 && !m_statements.count(rows))) {
        // This destroys all the cached statements, so a reference returned by an earlier call must
        // not be used after the next one. flush() fetches its statement anew for each chunk.
        m_statements.clear();
        m_statementsKind = kind;
    }
    std::unique_ptr<Statement>& st = m_statements[rows];
    if (!st)
        st = std::make_unique<Statement>(m_session, sqlFor(rows));
    return *st;
}

bool MultiRowInserter::flush()
{
    // The queue is emptied before anything is sent, so rows of a failed flush are not sent again
    // with the next one.
    const QList<QList<SqlValue>> rows = std::exchange(m_rows, {});
    const int perStatement = rowsPerStatement();
    // 1,200 rows at 500 a statement go out as 500, 500 and 200, which needs two statement texts.
    for (qsizetype start = 0; start < rows.size(); start += perStatement) {
        const int n = static_cast<int>(std::min<qsizetype>(perStatement, rows.size() - start));
        Statement& st = statementFor(n);
        // The text names its parameters row by row, column by column, so
        // they are bound by that position rather than looked up by name.
        const int columns = static_cast<int>(m_columns.size());
        // Positions count from zero across the whole statement: with 7 columns, column 2 of row 1
        // is position 1 * 7 + 2 = 9.
        for (int r = 0; r < n; ++r) {
            const QList<SqlValue>& row = rows[start + r];
            for (int c = 0; c < columns; ++c) {
                if (c < row.size())
                    row[c].bindTo(st, r * columns + c);
                else
                    st.bindNullAt(r * columns + c);
            }
        }
        if (!st.exec()) {
            m_lastError = st.lastError();
            return false;
        }
        // Counted per accepted chunk, so after a failure the count still includes the chunks sent
        // before it.
        m_count += n;
    }
    return true;
}

} // namespace pos::db
