#include "db/Security.h"

#include "db/Books.h"
#include "db/Schema.h"
#include "db/Session.h"
#include "db/Statement.h"

#include <QCryptographicHash>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

namespace pos::db {

extern const char* const kPgFunctionsSql;
extern const char* const kPgSecureSql;
extern const char* const kPgPrivacySql;

namespace {

bool isPostgres(const Session& session)
{
    return session.dialect().kind() == Dialect::Kind::PostgreSQL;
}

// One value the session reads of the server, checked against `plain`: it is
// written into function definitions and grants.
bool plainServerValue(Session& session, const QString& sql, const QRegularExpression& plain,
                      const QString& refusal, QString* value, QString* error)
{
    QSqlQuery q(session.database());
    if (!q.exec(sql) || !q.next()) {
        *error = q.lastError().text();
        return false;
    }
    *value = q.value(0).toString();
    if (!plain.match(*value).hasMatch()) {
        *error = refusal.arg(*value);
        return false;
    }
    return true;
}

} // namespace

bool ExecStatements(Session& session, const QStringList& statements, QString* error)
{
    QSqlQuery q(session.database());
    for (const QString& st : statements) {
        if (!q.exec(st)) {
            *error = q.lastError().text();
            return false;
        }
    }
    return true;
}

bool ServerSchema(Session& session, QString* schema, QString* error)
{
    static const QRegularExpression plain(QStringLiteral("^[a-z_][a-z0-9_]*$"));
    return plainServerValue(session, QStringLiteral("SELECT current_schema()"), plain,
                            QStringLiteral("스키마 이름을 쓸 수 없습니다: %1"), schema, error);
}

QString ServerScript(const char* text, const QString& schema)
{
    QString sql = QString::fromUtf8(text);
    return sql.replace(QStringLiteral("@SCHEMA_NAME@"), schema).replace(QStringLiteral("@SCHEMA@"), schema);
}

bool RelationExists(Session& session, const QString& name, bool* exists, QString* error)
{
    Statement st(session, isPostgres(session)
                              ? QStringLiteral("SELECT COUNT(*) FROM pg_class c "
                                               "WHERE c.relname = :p_Name "
                                               "AND c.relnamespace = current_schema()::regnamespace")
                              : QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE name = :p_Name"));
    st.bindText(QStringLiteral("p_Name"), name);
    if (!st.open()) {
        *error = st.lastError();
        return false;
    }
    *exists = st.integer(0) > 0;
    return true;
}

namespace {

// The server's time zone as this session has it (the server's own unless the
// one who runs pos-admin set another): the server's "today" of the
// registration limit is taken in it.
bool serverTimeZone(Session& session, QString* zone, QString* error)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_/+\\-]{1,64}$"));
    return plainServerValue(session, QStringLiteral("SELECT current_setting('TimeZone')"), plain,
                            QStringLiteral("서버의 시간대 이름을 쓸 수 없습니다: %1"), zone, error);
}

QStringList pgStatements(const char* text, const QString& schema, const QString& timeZone = QString())
{
    return SplitSqlStatements(ServerScript(text, schema).replace(QStringLiteral("@TIMEZONE@"), timeZone));
}

// The upgrade columns the database lacks: one read of the catalogue per table.
bool missingUpgradeColumns(Session& session, QList<UpgradeColumn>* missing, QString* error)
{
    // A table that does not exist yields no rows, so all its listed columns count as missing.
    missing->clear();
    Statement st(session,
                 isPostgres(session)
                     ? QStringLiteral("SELECT column_name FROM information_schema.columns "
                                      "WHERE table_schema = current_schema() AND table_name = :p_Table")
                     : QStringLiteral("SELECT name FROM pragma_table_info(:p_Table)"));
    QString table;
    QStringList columns;
    for (const UpgradeColumn& u : UpgradeColumns()) {
        // The catalogue is read only when the table name changes, which is why entries of one
        // table must stand together in UpgradeColumns(). The present list has two such groups and
        // so costs two reads.
        if (table != QString::fromUtf8(u.table)) {
            table = QString::fromUtf8(u.table);
            st.bindText(QStringLiteral("p_Table"), table);
            if (!st.open()) {
                *error = st.lastError();
                return false;
            }
            columns.clear();
            for (bool more = st.first(); more; more = st.next())
                columns << st.text(0);
        }
        if (!columns.contains(QString::fromUtf8(u.column)))
            missing->append(u);
    }
    return true;
}

// Holds the lock that makes two runs of role statements wait for each other:
// roles belong to the whole server, not to one database.
bool roleExists(Session& session, const QString& role)
{
    Statement st(session, QStringLiteral("SELECT COUNT(*) FROM pg_roles WHERE rolname = :p_Role"));
    st.bindText(QStringLiteral("p_Role"), role);
    return st.open() && st.integer(0) > 0;
}

// Holds the lock that makes two runs of role statements wait for each other:
// roles belong to the whole server, not to one database.
bool lockRoles(Session& session, QString* error)
{
    Statement lock(session, QStringLiteral("SELECT pg_advisory_xact_lock(7345001)"));
    if (lock.open())
        return true;
    *error = lock.lastError();
    return false;
}

bool upgradeStatements(Session& session, QStringList* changes, QString* error)
{
    static const QRegularExpression created(QStringLiteral("^CREATE (TABLE|VIEW) (\\S+)"));
    static const QRegularExpression index(QStringLiteral("^CREATE (UNIQUE )?INDEX "));
    QSqlQuery q(session.database());
    auto exec = [&](const QString& st) {
        if (q.exec(st))
            return true;
        *error = q.lastError().text();
        return false;
    };
    // "Already there, skipped" notices are no news to the one who runs this.
    if (isPostgres(session) && !exec(QStringLiteral("SET LOCAL client_min_messages TO WARNING")))
        return false;
    // Missing tables first, then the columns old tables lack, then the
    // indexes and views, which may name those columns.
    QStringList later;
    for (QString st : SchemaStatements()) {
        const auto m = created.match(st);
        if (m.hasMatch()) {
            bool exists = false;
            if (!RelationExists(session, m.captured(2), &exists, error))
                return false;
            if (exists)
                continue;
            changes->append(m.captured(2));
            if (m.captured(1) == QLatin1String("VIEW")) {
                later << st;
                continue;
            }
            if (!exec(st))
                return false;
        } else if (index.match(st).hasMatch()) {
            later << st.replace(index, QStringLiteral("CREATE \\1INDEX IF NOT EXISTS "));
        } else if (!exec(st)) {
            return false;
        }
    }
    QList<UpgradeColumn> missing;
    if (!missingUpgradeColumns(session, &missing, error))
        return false;
    for (const UpgradeColumn& u : std::as_const(missing)) {
        const QString table = QString::fromUtf8(u.table);
        const QString column = QString::fromUtf8(u.column);
        // Names come from the list above, never from input.
        if (!exec(QStringLiteral("ALTER TABLE %1 ADD %2 %3").arg(table, column, QString::fromUtf8(u.type))))
            return false;
        changes->append(table + QLatin1Char('.') + column);
    }
    // The totals' unique keys need rows written twice by older writers merged first.
    if (!MergeDuplicateTotals(session, changes, error))
        return false;
    for (const QString& st : std::as_const(later))
        if (!exec(st))
            return false;
    if (isPostgres(session)) {
        // Encrypted resident numbers are longer than the 13 digits they hold.
        Statement width(session,
                        QStringLiteral("SELECT character_maximum_length FROM information_schema.columns "
                                       "WHERE table_schema = current_schema() "
                                       "AND table_name = '공통고객정보' AND column_name = '주민등록번호'"));
        if (!width.open()) {
            *error = width.lastError();
            return false;
        }
        if (!width.eof() && width.integer(0) < 100) {
            if (!exec(QStringLiteral("ALTER TABLE 공통고객정보 ALTER COLUMN 주민등록번호 TYPE VARCHAR(100)")))
                return false;
            changes->append(QStringLiteral("공통고객정보.주민등록번호 VARCHAR(100)"));
        }
        if (!ApplyServerFunctions(session, error))
            return false;
    }
    return RefreshBooks(session, error);
}

// Takes the key first, as the SCRAM formulas are written; Qt's function takes the message first.
QByteArray hmac(const QByteArray& key, const QByteArray& message)
{
    return QMessageAuthenticationCode::hash(message, key, QCryptographicHash::Sha256);
}

} // namespace

