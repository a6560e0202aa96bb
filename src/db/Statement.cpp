#include "db/Statement.h"

#include "db/Session.h"

#include <QSqlError>
#include <QSqlField>
#include <QSqlRecord>
#include <QVarLengthArray>

#include <algorithm>

namespace pos::db {

namespace {

// isLetterOrNumber follows Unicode, which is what lets Korean names work as parameters.
bool isNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$') || c == QLatin1Char('#');
}

// Folds column names for lookup. Parameter names go through toCaseFolded instead, in store and
// findValue.
QString key(const QString& name)
{
    return name.toLower();
}

bool isNumericType(int typeId)
{
    switch (typeId) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return true;
    default:
        return false;
    }
}

// Numbers read as text look as the central database shows them: no trailing
// zeros, at most four decimals.
QString numberText(const QVariant& v)
{
    // Fixed notation avoids an exponent: 1234.5 becomes "1234.5000" first, and Fixed4 then drops
    // the trailing zeros. Text that Fixed4 cannot parse is returned as formatted.
    if (v.typeId() == QMetaType::Double) {
        QString s = QString::number(v.toDouble(), 'f', 4);
        Fixed4 f;
        if (Fixed4::parse(s, &f))
            return f.toPlainString();
        return s;
    }
    const QString s = v.toString();
    Fixed4 f;
    if (Fixed4::parse(s, &f))
        return f.toPlainString();
    return s;
}

// The server's own word that it ended the session (an administrator's
// terminate, a shutdown, a crash of another backend): sent before it closes,
// and a statement it interrupts is rolled back with its transaction. A write
// that failed so did not take effect; one that lost the connection without
// a word may have been committed before the reply was lost.
bool ServerEndedSessionFirst(const QString& sqlState)
{
    return sqlState == QLatin1String("57P01") || sqlState == QLatin1String("57P02") ||
           sqlState == QLatin1String("57P03");
}

} // namespace

// One pass from left to right, where each branch consumes a whole piece and copies it or replaces
// it. "a = :x OR b = :x" gives "a = ? OR b = ?" with the names x, x, so the n-th name belongs to
// the n-th '?'.
void ParsePlaceholders(const QString& sql, QString* positional, QStringList* names)
{
    positional->clear();
    names->clear();
    positional->reserve(sql.size());
    const qsizetype n = sql.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = sql[i];
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            const qsizetype start = i++;
            while (i < n) {
                if (sql[i] == c) {
                    // A doubled quote is an escaped quote and stays inside the literal: 'it''s :x'
                    // is one piece and yields no parameter. An unterminated literal runs to the
                    // end of the text.
                    if (i + 1 < n && sql[i + 1] == c) {
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                ++i;
            }
            positional->append(QStringView(sql).mid(start, i - start));
            continue;
        }
        if (c == QLatin1Char('-') && i + 1 < n && sql[i + 1] == QLatin1Char('-')) {
            const qsizetype start = i;
            while (i < n && sql[i] != QLatin1Char('\n'))
                ++i;
            positional->append(QStringView(sql).mid(start, i - start));
            continue;
        }
        if (c == QLatin1Char('/') && i + 1 < n && sql[i + 1] == QLatin1Char('*')) {
            const qsizetype start = i;
            const qsizetype end = sql.indexOf(QLatin1String("*/"), i + 2);
            // An unclosed block comment swallows the rest of the text.
            i = end < 0 ? n : end + 2;
            positional->append(QStringView(sql).mid(start, i - start));
            continue;
        }
        if (c == QLatin1Char(':')) {
            // Both colons are consumed together; otherwise the second one in "v::date" would start
            // a parameter called "date".
            if (i + 1 < n && sql[i + 1] == QLatin1Char(':')) {
                positional->append(QLatin1String("::"));
                i += 2;
                continue;
            }
            qsizetype j = i + 1;
            while (j < n && isNameChar(sql[j]))
                ++j;
            // A colon with no name character after it is not a parameter and is copied as it is.
            if (j > i + 1) {
                names->append(sql.mid(i + 1, j - i - 1));
                positional->append(QLatin1Char('?'));
                i = j;
                continue;
            }
        }
        positional->append(c);
        ++i;
    }
}

