#pragma once

#include "db/DbConfig.h"
#include "db/Session.h"
#include "db/TableInserter.h"

#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

// A fresh, empty schema for one test: a temporary SQLite file, or, when
// POS_TEST_PG_URL is set, a schema of its own on that PostgreSQL server
// (dropped again at the end).
class TestDatabase
{
public:
    TestDatabase();
    ~TestDatabase();

    bool create(QString* error);
    const pos::db::DbConfig& config() const { return m_config; }
    bool isPostgres() const { return m_postgres; }
    static bool postgresRequested();
    QString backendName() const
    {
        return m_postgres ? QStringLiteral("PostgreSQL") : QStringLiteral("SQLite");
    }

private:
    pos::db::DbConfig m_config;
    bool m_postgres = false;
    QString m_schemaName;
    std::unique_ptr<QTemporaryDir> m_dir;
};

// A test with its own database and one connected session on it.
class DbTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    pos::db::Session& session() { return *m_session; }
    const TestDatabase& database() const { return m_db; }
    bool isPostgres() const { return m_db.isPostgres(); }
    // A second, independent connection to the same database (another counter).
    std::unique_ptr<pos::db::Session> openSecondSession();

    // Inserts one row; fails the test on a database error.
    void insertRow(const QString& table, const QStringList& columns, const QList<pos::db::SqlValue>& values);
    // Runs a statement without parameters; fails the test on error.
    void execSql(const QString& sql);
    // The first column of the first row of a select as text.
    QString scalar(const QString& sql);
    int count(const QString& tableAndWhere);

private:
    TestDatabase m_db;
    std::unique_ptr<pos::db::Session> m_session;
};