const QList<UpgradeColumn>& UpgradeColumns()
{
    static const QList<UpgradeColumn> columns = {
        {"공통고객정보", "고객상태", "VARCHAR(1)"},
        {"공통고객정보", "포인트", "NUMERIC(12, 2) DEFAULT 0"},
        {"공통고객정보", "탈퇴일자", "VARCHAR(8)"},
        {"공통고객정보", "대도시도", "VARCHAR(20)"},
        {"공통고객정보", "자택대도시도", "VARCHAR(20)"},
        {"공통고객정보", "자택시구읍", "VARCHAR(20)"},
        {"공통고객정보", "직장대도시도", "VARCHAR(20)"},
        {"공통고객정보", "직장시구읍", "VARCHAR(20)"},
        {"영업판매", "할인구분", "VARCHAR(1)"},
        {"영업판매", "적립포인트", "NUMERIC(10, 2) DEFAULT 0"},
        {"영업판매", "적립금액", "NUMERIC(12, 0) DEFAULT 0"},
        {"영업판매", "사용포인트", "NUMERIC(10, 2) DEFAULT 0"},
        {"영업판매", "사용금액", "NUMERIC(12, 0) DEFAULT 0"},
        {"영업판매", "포인트적용코드", "VARCHAR(8)"},
        {"영업판매", "전표키", "VARCHAR(36)"},
        // A sale line's record and points name the line they come from.
        {"판매자료", "판매연번", "VARCHAR(4)"},
        {"고객포인트", "판매전표", "VARCHAR(4)"},
        {"고객포인트", "판매연번", "VARCHAR(4)"},
    };
    return columns;
}

