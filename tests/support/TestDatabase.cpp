/*
 * Gives each test a database of its own and the sessions it works through. TestDatabase makes a
 * temporary SQLite file or a newly named PostgreSQL schema, creates the tables in it and, on
 * PostgreSQL, secures it; its destructor drops that schema. DbTest builds on this: SetUp creates
 * the database, then an owner session if the test signs on as a store on PostgreSQL, and last the
 * session under test, whose login EnsureTestStoreLogin makes and maps on the way. The row and
 * query helpers go through adminSession(), so a store's restrictions do not limit them. The schema
 * counter and the record of logins already made are shared by the whole process.
 */
#include "TestDatabase.h"

#include "db/Schema.h"
#include "db/Security.h"
#include "db/Statement.h"

#include <QCoreApplication>
#include <QSqlError>
#include <QSqlQuery>

#include <QMutex>
#include <QSet>

#include <atomic>

using namespace pos::db;

namespace {
// Together with the process id this keeps schema names apart: process 4711 gets t_4711_1, then
// t_4711_2, and a test program running beside it has another id.
std::atomic<int> g_counter{0};

// Uses a session of its own for the one statement, so it depends on none of the test's sessions:
// create() runs it before they exist, the destructor after TearDown has released them.
bool adminExec(const DbConfig& base, const QString& sql, QString* error)
{
    Session admin;
    if (!admin.connect(base)) {
        *error = admin.lastError();
        return false;
    }
    QSqlQuery q(admin.database());
    // Silences notices, such as the list of objects that DROP SCHEMA ... CASCADE prints.
    q.exec(QStringLiteral("SET client_min_messages TO WARNING"));
    if (!q.exec(sql)) {
        *error = q.lastError().text();
        return false;
    }
    return true;
}
} // namespace

TestDatabase::TestDatabase() = default;

TestDatabase::~TestDatabase()
{
    // The name is set before CREATE SCHEMA runs, so a create() that failed halfway is cleaned up
    // too; IF EXISTS covers the case where the schema was never made.
    if (m_postgres && !m_schemaName.isEmpty()) {
        DbConfig base = m_config;
        // The options only put the test's schema on the search path, and the drop names that
        // schema outright.
        base.options.clear();
        QString ignored;
        adminExec(base, QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE").arg(m_schemaName), &ignored);
    }
}

bool TestDatabase::postgresRequested()
{
    return !qEnvironmentVariableIsEmpty("POS_TEST_PG_URL");
}

bool TestDatabase::create(QString* error)
{
    if (postgresRequested()) {
        DbConfig server;
        if (!parseDbUrl(qEnvironmentVariable("POS_TEST_PG_URL"), &server, error))
            return false;
        // Must come before the configuration is copied to m_config, from which the later
        // connections start.
        if (!resolvePassword(&server, QString(), error))
            return false;
        return create(server, error);
    }
    // Held as a member because QTemporaryDir deletes the folder, and the database in it, when it
    // is destroyed.
    m_dir = std::make_unique<QTemporaryDir>();
    if (!m_dir->isValid()) {
        *error = QStringLiteral("no temporary folder");
        return false;
    }
    m_config.driver = QStringLiteral("QSQLITE");
    m_config.name = m_dir->filePath(QStringLiteral("test.db"));
    m_config.createIfMissing = true;
    Session s;
    if (!s.connect(m_config)) {
        *error = s.lastError();
        return false;
    }
    return ApplySchema(s, false, error);
}

bool TestDatabase::create(const DbConfig& server, QString* error)
{
    // Set before the first step that can fail, since the destructor drops the schema only when
    // this flag and the name are both there.
    m_postgres = true;
    m_config = server;
    m_schemaName = QStringLiteral("t_%1_%2").arg(QCoreApplication::applicationPid()).arg(++g_counter);
    if (!adminExec(m_config, QStringLiteral("CREATE SCHEMA %1").arg(m_schemaName), error))
        return false;
    // From here on, sessions opened from m_config find unqualified table names in the test's own
    // schema. This replaces any options the server configuration came with, and the text also
    // serves EnsureTestStoreLogin as part of its key for the schema.
    m_config.options = QStringLiteral("options='-c search_path=%1'").arg(m_schemaName);
    Session s;
    if (!s.connect(m_config)) {
        *error = s.lastError();
        return false;
    }
    if (!ApplySchema(s, false, error))
        return false;
    return SecureDatabase(s, error);
}

QString TestStorePassword()
{
    return QStringLiteral("counter-test-1");
}

namespace {

// Makes the login once per server and process.
bool makeTestStoreLogin(const DbConfig& admin, const QString& store, QString* error)
{
    // Logins belong to the whole server; they are made in a schema of their
    // own that holds just the stores' partner rows the command checks.
    DbConfig config = admin;
    config.options.clear();
    Session s;
    if (!s.connect(config)) {
        *error = s.lastError();
        return false;
    }
    QSqlQuery q(s.database());
    q.exec(QStringLiteral("SET client_min_messages TO WARNING"));
    // One transaction, stopped at the first step that fails. The advisory lock is held until it
    // ends, so test programs on the same database take turns: in PostgreSQL, two CREATE ... IF NOT
    // EXISTS running at once can still collide.
    const bool ready =
        s.begin() && q.exec(QStringLiteral("SELECT pg_advisory_xact_lock(7345002)")) &&
        q.exec(QStringLiteral("CREATE SCHEMA IF NOT EXISTS pos_test_logins")) &&
        q.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS pos_test_logins.공통거래처마스터 "
                              "(거래처구분 VARCHAR(1), 거래처코드 VARCHAR(10))")) &&
        q.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS pos_test_logins.본사설정 "
                              "(구분 VARCHAR(20) PRIMARY KEY, 설정값 VARCHAR(200), 설명 VARCHAR(100))")) &&
        q.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS pos_test_logins.매장계정 "
                              "(로그인 VARCHAR(63) PRIMARY KEY, 매장코드 VARCHAR(10) NOT NULL)")) &&
        q.exec(
            QStringLiteral("INSERT INTO pos_test_logins.공통거래처마스터 SELECT 'M', '%1' WHERE NOT EXISTS "
                           "(SELECT 1 FROM pos_test_logins.공통거래처마스터 WHERE 거래처코드 = '%1')")
                .arg(store)) &&
        s.commit();
    if (!ready) {
        *error = q.lastError().text();
        return false;
    }
    // Set after the commit and for the whole session, so that CreateStoreLogin finds the three
    // tables above by their plain names.
    if (!q.exec(QStringLiteral("SET search_path TO pos_test_logins"))) {
        *error = q.lastError().text();
        return false;
    }
    // Logins belong to the server, and tests that run beside this one make
    // the same login in databases of their own (whose locks do not reach
    // this one): made by another meanwhile, it is found made the second time.
    // Test programs run side by side, each with sessions of the same logins:
    // no connection limit.
    bool created = false;
    return CreateStoreLogin(s, store, TestStorePassword(), &created, error, -1) ||
           CreateStoreLogin(s, store, TestStorePassword(), &created, error, -1);
}

} // namespace

