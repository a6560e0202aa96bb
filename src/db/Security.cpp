#include "db/Security.h"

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

namespace {

bool isPostgres(const Session& session)
{
    return session.dialect().kind() == Dialect::Kind::PostgreSQL;
}

bool execAll(Session& session, const QStringList& statements, QString* error)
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

// The schema the session makes its objects in, checked to be a plain name:
// it is written into function definitions and grants.
bool currentSchema(Session& session, QString* schema, QString* error)
{
    QSqlQuery q(session.database());
    if (!q.exec(QStringLiteral("SELECT current_schema()")) || !q.next()) {
        *error = q.lastError().text();
        return false;
    }
    *schema = q.value(0).toString();
    static const QRegularExpression plain(QStringLiteral("^[a-z_][a-z0-9_]*$"));
    if (!plain.match(*schema).hasMatch()) {
        *error = QStringLiteral("스키마 이름을 쓸 수 없습니다: %1").arg(*schema);
        return false;
    }
    return true;
}

QStringList pgStatements(const char* text, const QString& schema)
{
    QString sql = QString::fromUtf8(text);
    sql.replace(QStringLiteral("@SCHEMA_NAME@"), schema).replace(QStringLiteral("@SCHEMA@"), schema);
    return SplitSqlStatements(sql);
}

bool relationExists(Session& session, const QString& name, bool* exists, QString* error)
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

bool columnExists(Session& session, const QString& table, const QString& column, bool* exists, QString* error)
{
    Statement st(session,
                 isPostgres(session)
                     ? QStringLiteral("SELECT COUNT(*) FROM information_schema.columns "
                                      "WHERE table_schema = current_schema() AND table_name = :p_Table "
                                      "AND column_name = :p_Column")
                     : QStringLiteral("SELECT COUNT(*) FROM pragma_table_info(:p_Table) "
                                      "WHERE name = :p_Column"));
    st.bindText(QStringLiteral("p_Table"), table);
    st.bindText(QStringLiteral("p_Column"), column);
    if (!st.open()) {
        *error = st.lastError();
        return false;
    }
    *exists = st.integer(0) > 0;
    return true;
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
            if (!relationExists(session, m.captured(2), &exists, error))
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
    for (const UpgradeColumn& u : UpgradeColumns()) {
        const QString table = QString::fromUtf8(u.table);
        const QString column = QString::fromUtf8(u.column);
        bool exists = false;
        if (!columnExists(session, table, column, &exists, error))
            return false;
        if (exists)
            continue;
        // Names come from the list above, never from input.
        if (!exec(QStringLiteral("ALTER TABLE %1 ADD %2 %3").arg(table, column, QString::fromUtf8(u.type))))
            return false;
        changes->append(table + QLatin1Char('.') + column);
    }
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
    return true;
}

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
    };
    return columns;
}

QStringList SplitSqlStatements(const QString& text)
{
    QStringList out;
    QString current;
    bool inBody = false;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        const QString t = line.trimmed();
        if (!inBody && (t.isEmpty() || t.startsWith(QLatin1String("--"))))
            continue;
        current += line + QLatin1Char('\n');
        if (line.count(QLatin1String("$$")) % 2 == 1)
            inBody = !inBody;
        if (!inBody && t.endsWith(QLatin1Char(';'))) {
            current = current.trimmed();
            current.chop(1);
            out << current;
            current.clear();
        }
    }
    return out;
}

bool ApplyServerFunctions(Session& session, QString* error)
{
    if (!isPostgres(session))
        return true;
    QString schema;
    if (!currentSchema(session, &schema, error))
        return false;
    return execAll(session, pgStatements(kPgFunctionsSql, schema), error);
}

bool MissingColumns(Session& session, QStringList* missing, QString* error)
{
    missing->clear();
    for (const UpgradeColumn& u : UpgradeColumns()) {
        bool exists = false;
        if (!columnExists(session, QString::fromUtf8(u.table), QString::fromUtf8(u.column), &exists, error))
            return false;
        if (!exists)
            missing->append(QString::fromUtf8(u.table) + QLatin1Char('.') + QString::fromUtf8(u.column));
    }
    return true;
}

bool UpgradeDatabase(Session& session, QStringList* changes, QString* error)
{
    changes->clear();
    if (!session.begin()) {
        *error = session.lastError();
        return false;
    }
    if (!upgradeStatements(session, changes, error)) {
        session.rollback();
        return false;
    }
    if (!session.commit()) {
        *error = session.lastError();
        return false;
    }
    return true;
}

