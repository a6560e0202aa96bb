#pragma once

#include "db/DbConfig.h"
#include "db/Session.h"
#include "db/TableInserter.h"

#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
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
    // The same on the PostgreSQL server `server` names (the owner's login),
    // whatever POS_TEST_PG_URL says: a cluster the test runs itself.
    bool create(const pos::db::DbConfig& server, QString* error);
    const QString& schemaName() const { return m_schemaName; }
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

// A test with its own database and a connected session on it. On PostgreSQL
// the database is secured (pos-admin secure) and session() is a store's own
// login, made as pos-admin store-login makes it, as a counter runs; the set-up
// and the checks of a test run on adminSession(), the database owner's. On
// SQLite both are one connection.
class DbTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // The session the code under test runs on.
    pos::db::Session& session() { return *m_session; }
    // The owner's session, for rows a store may not write (master data,
    // other stores' rows) and for checks that look past the store's view.
    pos::db::Session& adminSession() { return m_admin ? *m_admin : *m_session; }
    const TestDatabase& database() const { return m_db; }
    bool isPostgres() const { return m_db.isPostgres(); }
    // The store whose login session() uses on PostgreSQL; empty runs the test
    // as the database owner (tests of the data layer itself, of pos-admin).
    virtual QString loginStore() const { return QStringLiteral("A1001"); }
    // A second, independent connection to the same database with the same
    // login (another counter of the store).
    std::unique_ptr<pos::db::Session> openSecondSession();
    // A counter of another store: that store's own login on PostgreSQL.
    std::unique_ptr<pos::db::Session> openStoreSession(const QString& store);
    // The configuration of a store's login (the owner's when `store` is empty).
    pos::db::DbConfig storeConfig(const QString& store) const;

    // PostgreSQL: the server ends session()'s connection in the middle of its
    // next write to `table` (the first statement that inserts, updates or
    // deletes there, once), as a line dropping mid-save does. A connection
    // dropped between commands is opened again by the next one instead.
    void dropConnectionAtNextWrite(const QString& table);

    // Inserts one row; fails the test on a database error.
    void insertRow(const QString& table, const QStringList& columns, const QList<pos::db::SqlValue>& values);
    // The same for a row of data kept from before the server's constraints (a
    // resident number stored in clear, say): written past them, as such rows
    // came to be, and the constraints put back (not validated, as on an
    // upgraded server).
    void insertLegacyRow(const QString& table, const QStringList& columns, const QList<pos::db::SqlValue>& values);
    void execLegacySql(const QString& sql);
    // Runs a statement without parameters; fails the test on error.
    void execSql(const QString& sql);
    // The store's partner row (거래처구분 'M'), unless the test made one:
    // `pos-admin report` refuses a store that has none.
    void ensureStoreRow(const QString& store);
    // The first column of the first row of a select as text.
    QString scalar(const QString& sql);
    int count(const QString& tableAndWhere);

private:
    void pastServerConstraints(const std::function<void()>& write);

    TestDatabase m_db;
    std::unique_ptr<pos::db::Session> m_admin; // PostgreSQL only
    std::unique_ptr<pos::db::Session> m_session;
};

// The password every test store login gets.
QString TestStorePassword();
// Makes (once per process) the login of a store on the test server, through
// the same function pos-admin store-login runs, and maps it to the store in
// the schema `admin` names (once per schema), as store-login does.
bool EnsureTestStoreLogin(const pos::db::DbConfig& admin, const QString& store, QString* error);