bool EnsureTestStoreLogin(const DbConfig& admin, const QString& store, QString* error)
{
    // Held across the database work as well, so a second thread asking for the same store waits
    // and then finds the entry.
    static QMutex mutex;
    // Holds two kinds of key: "host:5432/pos A1001" for a login made on a server, and the same
    // text followed by a space and the connection options for a login mapped in one schema. The
    // added space keeps them apart even when the options are empty.
    static QSet<QString> made;
    const QMutexLocker lock(&mutex);
    // Per server: a test may run clusters of its own beside the shared one.
    const QString server = QStringLiteral("%1:%2/%3 %4").arg(admin.host).arg(admin.port).arg(admin.name, store);
    if (!made.contains(server)) {
        if (!makeTestStoreLogin(admin, store, error))
            return false;
        // Recorded only on success, so the next call tries a failed login again.
        made.insert(server);
    }
    // The mapping belongs to the schema: each test's own.
    const QString schema = server + QLatin1Char(' ') + admin.options;
    if (made.contains(schema))
        return true;
    Session s;
    if (!s.connect(admin) || !MapStoreLogin(s, store, error)) {
        if (error->isEmpty())
            *error = s.lastError();
        return false;
    }
    made.insert(schema);
    return true;
}

void DbTest::SetUp()
{
    QString error;
    ASSERT_TRUE(m_db.create(&error)) << error.toStdString();
    // Without a separate owner session adminSession() falls back to m_session, which is then the
    // owner's own or the one SQLite connection.
    if (isPostgres() && !loginStore().isEmpty()) {
        m_admin = std::make_unique<Session>();
        ASSERT_TRUE(m_admin->connect(m_db.config())) << m_admin->lastError().toStdString();
    }
    m_session = std::make_unique<Session>();
    ASSERT_TRUE(m_session->connect(storeConfig(loginStore()))) << m_session->lastError().toStdString();
}

void DbTest::TearDown()
{
    // Both sessions go before the fixture is destroyed and m_db drops the schema: a transaction
    // still open in one of them would hold locks that the drop has to wait for.
    m_session.reset();
    m_admin.reset();
}

DbConfig DbTest::storeConfig(const QString& store) const
{
    DbConfig config = m_db.config();
    if (!isPostgres() || store.isEmpty())
        return config;
    QString error;
    // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot be used in a
    // function that returns one. The test is marked failed and goes on.
    EXPECT_TRUE(EnsureTestStoreLogin(config, store, &error)) << error.toStdString();
    config.user = StoreLoginName(store);
    config.password = TestStorePassword();
    return config;
}

std::unique_ptr<Session> DbTest::openSecondSession()
{
    auto s = std::make_unique<Session>();
    EXPECT_TRUE(s->connect(storeConfig(loginStore()))) << s->lastError().toStdString();
    return s;
}

