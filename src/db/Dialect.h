#pragma once

#include <QString>

namespace pos::db {

// The few pieces of SQL that differ between the databases the client speaks.
// Everything else is written in the subset SQLite, PostgreSQL and Oracle share.
class Dialect
{
public:
    enum class Kind
    {
        SQLite,
        PostgreSQL,
        Oracle,
        Other
    };

    explicit Dialect(Kind kind = Kind::SQLite) : m_kind(kind) {}
    static Dialect forDriver(const QString& driver);

    Kind kind() const { return m_kind; }

    // A select of the server's current date as yyyymmdd, output name `alias`.
    QString serverDateSelect(const QString& alias) const;
    // A select of the server's current date minus the days bound to the
    // parameter `param` (a whole number), as yyyymmdd, output name `alias`.
    QString serverDateMinusDaysSelect(const QString& param, const QString& alias) const;
    // An expression for the server's current date as yyyymmdd.
    QString serverDateExpr() const;
    // An expression for the current date and time, for `입력일` columns.
    QString nowExpr() const;
    // The text to put after a select that reads no table (" FROM DUAL" on Oracle).
    QString fromNoTable() const;

private:
    Kind m_kind;
};

} // namespace pos::db