// The session keeps this object's address until the destructor detaches it, which is one reason a
// statement cannot be copied.
Statement::Statement(Session& session) : m_session(&session)
{
    session.attach(this);
}

Statement::Statement(Session& session, const QString& sql) : Statement(session)
{
    setSql(sql);
}

Statement::~Statement()
{
    if (m_session)
        m_session->detach(this);
}

// Rows are dropped even when the text is unchanged, but in that case the parsed names and the
// prepared query are kept. For new text the old query is left in place until the next run notices
// the difference.
void Statement::setSql(const QString& sql)
{
    close();
    if (sql == m_sql)
        return;
    m_sql = sql;
    ParsePlaceholders(sql, &m_positionalSql, &m_occurrences);
}

void Statement::store(const QString& name, const Value& v)
{
    // Names match without regard to case, as the database's own parameters
    // do: values are kept under the case-folded name, so that a statement of
    // thousands of parameters (a multi-row insert) binds each in constant time.
    m_values.insert(name.toCaseFolded(), v);
}

// Returns null for a name that was never bound, which run reports as an error; a name bound to
// NULL returns a value of type Null. The pointer is good only until the bindings change.
const Statement::Value* Statement::findValue(const QString& name) const
{
    const auto it = m_values.constFind(name.toCaseFolded());
    return it != m_values.cend() ? &*it : nullptr;
}

Statement::Value Statement::TextValue(const QString& text)
{
    Value v;
    if (!text.isEmpty()) {
        v.type = Value::Type::Text;
        v.text = text;
    }
    return v;
}

Statement::Value Statement::IntValue(qint64 value)
{
    Value v;
    v.type = Value::Type::Int;
    v.integer = value;
    return v;
}

Statement::Value Statement::DecimalValue(Fixed4 value)
{
    Value v;
    v.type = Value::Type::Decimal;
    v.decimal = value;
    return v;
}

void Statement::bindText(const QString& name, const QString& value)
{
    store(name, TextValue(value));
}

void Statement::bindInt(const QString& name, qint64 value)
{
    store(name, IntValue(value));
}

void Statement::bindDecimal(const QString& name, Fixed4 value)
{
    store(name, DecimalValue(value));
}

void Statement::bindNull(const QString& name)
{
    store(name, Value());
}

// The list grows at once to the full parameter count. With 5 parameters, binding position 2 gives
// 5 entries, the others NULL; binding position 7 gives 8 entries, which run refuses as 8 against
// 5. The position must not be negative.
void Statement::storeAt(int position, Value&& v)
{
    if (m_byPosition.size() <= position)
        m_byPosition.resize(std::max<qsizetype>(position + 1, m_occurrences.size()));
    m_byPosition[position] = std::move(v);
}

void Statement::bindTextAt(int position, const QString& value)
{
    storeAt(position, TextValue(value));
}

void Statement::bindIntAt(int position, qint64 value)
{
    storeAt(position, IntValue(value));
}

void Statement::bindDecimalAt(int position, Fixed4 value)
{
    storeAt(position, DecimalValue(value));
}

void Statement::bindNullAt(int position)
{
    storeAt(position, Value());
}

QVariant Statement::toVariant(const Value& v) const
{
    switch (v.type) {
    case Value::Type::Null:
        return QVariant(QMetaType::fromType<QString>());
    case Value::Type::Text:
        return v.text;
    case Value::Type::Int:
        return QVariant(static_cast<qlonglong>(v.integer));
    case Value::Type::Decimal:
        // SQLite has no exact decimal type, so a whole amount goes in as an integer (12.0 as 12)
        // and only a fraction as a double (12.5).
        if (m_session && m_session->dialect().kind() == Dialect::Kind::SQLite) {
            if (v.decimal.isWhole())
                return QVariant(static_cast<qlonglong>(v.decimal.truncated()));
            return QVariant(v.decimal.toDouble());
        }
        // Exact digits as text; the server converts them to its decimal type.
        return v.decimal.toPlainString();
    }
    return {};
}