std::unique_ptr<Session> DbTest::openStoreSession(const QString& store)
{
    auto s = std::make_unique<Session>();
    EXPECT_TRUE(s->connect(storeConfig(store))) << s->lastError().toStdString();
    return s;
}

void DbTest::dropConnectionAtNextWrite(const QString& table)
{
    ASSERT_TRUE(isPostgres());
    // The sequence counts outside transactions, so the rollback of the
    // dropped save does not arm it again.
    execSql(QStringLiteral("CREATE SEQUENCE IF NOT EXISTS pos_test_drop_once"));
    // Arms the trigger again on a repeated call: the next write draws 1 and ends its connection,
    // later ones draw 2, 3 and so on and pass.
    execSql(QStringLiteral("ALTER SEQUENCE pos_test_drop_once RESTART WITH 1"));
    // SECURITY DEFINER runs the function with its owner's rights, so the store's login needs none
    // on the sequence. PostgreSQL ignores the result of a statement-level trigger, so RETURN NULL
    // does not suppress the write.
    execSql(QStringLiteral("CREATE OR REPLACE FUNCTION pos_test_drop_once() RETURNS trigger SECURITY DEFINER "
                           "AS $$ BEGIN IF nextval('pos_test_drop_once') = 1 THEN "
                           "PERFORM pg_terminate_backend(pg_backend_pid()); END IF; RETURN NULL; END $$ "
                           "LANGUAGE plpgsql"));
    execSql(QStringLiteral("DROP TRIGGER IF EXISTS pos_test_drop_once ON %1").arg(table));
    execSql(QStringLiteral("CREATE TRIGGER pos_test_drop_once BEFORE INSERT OR UPDATE OR DELETE ON %1 "
                           "FOR EACH STATEMENT EXECUTE FUNCTION pos_test_drop_once()")
                .arg(table));
}

void DbTest::insertRow(const QString& table, const QStringList& columns, const QList<SqlValue>& values)
{
    TableInserter ins(adminSession(), table, columns);
    ASSERT_TRUE(ins.insert(values)) << table.toStdString() << ": " << ins.lastError().toStdString();
}

void DbTest::pastServerConstraints(const std::function<void()>& write)
{
    // The constraint is put back as the server has it.
    const QString definition =
        isPostgres() ? scalar(QStringLiteral("SELECT pg_get_constraintdef(oid) FROM pg_constraint WHERE conname = "
                                             "'ck_resident_sealed' AND conrelid = '공통고객정보'::regclass"))
                     : QString();
    // Empty on SQLite and where the server has no such constraint; the write then runs directly.
    // Otherwise the definition has to be read before this drop, which removes it from the
    // catalogue.
    if (!definition.isEmpty())
        execSql(QStringLiteral("ALTER TABLE 공통고객정보 DROP CONSTRAINT ck_resident_sealed"));
    write();
    // Reached even if the write failed, since an ASSERT inside insertRow or execSql leaves only
    // that helper. A definition read as NOT VALID is added that way, without checking the row just
    // written.
    if (!definition.isEmpty())
        execSql(QStringLiteral("ALTER TABLE 공통고객정보 ADD CONSTRAINT ck_resident_sealed ") + definition);
}

void DbTest::insertLegacyRow(const QString& table, const QStringList& columns, const QList<SqlValue>& values)
{
    pastServerConstraints([&] { insertRow(table, columns, values); });
}

void DbTest::execLegacySql(const QString& sql)
{
    pastServerConstraints([&] { execSql(sql); });
}

// A failed ASSERT here ends only this function: the calling test is marked failed but carries on
// with its next line.
void DbTest::execSql(const QString& sql)
{
    Statement st(adminSession(), sql);
    ASSERT_TRUE(st.exec()) << sql.toStdString() << ": " << st.lastError().toStdString();
}

void DbTest::ensureStoreRow(const QString& store)
{
    Statement st(adminSession(),
                 QStringLiteral("INSERT INTO 공통거래처마스터 (거래처구분, 거래처코드) "
                                "SELECT 'M', :p_매장코드 WHERE NOT EXISTS (SELECT 1 FROM "
                                "공통거래처마스터 WHERE 거래처구분 = 'M' AND 거래처코드 = :p_매장코드)"));
    st.bindText(QStringLiteral("p_매장코드"), store);
    ASSERT_TRUE(st.exec()) << st.lastError().toStdString();
}

QString DbTest::scalar(const QString& sql)
{
    Statement st(adminSession(), sql);
    EXPECT_TRUE(st.open()) << sql.toStdString() << ": " << st.lastError().toStdString();
    return st.text(0);
}

// The argument is appended as it stands, so it may carry a condition after the table name. toInt
// gives 0 for text that is no number; a broken query shows by the failed expectation in scalar,
// not by the count.
int DbTest::count(const QString& tableAndWhere)
{
    return scalar(QStringLiteral("SELECT COUNT(*) FROM ") + tableAndWhere).toInt();
}