bool ApplyServerFunctions(Session& session, QString* error)
{
    if (!isPostgres(session))
        return true;
    QString schema, zone;
    if (!ServerSchema(session, &schema, error) || !serverTimeZone(session, &zone, error))
        return false;
    return ExecStatements(session, pgStatements(kPgFunctionsSql, schema, zone), error);
}

bool DropServerViews(Session& session, QString* error)
{
    if (!isPostgres(session))
        return true;
    static const QRegularExpression view(QStringLiteral("^CREATE OR REPLACE VIEW @SCHEMA@\\.(\\S+)"),
                                         QRegularExpression::MultilineOption);
    QStringList statements;
    for (auto it = view.globalMatch(QString::fromUtf8(kPgFunctionsSql)); it.hasNext();)
        // Names come from the server's own script, never from input.
        statements << QStringLiteral("DROP VIEW IF EXISTS %1 CASCADE").arg(it.next().captured(1));
    return ExecStatements(session, statements, error);
}

// Only reads the catalogue. True with an empty list means that no listed column is lacking; false
// means that the check itself failed.
bool MissingColumns(Session& session, QStringList* missing, QString* error)
{
    missing->clear();
    QList<UpgradeColumn> columns;
    if (!missingUpgradeColumns(session, &columns, error))
        return false;
    for (const UpgradeColumn& u : std::as_const(columns))
        missing->append(QString::fromUtf8(u.table) + QLatin1Char('.') + QString::fromUtf8(u.column));
    return true;
}

// Use *changes only after a true result: on failure it may still name additions that were rolled
// back.
bool UpgradeDatabase(Session& session, QStringList* changes, QString* error)
{
    changes->clear();
    return session.runInTransaction([&](QString* e) { return upgradeStatements(session, changes, e); },
                                    error);
}

bool SecureDatabase(Session& session, QString* error)
{
    if (!isPostgres(session)) {
        *error = QStringLiteral("권한 설정은 PostgreSQL 서버에서만 할 수 있습니다.");
        return false;
    }
    auto secure = [&](QString* e) {
        QStringList changes;
        QString schema;
        // The books' functions last: handed to pos_owner and kept from the
        // stores, who execute only the functions granted them by name.
        return lockRoles(session, e) && upgradeStatements(session, &changes, e) &&
               ServerSchema(session, &schema, e) &&
               ExecStatements(session, pgStatements(kPgSecureSql, schema), e) &&
               // Customers' personal data: the access log and the consents.
               ExecStatements(session, pgStatements(kPgPrivacySql, schema), e) && RefreshBooks(session, e);
    };
    if (session.runInTransaction(secure, error))
        return true;
    // The roles belong to the whole server while the lock is the database's:
    // the same roles made meanwhile for another database of the server make
    // this run fail. They are there now, and a second run finds them.
    if (!roleExists(session, QStringLiteral("pos_office")))
        return false;
    error->clear();
    return session.runInTransaction(secure, error);
}

