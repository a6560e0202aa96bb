/*
 * Chooses SQL text by the database kind a Dialect holds, which forDriver derives from a Qt driver
 * name. The two select builders wrap a date expression in a statement and end it with fromNoTable.
 * Nothing here runs a query, and a kind of Other gets Oracle's expressions without FROM DUAL.
 */
#include "db/Dialect.h"

namespace pos::db {

Dialect Dialect::forDriver(const QString& driver)
{
    if (driver == QLatin1String("QSQLITE"))
        return Dialect(Kind::SQLite);
    if (driver == QLatin1String("QPSQL"))
        return Dialect(Kind::PostgreSQL);
    if (driver == QLatin1String("QOCI"))
        return Dialect(Kind::Oracle);
    // ODBC in this program means an Oracle head office reached through ODBC.
    if (driver == QLatin1String("QODBC"))
        return Dialect(Kind::Oracle);
    return Dialect(Kind::Other);
}

QString Dialect::fromNoTable() const
{
    return m_kind == Kind::Oracle ? QStringLiteral(" FROM DUAL") : QString();
}

QString Dialect::serverDateExpr() const
{
    switch (m_kind) {
    case Kind::SQLite:
        return QStringLiteral("strftime('%Y%m%d', 'now', 'localtime')");
    case Kind::PostgreSQL:
        return QStringLiteral("TO_CHAR(LOCALTIMESTAMP, 'YYYYMMDD')");
    case Kind::Oracle:
    case Kind::Other:
        break;
    }
    return QStringLiteral("TO_CHAR(SYSDATE, 'YYYYMMDD')");
}

QString Dialect::serverDateSelect(const QString& alias) const
{
    // The three-argument arg() fills its markers in one pass, so the percent signs of SQLite's
    // '%Y%m%d' inside the inserted expression are not scanned again.
    return QStringLiteral("SELECT %1 AS %2%3").arg(serverDateExpr(), alias, fromNoTable());
}

QString Dialect::serverDateMinusDaysSelect(const QString& param, const QString& alias) const
{
    QString expr;
    switch (m_kind) {
    case Kind::SQLite:
        // The bound number becomes a date modifier: 7 gives '-7 days'. Only %1 is replaced, since
        // %Y, %m and %d carry no digit.
        expr =
            QStringLiteral("strftime('%Y%m%d', 'now', 'localtime', '-' || CAST(:%1 AS INTEGER) || ' days')")
                .arg(param);
        break;
    case Kind::PostgreSQL:
        // The cast types the parameter, so PostgreSQL subtracts whole days from a date.
        expr = QStringLiteral("TO_CHAR(CURRENT_DATE - CAST(:%1 AS INTEGER), 'YYYYMMDD')").arg(param);
        break;
    case Kind::Oracle:
    case Kind::Other:
        expr = QStringLiteral("TO_CHAR(SYSDATE - :%1, 'YYYYMMDD')").arg(param);
        break;
    }
    return QStringLiteral("SELECT %1 AS %2%3").arg(expr, alias, fromNoTable());
}

QString Dialect::nowExpr() const
{
    switch (m_kind) {
    case Kind::SQLite:
        return QStringLiteral("datetime('now', 'localtime')");
    case Kind::PostgreSQL:
        return QStringLiteral("LOCALTIMESTAMP");
    case Kind::Oracle:
    case Kind::Other:
        break;
    }
    return QStringLiteral("SYSDATE");
}

} // namespace pos::db
