#pragma once

#include "db/DbConfig.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

class TestDatabase;

// A PostgreSQL cluster of the test's own, for faults a shared server cannot
// take: stopped and started again on the same port, a streaming standby made
// from it and promoted. initdb in a temporary folder, loopback on a free port,
// TLS optional, run as the postgres user (through runuser) when the test runs
// as root, as scripts/pg.sh does. The owner (postgres) signs in without a
// password; every other login gives its own, as on a real server. Removed
// with the object (stopped at once first).
//
//   PgCluster primary;
//   ASSERT_TRUE(primary.start(&error));
//   ASSERT_TRUE(primary.createSchema(&error));          // schema.sql, secured
//   DbConfig counter = primary.storeConfig("A1001", &error);
//   auto standby = primary.makeStandby(&error);         // pg_basebackup -R, started
//   primary.stop(PgCluster::Stop::Immediate);
//   standby->promote(&error);                           // writable when it returns
//
// Tests that use it are labelled db and skip (Available) where no PostgreSQL
// server is installed.
class PgCluster
{
public:
    enum class Stop
    {
        Fast,     // sessions are ended, the server shuts down cleanly
        Immediate // the server stops at once, as at a crash
    };
    struct Options
    {
        bool tls = false;
        int maxConnections = 100;
        // Further server settings, "name=value" each (passed as -c name=value).
        QStringList settings;
        // The server in a network namespace of its own, reached over a veth
        // pair on an address of 10.0.0.0/8, so that the line can go silent
        // (lineDown). Needs root and ip(8) (OwnNetworkAvailable).
        bool ownNetwork = false;
    };

    PgCluster();
    explicit PgCluster(const Options& options);
    ~PgCluster();
    PgCluster(const PgCluster&) = delete;
    PgCluster& operator=(const PgCluster&) = delete;

    // Whether a PostgreSQL server is installed; *why says what is missing.
    static bool Available(QString* why = nullptr);
    // Whether clusters with Options::ownNetwork can be made here.
    static bool OwnNetworkAvailable(QString* why = nullptr);

    // The first call makes the cluster (initdb, the database pos_test) on a
    // free port; later calls start it again on the same port. Returns when it
    // accepts connections.
    bool start(QString* error);
    bool stop(Stop mode = Stop::Fast, QString* error = nullptr);
    bool isRunning() const { return m_running; }

    // A streaming standby of this cluster (pg_basebackup -R) on a port of its
    // own, started and following; nullptr with *error when it cannot be made.
    std::unique_ptr<PgCluster> makeStandby(QString* error);
    // Promotes a standby and returns once it accepts writes.
    bool promote(QString* error);
    // Waits until the server accepts writes (not in recovery), up to `ms`.
    bool waitWritable(int ms, QString* error);
    // Waits until `sql` (a select of one value, run by the owner) reads `expected`, up to `ms`.
    bool waitFor(const QString& sql, const QString& expected, int ms, QString* error);

    int port() const { return m_port; }
    // "127.0.0.1:PORT" (the namespace's address with ownNetwork), as a multi-host URL lists it.
    QString hostPort() const;
    // postgresql://postgres@127.0.0.1:PORT/pos_test
    QString url() const;
    // The owner's connection to pos_test, on the test schema once createSchema has run.
    pos::db::DbConfig ownerConfig() const;
    // The root certificate the server's certificate comes from (TLS only).
    QString caFile() const;
    QString dataFolder() const;
    // The server's log so far, for failure messages.
    QString serverLog() const;

    // Creates the test schema with TestDatabase's own code (schema.sql, then
    // secured as pos-admin secure does). A standby made afterwards has it too.
    bool createSchema(QString* error);
    // Starts the server, creates the test schema and fills it with the demo
    // stores, products and prices of `today`, as pos-admin demo does.
    bool startWithDemoData(const QDate& today, QString* error);
    // The connection of a store's own login (made as pos-admin store-login
    // makes it) to the test schema. A counter's options: it asks for a
    // writable server. On a standby the login is the primary's.
    pos::db::DbConfig storeConfig(const QString& store, QString* error);

    // Runs one statement as the owner on pos_test (the test schema's path set).
    bool exec(const QString& sql, QString* error);
    // The first value of a select run as the owner; empty with *error on failure.
    QString scalar(const QString& sql, QString* error);
    // Options::ownNetwork: the line to the server goes silent (its end of the
    // pair is set down: nothing arrives, nothing is refused, as when a cable
    // or router between counter and head office fails), and comes back.
    bool lineDown(QString* error);
    bool lineUp(QString* error);

    // Ends every session of `login` (pg_terminate_backend); *ended says how many.
    bool terminateSessions(const QString& login, int* ended, QString* error);

private:
    bool initialise(QString* error);
    bool startOn(int port, QString* error);
    bool run(const QString& program, const QStringList& args, QString* error, int timeoutMs = 120000,
             bool inNetwork = false);
    bool makeNetwork(QString* error);
    void removeNetwork();
    bool makeCertificates(QString* error);
    bool writeHba(QString* error);
    QString serverOptions(int port) const;
    QString bin(const QString& program) const;

    Options m_options;
    QString m_bin;
    std::unique_ptr<QTemporaryDir> m_dir;
    int m_port = 0;
    int m_portLock = -1; // the claim on m_port, held while the cluster lives (stopped or not)
    QString m_host = QStringLiteral("127.0.0.1"); // the address the server listens on
    QString m_netns;                              // Options::ownNetwork: the namespace and
    QString m_hostLink;                           // the two ends of the veth pair
    QString m_serverLink;
    bool m_running = false;
    bool m_made = false;
    bool m_standby = false; // made by makeStandby (until promoted, read-only)
    QString m_schema;       // the test schema's name once made
    std::unique_ptr<TestDatabase> m_database;
};