bool LoginServesStore(Session& session, const QString& store)
{
    const QString login = session.loginStore();
    // Only the argument is trimmed, so "A01 " matches a login for "A01"; letter case counts.
    return login.isEmpty() || login == store.trimmed();
}

bool LockStore(Session& session, const QString& scope, const QString& store, QString* error)
{
    const bool postgres = isPostgres(session);
    Statement lock(session, postgres
                                ? QStringLiteral("SELECT pos_lock_store(:p_Scope, :p_Key)")
                                : QStringLiteral("UPDATE 공통거래처마스터 SET 거래처약명 = 거래처약명 "
                                                 "WHERE 거래처구분 IN ('M', 'M ') AND 거래처코드 = :p_Key"));
    if (postgres)
        lock.bindText(QStringLiteral("p_Scope"), scope);
    lock.bindText(QStringLiteral("p_Key"), store);
    const bool ok = postgres ? lock.open() : lock.exec();
    if (!ok)
        *error = lock.lastError();
    return ok;
}

bool OfficeSetting(Session& session, const QString& kind, int fallback, int* value, QString* error)
{
    Statement st(session, QStringLiteral("SELECT 설정값 FROM 본사설정 WHERE 구분 = :p_Kind"));
    st.bindText(QStringLiteral("p_Kind"), kind);
    if (!st.open()) {
        *error = st.lastError();
        return false;
    }
    bool number = false;
    const int stored = st.eof() ? 0 : st.text(0).trimmed().toInt(&number);
    *value = number && stored >= 0 ? stored : fallback;
    return true;
}

bool MapStoreLogin(Session& session, const QString& storeCode, QString* error)
{
    if (!isPostgres(session))
        return true;
    Statement map(session,
                  QStringLiteral("INSERT INTO 매장계정 (로그인, 매장코드) VALUES (:p_Login, :p_Store) "
                                 "ON CONFLICT (로그인) DO UPDATE SET 매장코드 = EXCLUDED.매장코드"));
    map.bindText(QStringLiteral("p_Login"), StoreLoginName(storeCode));
    map.bindText(QStringLiteral("p_Store"), storeCode);
    if (map.exec())
        return true;
    *error = map.lastError();
    return false;
}

// "A01" gives "store_a01". PostgreSQL folds unquoted names to lower case, so this spelling is also
// the one found in pg_roles.
QString StoreLoginName(const QString& storeCode)
{
    return QStringLiteral("store_") + storeCode.toLower();
}

QString ScramVerifier(const QString& password)
{
    // The count is written into the verifier, so the server learns from there how many rounds a
    // login must repeat. A higher number makes both guessing and logging in slower.
    constexpr int kIterations = 4096;
    QByteArray salt(16, Qt::Uninitialized);
    // bounded(256) gives 0 to 255, one draw for each of the 16 bytes. With a fresh salt the same
    // password gives a different verifier on each call.
    for (char& c : salt)
        c = static_cast<char>(QRandomGenerator::system()->bounded(256));
    // PBKDF2-HMAC-SHA-256 with one block of output: the key is as long as the hash.
    const QByteArray key = password.toUtf8();
    // The four bytes are block number 1 in big-endian order. The explicit length is needed because
    // a C string would end at the first zero byte.
    QByteArray u = hmac(key, salt + QByteArray("\x00\x00\x00\x01", 4));
    QByteArray salted = u;
    // Starts at 1 because the first round is done above: 1 + 4095 makes 4096. Each round hashes
    // the previous result and is XORed into the sum, so u and salted must stay separate.
    for (int i = 1; i < kIterations; ++i) {
        u = hmac(key, u);
        for (int b = 0; b < salted.size(); ++b)
            salted[b] = static_cast<char>(salted[b] ^ u[b]);
    }
    const QByteArray clientKey = hmac(salted, "Client Key");
    // The verifier holds the hash of the client key, not the key: the server can check a client's
    // proof but cannot read from the verifier what it would need to log in.
    const QByteArray storedKey = QCryptographicHash::hash(clientKey, QCryptographicHash::Sha256);
    const QByteArray serverKey = hmac(salted, "Server Key");
    // The layout is fixed by PostgreSQL: iterations and salt, then stored key and server key. A
    // text of this form is stored as given instead of being hashed again as a password.
    return QStringLiteral("SCRAM-SHA-256$%1:%2$%3:%4")
        .arg(kIterations)
        .arg(QString::fromLatin1(salt.toBase64()), QString::fromLatin1(storedKey.toBase64()),
             QString::fromLatin1(serverKey.toBase64()));
}