void Statement::release()
{
    // The rows already read stay readable: a select the caller is stepping
    // through is not cut short when another statement connects again.
    m_query.reset();
    m_preparedSql.clear();
}

// Reuses the query only if it was prepared on this connection and from this same text. A failed
// prepare drops the query, so the next run tries again from the start.
bool Statement::prepare()
{
    if (m_query && m_preparedGeneration == m_session->generation() && m_preparedSql == m_positionalSql)
        return true;
    m_query.reset();
    m_query.emplace(m_session->database());
    m_query->setForwardOnly(true);
    m_query->setNumericalPrecisionPolicy(QSql::HighPrecision);
    if (!m_query->prepare(m_positionalSql)) {
        m_lastError = m_query->lastError().text();
        m_query.reset();
        return false;
    }
    m_preparedGeneration = m_session->generation();
    m_preparedSql = m_positionalSql;
    return true;
}

bool Statement::run(bool select)
{
    if (m_session && m_session->connectionLost() && !m_session->reconnectAfterLoss() &&
        !m_session->inTransaction()) {
        // Lost while idle and still out of reach.
        close();
        m_lastError = m_session->lastError();
        return false;
    }
    if (runOnce(select))
        return true;
    // The connection broke under this statement (a backend terminated, the
    // server restarted, head office failed over). Outside a transaction it is
    // opened again and the statement runs once more; inside one the caller
    // rolls back and recovers. Noticed from the driver's state, so a
    // statement that succeeds costs nothing more.
    if (!m_session || m_session->inTransaction() || !m_session->lostBy(m_failedState))
        return false;
    if (!select && !ServerEndedSessionFirst(m_failedState))
        return false;
    const QString failed = m_lastError;
    if (!m_session->reconnectAfterLoss()) {
        m_lastError = failed + QLatin1Char('\n') + m_session->lastError();
        return false;
    }
    return runOnce(select);
}

bool Statement::runOnce(bool select)
{
    close();
    m_lastError.clear();
    m_failedState.clear();
    if (!m_session || !m_session->isConnected()) {
        m_lastError = QStringLiteral("데이터베이스에 연결되어 있지 않습니다.");
        return false;
    }
    QVarLengthArray<const Value*, 32> values;
    if (!m_byPosition.isEmpty()) {
        // Positions left unbound below the last one bound read as NULL.
        if (m_byPosition.size() != m_occurrences.size()) {
            m_lastError = QStringLiteral("매개변수 개수가 맞지 않습니다: %1/%2")
                              .arg(m_byPosition.size())
                              .arg(m_occurrences.size());
            return false;
        }
        values.reserve(m_byPosition.size());
        for (const Value& v : std::as_const(m_byPosition))
            values.append(&v);
    } else {
        for (const QString& name : std::as_const(m_occurrences)) {
            values.append(findValue(name));
            if (!values.last()) {
                m_lastError = QStringLiteral("값이 지정되지 않은 매개변수: %1").arg(name);
                return false;
            }
        }
    }
    bool ran = false;
    if (m_occurrences.isEmpty()) {
        // Without parameters the text runs as it is: PostgreSQL cannot
        // prepare some statements (CREATE, DO, ...), and nothing is bound.
        if (!m_query || m_preparedGeneration != m_session->generation()) {
            m_query.reset();
            m_query.emplace(m_session->database());
            m_query->setForwardOnly(true);
            m_query->setNumericalPrecisionPolicy(QSql::HighPrecision);
            m_preparedGeneration = m_session->generation();
        }
        m_preparedSql.clear();
        ran = m_query->exec(m_positionalSql);
    } else {
        if (!prepare())
            return false;
        for (int i = 0; i < m_occurrences.size(); ++i)
            m_query->bindValue(i, toVariant(*values[i]));
        ran = m_query->exec();
    }
    if (!ran) {
        // The prepared statement stays valid; a lost connection is noticed by
        // the session, whose next connection prepares everything anew.
        const QSqlError e = m_query->lastError();
        m_lastError = e.text();
        m_failedState = e.nativeErrorCode();
        m_query->finish();
        return false;
    }
    m_rowsAffected = m_query->numRowsAffected();
    if (select) {
        // The columns of a prepared select stay the same from one run to the next.
        if (m_columnsFor != m_positionalSql || m_columnsGeneration != m_preparedGeneration ||
            m_columns.isEmpty()) {
            const QSqlRecord rec = m_query->record();
            m_columns.clear();
            m_columnIndex.clear();
            m_numeric.resize(rec.count());
            for (int c = 0; c < rec.count(); ++c) {
                m_columns << rec.fieldName(c);
                if (!m_columnIndex.contains(rec.fieldName(c)))
                    m_columnIndex.insert(rec.fieldName(c), c);
                if (!m_columnIndex.contains(key(rec.fieldName(c))))
                    m_columnIndex.insert(key(rec.fieldName(c)), c);
                m_numeric[c] = isNumericType(rec.field(c).metaType().id());
            }
            m_columnsFor = m_positionalSql;
            m_columnsGeneration = m_preparedGeneration;
        }
        const int columns = static_cast<int>(m_columns.size());
        const QVector<bool>& numeric = m_numeric;
        while (m_query->next()) {
            QVector<Cell> row(columns);
            for (int c = 0; c < columns; ++c) {
                const QVariant v = m_query->value(c);
                if (v.isNull())
                    continue;
                row[c].null = false;
                row[c].text = (numeric[c] || isNumericType(v.typeId())) ? numberText(v) : v.toString();
            }
            m_rows.append(std::move(row));
        }
        if (m_query->lastError().isValid()) {
            m_lastError = m_query->lastError().text();
            m_rows.clear();
            m_query->finish();
            return false;
        }
        m_open = true;
        m_row = 0;
    }
    m_query->finish();
    return true;
}

