#pragma once

#include <QString>
#include <QStringList>

namespace pos::db {

class Session;

extern const char* const kSchemaSql;

// Splits SQL text into statements: a statement ends with a line that ends in
// a semicolon outside a $$ body, a trigger whose body is a line "BEGIN" with
// the line "END;"; comment lines are dropped.
QStringList SplitSqlStatements(const QString& text);
// The statements of schema.sql, one per entry.
QStringList SchemaStatements();
// The tables schema.sql creates, in creation order.
QStringList SchemaTables();
// True when the database already holds the tables of the schema.
bool SchemaExists(Session& session);
// Creates every table and index in one transaction. With `replace`, existing
// tables of the schema are dropped first. Returns false with the database's
// text in *error; nothing is left half-created where the database can roll
// back its structure (SQLite, PostgreSQL).
bool ApplySchema(Session& session, bool replace, QString* error);
// The same statements inside the caller's transaction.
bool ApplySchemaStatements(Session& session, bool replace, QString* error);

} // namespace pos::db
