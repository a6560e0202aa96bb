#pragma once

#include <QString>
#include <QStringList>

namespace pos::db {

class Session;

// A column that databases made before it existed lack; pos-admin upgrade adds it.
struct UpgradeColumn
{
    const char* table;
    const char* column;
    const char* type;
};
const QList<UpgradeColumn>& UpgradeColumns();

// PostgreSQL: the functions and views a store's login reads other stores'
// rows through (replacing the portable customer view), made in the session's
// current schema. Nothing on other databases. Every statement can run again.
bool ApplyServerFunctions(Session& session, QString* error);

// PostgreSQL: drops the views ApplyServerFunctions makes and whatever depends
// on them (policies), before the schema's tables are made anew. Nothing on
// other databases.
bool DropServerViews(Session& session, QString* error);

// Brings an existing database up to date, in one transaction: missing tables,
// views, indexes and columns, the widened resident-number column and the
// PostgreSQL functions. Safe to run again; *changes names what it added.
bool UpgradeDatabase(Session& session, QStringList* changes, QString* error);

// The columns of UpgradeColumns() the database lacks, as "table.column".
bool MissingColumns(Session& session, QStringList* missing, QString* error);

// PostgreSQL: makes the roles pos_owner, pos_store and pos_office, hands every
// object of the schema to pos_owner, grants each role what it needs and
// enables and forces row-level security on the tables that hold store rows.
// Runs UpgradeDatabase first. Needs the database owner or a superuser.
bool SecureDatabase(Session& session, QString* error);

// A whole-number setting of head office's 본사설정 (`kind` is its 구분), or
// `fallback` when the row is missing or holds no whole number. The server's
// own functions read the same rows (pos_sales_closing_date).
bool OfficeSetting(Session& session, const QString& kind, int fallback, int* value, QString* error);
// Head office's defaults: how long a store's statement may run, how long a
// store's session may hold up another before pos-admin guard ends it, and how
// many days after the closing date a counter's journal may still post a slip.
inline constexpr int kDefaultStatementSeconds = 30;
inline constexpr int kDefaultBlockingSeconds = 5;
inline constexpr int kDefaultSalesGraceDays = 3;

// The login role of a store: store_ and the code in lower case.
QString StoreLoginName(const QString& storeCode);
// PostgreSQL: creates the store's login (member of pos_store, no superuser,
// no BYPASSRLS, owns nothing, at most `connections` sessions at once, -1 for
// no limit) with the password, or sets the password and limit of an existing
// one, and maps the login to the store in the session's schema. The password
// travels as a SCRAM-SHA-256 verifier, never in clear. The login's statements
// time out after head office's limit (본사설정 '문장제한초', 30 s by default)
// and run without JIT. Refuses a code that is not a store of 공통거래처마스터.
inline constexpr int kDefaultStoreConnections = 8;
bool CreateStoreLogin(Session& session, const QString& storeCode, const QString& password, bool* created,
                      QString* error, int connections = kDefaultStoreConnections);
// PostgreSQL: records in the session's schema that the store's login stands
// for the store (head office's mapping, 매장계정); the server's policies read
// it. Nothing on other databases.
bool MapStoreLogin(Session& session, const QString& storeCode, QString* error);

// Whether the login may work for `store`: head office's logins (and every
// login on SQLite) for any store, a store's login for its own only.
bool LoginServesStore(Session& session, const QString& store);
inline const QString kOtherStoreRefused = QStringLiteral("이 계정으로는 해당 매장에 접속할 수 없습니다.");

// Holds a lock on one store's `scope` ("messages", "peer-sales") until the
// transaction ends, so that a second counter's save of the same store waits
// here and then reads what the first committed. PostgreSQL takes an advisory
// lock through the server's pos_lock_store, which refuses a store's login
// another store's key; other databases write the store's partner row to the
// value it has.
bool LockStore(Session& session, const QString& scope, const QString& store, QString* error);

// The SCRAM-SHA-256 verifier PostgreSQL stores for a password (with a random salt).
QString ScramVerifier(const QString& password);

// The schema the session makes its objects in, checked to be a plain name
// (it is written into function definitions and grants). PostgreSQL only.
bool ServerSchema(Session& session, QString* schema, QString* error);
// One of the server's own scripts with its schema placeholders (@SCHEMA@,
// @SCHEMA_NAME@) filled in.
QString ServerScript(const char* text, const QString& schema);
// Whether a table, view or index of that name is in the session's schema.
bool RelationExists(Session& session, const QString& name, bool* exists, QString* error);
// Runs statements without parameters one after the other; false with the
// database's text at the first it refuses.
bool ExecStatements(Session& session, const QStringList& statements, QString* error);

} // namespace pos::db