bool Statement::open()
{
    return run(true);
}

bool Statement::exec()
{
    return run(false);
}

// Drops only the rows and the cursor. Bindings, column names and the prepared query survive, so
// the statement can be run again.
void Statement::close()
{
    m_open = false;
    m_rows.clear();
    m_row = 0;
}

bool Statement::next()
{
    if (!m_open)
        return false;
    // The position stops at the row count, so further calls stay past the end. With 3 rows the
    // calls return true, true, false. As open already sits on the first row, a loop must read
    // before it calls next().
    if (m_row < m_rows.size())
        ++m_row;
    return m_row < m_rows.size();
}

bool Statement::first()
{
    m_row = 0;
    return m_open && !m_rows.isEmpty();
}

// Tries the exact spelling first, then the lower-case form. An unknown name gives -1, which cell
// turns into "no cell", so the readers return empty text or zero for it.
int Statement::columnIndex(const QString& column) const
{
    const auto it = m_columnIndex.constFind(column);
    if (it != m_columnIndex.cend())
        return *it;
    return m_columnIndex.value(key(column), -1);
}

const Statement::Cell* Statement::cell(int column) const
{
    // eof() must come first: it ensures that m_row is a valid index before the row's size is read.
    if (eof() || column < 0 || column >= m_rows[m_row].size())
        return nullptr;
    return &m_rows[m_row][column];
}

QString Statement::text(int column) const
{
    const Cell* c = cell(column);
    return c ? c->text : QString();
}

QString Statement::text(const QString& column) const
{
    return text(columnIndex(column));
}

// A missing cell, a NULL and text that is not a number all read as zero, so use isNull where the
// difference matters.
Fixed4 Statement::decimal(int column) const
{
    const Cell* c = cell(column);
    if (!c || c->null)
        return {};
    Fixed4 f;
    return Fixed4::parse(c->text, &f) ? f : Fixed4();
}

Fixed4 Statement::decimal(const QString& column) const
{
    return decimal(columnIndex(column));
}

// Goes through the decimal reader, so a fraction is rounded rather than rejected, and NULL gives
// 0.
qint64 Statement::integer(int column) const
{
    return decimal(column).rounded();
}

qint64 Statement::integer(const QString& column) const
{
    return integer(columnIndex(column));
}

// Also true for an unknown column and when the cursor is not on a row.
bool Statement::isNull(const QString& column) const
{
    const Cell* c = cell(columnIndex(column));
    return !c || c->null;
}

} // namespace pos::db
