#include "db/TableInserter.h"

#include "db/Session.h"

namespace pos::db {

void SqlValue::bindTo(Statement& st, const QString& name) const
{
    if (const auto* t = std::get_if<QString>(&m_value))
        st.bindText(name, *t);
    else if (const auto* i = std::get_if<qint64>(&m_value))
        st.bindInt(name, *i);
    else
        st.bindDecimal(name, std::get<Fixed4>(m_value));
}

TableInserter::TableInserter(Session& session, const QString& table, const QStringList& columns,
                             const QStringList& nowColumns)
    : m_statement(session)
{
    QStringList cols = columns;
    QStringList values;
    for (int i = 0; i < columns.size(); ++i) {
        m_params << QStringLiteral("v%1").arg(i);
        values << QLatin1Char(':') + m_params.last();
    }
    for (const QString& c : nowColumns) {
        cols << c;
        values << session.dialect().nowExpr();
    }
    m_statement.setSql(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                           .arg(table, cols.join(QStringLiteral(", ")), values.join(QStringLiteral(", "))));
}

bool TableInserter::insert(std::initializer_list<SqlValue> values)
{
    return insert(QList<SqlValue>(values));
}

bool TableInserter::insert(const QList<SqlValue>& values)
{
    for (int i = 0; i < m_params.size() && i < values.size(); ++i)
        values[i].bindTo(m_statement, m_params[i]);
    for (qsizetype i = values.size(); i < m_params.size(); ++i)
        m_statement.bindNull(m_params[i]);
    if (!m_statement.exec())
        return false;
    ++m_count;
    return true;
}

} // namespace pos::db