bool SecureDatabase(Session& session, QString* error)
{
    if (!isPostgres(session)) {
        *error = QStringLiteral("권한 설정은 PostgreSQL 서버에서만 할 수 있습니다.");
        return false;
    }
    QStringList changes;
    if (!session.begin()) {
        *error = session.lastError();
        return false;
    }
    QString schema;
    QSqlQuery q(session.database());
    // Roles belong to the whole server: two runs at once wait for each other.
    const bool ok = q.exec(QStringLiteral("SELECT pg_advisory_xact_lock(7345001)")) &&
                    upgradeStatements(session, &changes, error) && currentSchema(session, &schema, error) &&
                    execAll(session, pgStatements(kPgSecureSql, schema), error);
    if (!ok) {
        if (error->isEmpty())
            *error = q.lastError().text();
        session.rollback();
        return false;
    }
    if (!session.commit()) {
        *error = session.lastError();
        return false;
    }
    return true;
}

bool LockStore(Session& session, const QString& scope, const QString& store, QString* error)
{
    Statement lock(session,
                   isPostgres(session)
                       ? QStringLiteral("SELECT pg_advisory_xact_lock(hashtextextended(:p_Key, 0))")
                       : QStringLiteral("UPDATE 공통거래처마스터 SET 거래처약명 = 거래처약명 "
                                        "WHERE 거래처구분 IN ('M', 'M ') AND 거래처코드 = :p_매장코드"));
    if (isPostgres(session))
        lock.bindText(QStringLiteral("p_Key"), scope + QLatin1Char(':') + store);
    else
        lock.bindText(QStringLiteral("p_매장코드"), store);
    const bool ok = isPostgres(session) ? lock.open() : lock.exec();
    if (!ok)
        *error = lock.lastError();
    return ok;
}

QString StoreLoginName(const QString& storeCode)
{
    return QStringLiteral("store_") + storeCode.toLower();
}

QString ScramVerifier(const QString& password)
{
    constexpr int kIterations = 4096;
    QByteArray salt(16, Qt::Uninitialized);
    for (char& c : salt)
        c = static_cast<char>(QRandomGenerator::system()->bounded(256));
    // PBKDF2-HMAC-SHA-256 with one block of output: the key is as long as the hash.
    const QByteArray key = password.toUtf8();
    QByteArray u = hmac(key, salt + QByteArray("\x00\x00\x00\x01", 4));
    QByteArray salted = u;
    for (int i = 1; i < kIterations; ++i) {
        u = hmac(key, u);
        for (int b = 0; b < salted.size(); ++b)
            salted[b] = static_cast<char>(salted[b] ^ u[b]);
    }
    const QByteArray clientKey = hmac(salted, "Client Key");
    const QByteArray storedKey = QCryptographicHash::hash(clientKey, QCryptographicHash::Sha256);
    const QByteArray serverKey = hmac(salted, "Server Key");
    return QStringLiteral("SCRAM-SHA-256$%1:%2$%3:%4")
        .arg(kIterations)
        .arg(QString::fromLatin1(salt.toBase64()), QString::fromLatin1(storedKey.toBase64()),
             QString::fromLatin1(serverKey.toBase64()));
}

bool CreateStoreLogin(Session& session, const QString& storeCode, const QString& password, bool* created,
                      QString* error)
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
    if (!session.begin()) {
        *error = session.lastError();
        return false;
    }
    QSqlQuery q(session.database());
    auto fail = [&](const QString& text) {
        *error = text.isEmpty() ? q.lastError().text() : text;
        session.rollback();
        return false;
    };
    if (!q.exec(QStringLiteral("SELECT pg_advisory_xact_lock(7345001)")))
        return fail(QString());
    Statement roles(session,
                    QStringLiteral("SELECT rolname FROM pg_roles WHERE rolname IN (:p_Role, 'pos_store')"));
    roles.bindText(QStringLiteral("p_Role"), role);
    if (!roles.open())
        return fail(roles.lastError());
    bool exists = false, secured = false;
    for (bool more = roles.first(); more; more = roles.next()) {
        exists = exists || roles.text(0) == role;
        secured = secured || roles.text(0) == QLatin1String("pos_store");
    }
    if (!secured)
        return fail(QStringLiteral("pos_store 역할이 없습니다. 먼저 pos-admin secure 를 실행하십시오."));
    // The role name is checked above and the verifier holds only Base64,
    // digits, '$' and ':'; a role statement takes no bound parameters.
    const QString attributes = QStringLiteral("LOGIN NOSUPERUSER NOBYPASSRLS NOCREATEDB NOCREATEROLE "
                                              "NOREPLICATION INHERIT PASSWORD '%1'")
                                   .arg(ScramVerifier(password));
    if (!q.exec(QStringLiteral("%1 ROLE %2 %3")
                    .arg(exists ? QStringLiteral("ALTER") : QStringLiteral("CREATE"), role, attributes)))
        return fail(QString());
    if (!q.exec(QStringLiteral("GRANT pos_store TO %1").arg(role)))
        return fail(QString());
    if (!session.commit()) {
        *error = session.lastError();
        return false;
    }
    *created = !exists;
    return true;
}

} // namespace pos::db
