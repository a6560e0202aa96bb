#include "TestDatabase.h"

#include "db/Schema.h"
#include "db/Statement.h"

#include <QCoreApplication>
#include <QSqlError>
#include <QSqlQuery>

#include <atomic>

using namespace pos::db;

namespace {
std::atomic<int> g_counter{0};

bool adminExec(const DbConfig& base, const QString& sql, QString* error)
{
    Session admin;
    if (!admin.connect(base)) {
        *error = admin.lastError();
        return false;
    }
    QSqlQuery q(admin.database());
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
    if (m_postgres && !m_schemaName.isEmpty()) {
        DbConfig base = m_config;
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
        m_postgres = true;
        if (!parseDbUrl(qEnvironmentVariable("POS_TEST_PG_URL"), &m_config, error))
            return false;
        if (!resolvePassword(&m_config, QString(), error))
            return false;
        m_schemaName = QStringLiteral("t_%1_%2").arg(QCoreApplication::applicationPid()).arg(++g_counter);
        if (!adminExec(m_config, QStringLiteral("CREATE SCHEMA %1").arg(m_schemaName), error))
            return false;
        m_config.options = QStringLiteral("options='-c search_path=%1'").arg(m_schemaName);
    } else {
        m_dir = std::make_unique<QTemporaryDir>();
        if (!m_dir->isValid()) {
            *error = QStringLiteral("no temporary folder");
            return false;
        }
        m_config.driver = QStringLiteral("QSQLITE");
        m_config.name = m_dir->filePath(QStringLiteral("test.db"));
        m_config.createIfMissing = true;
    }
    Session s;
    if (!s.connect(m_config)) {
        *error = s.lastError();
        return false;
    }
    return ApplySchema(s, false, error);
}

void DbTest::SetUp()
{
    QString error;
    ASSERT_TRUE(m_db.create(&error)) << error.toStdString();
    m_session = std::make_unique<Session>();
    ASSERT_TRUE(m_session->connect(m_db.config())) << m_session->lastError().toStdString();
}

void DbTest::TearDown()
{
    m_session.reset();
}

std::unique_ptr<Session> DbTest::openSecondSession()
{
    auto s = std::make_unique<Session>();
    EXPECT_TRUE(s->connect(m_db.config())) << s->lastError().toStdString();
    return s;
}

void DbTest::insertRow(const QString& table, const QStringList& columns, const QList<SqlValue>& values)
{
    TableInserter ins(session(), table, columns);
    ASSERT_TRUE(ins.insert(values)) << table.toStdString() << ": " << ins.lastError().toStdString();
}

void DbTest::execSql(const QString& sql)
{
    Statement st(session(), sql);
    ASSERT_TRUE(st.exec()) << sql.toStdString() << ": " << st.lastError().toStdString();
}

QString DbTest::scalar(const QString& sql)
{
    Statement st(session(), sql);
    EXPECT_TRUE(st.open()) << sql.toStdString() << ": " << st.lastError().toStdString();
    return st.text(0);
}

int DbTest::count(const QString& tableAndWhere)
{
    return scalar(QStringLiteral("SELECT COUNT(*) FROM ") + tableAndWhere).toInt();
}
