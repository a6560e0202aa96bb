/*
 * Turns the embedded SQL script into single statements and runs them to build the database schema.
 * The splitter feeds both the table list and the executor, so the script's line layout matters to
 * all of them: the regular expressions expect each CREATE at the start of a statement. A rebuild
 * drops dependent objects before tables, then creates everything and finishes with the server
 * functions.
 */
#include "db/Schema.h"

#include "db/Books.h"
#include "db/Security.h"
#include "db/Session.h"
#include "db/Statement.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

namespace pos::db {

// A statement ends only where a line ends with a semicolon, outside a $$ body and a trigger body.
// Two statements on one line stay together, and text after the last such semicolon is not
// returned.
QStringList SplitSqlStatements(const QString& text)
{
    QStringList out;
    QString current;
    bool inBody = false;
    bool inTrigger = false; // a SQLite trigger's BEGIN ... END; body
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        const QString t = line.trimmed();
        if (!inBody && (t.isEmpty() || t.startsWith(QLatin1String("--"))))
            continue;
        current += line + QLatin1Char('\n');
        // An odd count flips the state: a line with one $$ opens or closes a body, while "$$
        // SELECT 1 $$" has two and changes nothing.
        if (line.count(QLatin1String("$$")) % 2 == 1)
            inBody = !inBody;
        // Inner statements end in semicolons too, so only a line that is exactly "END;" releases
        // the trigger as one statement.
        if (t == QLatin1String("BEGIN") && current.startsWith(QLatin1String("CREATE TRIGGER")))
            inTrigger = true;
        else if (inTrigger && t == QLatin1String("END;"))
            inTrigger = false;
        else if (inTrigger)
            continue;
        if (!inBody && t.endsWith(QLatin1Char(';'))) {
            current = current.trimmed();
            current.chop(1);
            out << current;
            current.clear();
        }
    }
    return out;
}

QStringList SchemaStatements()
{
    return SplitSqlStatements(QString::fromUtf8(kSchemaSql));
}

QStringList SchemaTables()
{
    static const QRegularExpression re(QStringLiteral("^CREATE TABLE (\\S+)"));
    QStringList tables;
    for (const QString& st : SchemaStatements()) {
        const auto m = re.match(st);
        if (m.hasMatch())
            tables << m.captured(1);
    }
    return tables;
}

bool SchemaExists(Session& session)
{
    const QStringList existing = session.database().tables();
    // PostgreSQL lists the tables of every schema on the search path; look
    // the first table up by a query instead, which honours the path.
    Statement st(session, QStringLiteral("SELECT COUNT(*) AS n FROM 환경설정 WHERE 1 = 0"));
    if (st.open())
        return true;
    return existing.contains(SchemaTables().value(0));
}

// Runs in the caller's transaction and stops at the first failure, so undoing earlier steps is up
// to the caller. `error` must not be null.
bool ApplySchemaStatements(Session& session, bool replace, QString* error)
{
    QSqlQuery q(session.database());
    if (replace) {
        // The server's own views first, with what depends on them (the
        // policies of tables about to be dropped).
        if (!DropServerViews(session, error))
            return false;
        // The books' views, functions and triggers depend on the tables.
        if (!DropBooksObjects(session, error))
            return false;
        static const QRegularExpression view(QStringLiteral("^CREATE VIEW (\\S+)"));
        for (const QString& st : SchemaStatements()) {
            const auto m = view.match(st);
            if (m.hasMatch() && !q.exec(QStringLiteral("DROP VIEW IF EXISTS %1").arg(m.captured(1)))) {
                *error = q.lastError().text();
                return false;
            }
        }
        // Reverse creation order drops a referencing table before the earlier table it refers to.
        const QStringList tables = SchemaTables();
        for (auto it = tables.crbegin(); it != tables.crend(); ++it) {
            if (!q.exec(QStringLiteral("DROP TABLE IF EXISTS %1").arg(*it))) {
                *error = q.lastError().text();
                return false;
            }
        }
    }
    for (const QString& st : SchemaStatements()) {
        if (!q.exec(st)) {
            *error = q.lastError().text();
            return false;
        }
    }
    return ApplyServerFunctions(session, error);
}

bool ApplySchema(Session& session, bool replace, QString* error)
{
    return session.runInTransaction([&](QString* e) { return ApplySchemaStatements(session, replace, e); },
                                    error);
}

} // namespace pos::db
