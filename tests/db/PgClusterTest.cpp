// The test clusters themselves (tests/support/PgCluster): a store's row
// written under its own login survives a fast and an immediate stop and a
// start on the same port; a standby follows the primary, refuses writes, and
// once promoted takes them under the same login.
#include "PgCluster.h"

#include "db/Session.h"
#include "db/Statement.h"

#include <gtest/gtest.h>

using namespace pos::db;

namespace {

class PgClusterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QString why;
        if (!PgCluster::Available(&why))
            GTEST_SKIP() << why.toStdString();
    }

    // Writes one peer-sales row of A1001 for `day` under the store's login.
    static bool writeRow(const DbConfig& store, const QString& day, QString* error)
    {
        Session s;
        if (!s.connect(store)) {
            *error = s.lastError();
            return false;
        }
        Statement st(s, QStringLiteral("INSERT INTO 영업타사일매출 (판매일자, 매장코드, 동업계브랜드, "
                                       "판매구분, 매출금액) VALUES (:day, 'A1001', 'B01', '0', 1000)"));
        st.bindText(QStringLiteral("day"), day);
        if (!st.exec()) {
            *error = st.lastError();
            return false;
        }
        return true;
    }

    static QString rows(PgCluster& cluster)
    {
        QString error;
        const QString n = cluster.scalar(QStringLiteral("SELECT COUNT(*) FROM 영업타사일매출"), &error);
        return error.isEmpty() ? n : error;
    }
};

TEST_F(PgClusterTest, StopsAndStartsAgainOnTheSamePort)
{
    PgCluster cluster;
    QString error;
    ASSERT_TRUE(cluster.start(&error)) << error.toStdString();
    ASSERT_TRUE(cluster.createSchema(&error)) << error.toStdString();
    const DbConfig store = cluster.storeConfig(QStringLiteral("A1001"), &error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    ASSERT_TRUE(writeRow(store, QStringLiteral("20270101"), &error)) << error.toStdString();
    const int port = cluster.port();

    ASSERT_TRUE(cluster.stop(PgCluster::Stop::Fast, &error)) << error.toStdString();
    EXPECT_FALSE(cluster.isRunning());
    Session refused;
    EXPECT_FALSE(refused.connect(store));

    ASSERT_TRUE(cluster.start(&error)) << error.toStdString();
    EXPECT_EQ(cluster.port(), port);
    EXPECT_EQ(rows(cluster).toStdString(), "1");

    // An immediate stop is a crash: what was committed is still there after recovery.
    ASSERT_TRUE(writeRow(store, QStringLiteral("20270102"), &error)) << error.toStdString();
    ASSERT_TRUE(cluster.stop(PgCluster::Stop::Immediate, &error)) << error.toStdString();
    ASSERT_TRUE(cluster.start(&error)) << error.toStdString();
    EXPECT_EQ(cluster.port(), port);
    EXPECT_EQ(rows(cluster).toStdString(), "2");
    ASSERT_TRUE(writeRow(store, QStringLiteral("20270103"), &error)) << error.toStdString();
}

TEST_F(PgClusterTest, StandbyFollowsAndIsPromoted)
{
    PgCluster::Options tls;
    tls.tls = true;
    PgCluster primary(tls);
    QString error;
    ASSERT_TRUE(primary.start(&error)) << error.toStdString();
    ASSERT_TRUE(primary.createSchema(&error)) << error.toStdString();
    const DbConfig onPrimary = primary.storeConfig(QStringLiteral("A1001"), &error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    ASSERT_TRUE(writeRow(onPrimary, QStringLiteral("20270101"), &error)) << error.toStdString();

    std::unique_ptr<PgCluster> standby = primary.makeStandby(&error);
    ASSERT_TRUE(standby) << error.toStdString();
    EXPECT_NE(standby->port(), primary.port());
    EXPECT_EQ(rows(*standby).toStdString(), "1");

    // Rows written on the primary afterwards stream to the standby.
    ASSERT_TRUE(writeRow(onPrimary, QStringLiteral("20270102"), &error)) << error.toStdString();
    EXPECT_TRUE(standby->waitFor(QStringLiteral("SELECT COUNT(*) FROM 영업타사일매출"), QStringLiteral("2"),
                                 30000, &error))
        << error.toStdString();

    // The store's login and its password came along; the standby refuses its writes.
    DbConfig onStandby = onPrimary;
    onStandby.port = standby->port();
    onStandby.options += QStringLiteral(";sslmode=verify-full;sslrootcert=") + standby->caFile();
    EXPECT_FALSE(writeRow(onStandby, QStringLiteral("20270103"), &error));
    EXPECT_TRUE(error.contains(QLatin1String("read-only"))) << error.toStdString();

    ASSERT_TRUE(primary.stop(PgCluster::Stop::Immediate, &error)) << error.toStdString();
    ASSERT_TRUE(standby->promote(&error)) << error.toStdString();
    error.clear();
    ASSERT_TRUE(writeRow(onStandby, QStringLiteral("20270103"), &error)) << error.toStdString();
    EXPECT_EQ(rows(*standby).toStdString(), "3");
}

} // namespace