bool CreateStoreLogin(Session& session, const QString& storeCode, const QString& password, bool* created,
                      QString* error, int connections)
{
    *created = false;
    if (!isPostgres(session)) {
        *error = QStringLiteral("매장 계정은 PostgreSQL 서버에서만 만들 수 있습니다.");
        return false;
    }
    // The code becomes a role name: plain upper-case letters and digits only,
    // so that the name maps back to the code without ambiguity.
    static const QRegularExpression plain(QStringLiteral("^[A-Z0-9]{1,10}$"));
    if (!plain.match(storeCode).hasMatch()) {
        *error = QStringLiteral("매장코드는 영문 대문자와 숫자로만 이루어져야 합니다: %1").arg(storeCode);
        return false;
    }
    if (password.isEmpty()) {
        *error = QStringLiteral("비밀번호가 비어 있습니다.");
        return false;
    }
    if (connections < -1) {
        *error = QStringLiteral("동시 접속 수는 0 이상이어야 합니다 (제한 없음은 -1): %1").arg(connections);
        return false;
    }
    Statement store(session, QStringLiteral("SELECT COUNT(*) FROM 공통거래처마스터 "
                                            "WHERE 거래처구분 = 'M' AND 거래처코드 = :p_Code"));
    store.bindText(QStringLiteral("p_Code"), storeCode);
    if (!store.open()) {
        *error = store.lastError();
        return false;
    }
    if (store.integer(0) == 0) {
        *error = QStringLiteral("공통거래처마스터에 없는 매장코드입니다: %1").arg(storeCode);
        return false;
    }
    const QString role = StoreLoginName(storeCode);
    bool exists = false;
    auto makeOrAlter = [&](QString* e) {
        if (!lockRoles(session, e))
            return false;
        Statement roles(
            session, QStringLiteral("SELECT rolname FROM pg_roles WHERE rolname IN (:p_Role, 'pos_store')"));
        roles.bindText(QStringLiteral("p_Role"), role);
        if (!roles.open()) {
            *e = roles.lastError();
            return false;
        }
        bool secured = false;
        exists = false;
        for (bool more = roles.first(); more; more = roles.next()) {
            exists = exists || roles.text(0) == role;
            secured = secured || roles.text(0) == QLatin1String("pos_store");
        }
        if (!secured) {
            *e = QStringLiteral("pos_store 역할이 없습니다. 먼저 pos-admin secure 를 실행하십시오.");
            return false;
        }
        // A statement of a store that runs past head office's limit is
        // cancelled at once by the server (and by pos-admin guard, should
        // the login lift its own timeout); JIT compiling costs the counter's
        // short statements more than it saves.
        int seconds = 0;
        if (!OfficeSetting(session, QStringLiteral("문장제한초"), kDefaultStatementSeconds, &seconds, e))
            return false;
        // The role name is checked above, the verifier holds only Base64,
        // digits, '$' and ':', and the numbers are numbers; a role statement
        // takes no bound parameters.
        const QString attributes = QStringLiteral("LOGIN NOSUPERUSER NOBYPASSRLS NOCREATEDB NOCREATEROLE "
                                                  "NOREPLICATION INHERIT CONNECTION LIMIT %1 PASSWORD '%2'")
                                       .arg(connections)
                                       .arg(ScramVerifier(password));
        return ExecStatements(
                   session,
                   {QStringLiteral("%1 ROLE %2 %3")
                        .arg(exists ? QStringLiteral("ALTER") : QStringLiteral("CREATE"), role, attributes),
                    QStringLiteral("GRANT pos_store TO %1").arg(role),
                    QStringLiteral("ALTER ROLE %1 SET statement_timeout = '%2s'").arg(role).arg(seconds),
                    QStringLiteral("ALTER ROLE %1 SET jit = off").arg(role)},
                   e) &&
               MapStoreLogin(session, storeCode, e);
    };
    bool done = session.runInTransaction(makeOrAlter, error);
    // Roles belong to the whole server while the lock above is the database's:
    // a login made meanwhile for another database of the server makes the
    // CREATE fail. The login is there then; it gets its password once more.
    if (!done && !exists && roleExists(session, role)) {
        error->clear();
        done = session.runInTransaction(makeOrAlter, error);
    }
    *created = done && !exists;
    return done;
}

} // namespace pos::db
