// Head office fails over in the middle of the day: the primary stops and its
// streaming standby is promoted. A counter built as the program builds it,
// signed on under its store's own login with a URL naming both servers,
// carries on posting to the promoted standby without a restart, and nothing
// it posted or took is lost or stored twice.
#include "../journal/CounterFixture.h"
#include "PgCluster.h"

using namespace pos::db;
using namespace pos::journal;
using pos::sales::JournalPosting;
using pos::sales::SalePosting;

namespace {

class Failover : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QString why;
        if (!PgCluster::Available(&why))
            GTEST_SKIP() << why.toStdString();
        QString error;
        ASSERT_TRUE(m_primary.startWithDemoData(QDate::currentDate(), &error)) << error.toStdString();
        const DbConfig store = m_primary.storeConfig(QStringLiteral("A1002"), &error);
        ASSERT_FALSE(store.user.isEmpty()) << error.toStdString();
        m_standby = m_primary.makeStandby(&error);
        ASSERT_TRUE(m_standby) << error.toStdString();
        // A commit returns once the standby has it, as a head office that
        // fails over without losing sales runs its standby.
        ASSERT_TRUE(
            m_primary.exec(QStringLiteral("ALTER SYSTEM SET synchronous_standby_names = '*'"), &error))
            << error.toStdString();
        ASSERT_TRUE(m_primary.exec(QStringLiteral("SELECT pg_reload_conf()"), &error)) << error.toStdString();
        ASSERT_TRUE(m_primary.waitFor(
            QStringLiteral("SELECT COUNT(*) FROM pg_stat_replication WHERE sync_state = 'sync'"),
            QStringLiteral("1"), 30000, &error))
            << error.toStdString();

        ASSERT_TRUE(parseDbUrl(QStringLiteral("postgresql://%1@%2,%3/pos_test")
                                   .arg(store.user, m_primary.hostPort(), m_standby->hostPort()),
                               &m_counter, &error))
            << error.toStdString();
        m_counter.password = store.password;
        m_counter.options = store.options;
        m_today = QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));
    }

    void failOver()
    {
        QString error;
        ASSERT_TRUE(m_primary.stop(PgCluster::Stop::Immediate, &error)) << error.toStdString();
        ASSERT_TRUE(m_standby->promote(&error)) << error.toStdString();
    }

    QString onStandby(const QString& sql)
    {
        QString error;
        const QString v = m_standby->scalar(sql, &error);
        EXPECT_TRUE(error.isEmpty()) << error.toStdString();
        return v;
    }

    // The rows the standby holds of A1002's slip `number` today.
    int linesOf(const QString& number)
    {
        return onStandby(
                   QStringLiteral("SELECT COUNT(*) FROM 영업판매 WHERE 매장코드 = 'A1002' AND 판매일자 = "
                                  "'%1' AND 판매번호 = '%2'")
                       .arg(m_today, number))
            .toInt();
    }

    // The number the slip of `key` is stored under on the standby; fails
    // unless it is stored there exactly once, whole.
    QString storedOnce(const QString& key, int lines)
    {
        const QString where = QStringLiteral(" FROM 영업판매 WHERE 전표키 = '%1'").arg(key);
        EXPECT_EQ(onStandby(QStringLiteral("SELECT COUNT(*)") + where).toInt(), lines) << key.toStdString();
        EXPECT_EQ(onStandby(QStringLiteral("SELECT COUNT(DISTINCT 판매번호)") + where).toInt(), 1)
            << key.toStdString();
        return onStandby(QStringLiteral("SELECT MAX(판매번호)") + where);
    }

    QTemporaryDir m_dir;
    PgCluster m_primary;
    std::unique_ptr<PgCluster> m_standby;
    DbConfig m_counter;
    QString m_today;
};

TEST_F(Failover, PrimaryStoppedMidDayPostingGoesOnOnThePromotedStandby)
{
    Counter counter(m_counter, m_dir.filePath(QStringLiteral("journal.db")));
    ASSERT_TRUE(counter.signOn(QStringLiteral("A1002"), QStringLiteral("2222")))
        << counter.messages().texts().join('|').toStdString();
    const int before = onStandby(QStringLiteral("SELECT COUNT(*) FROM 영업판매")).toInt();
    SalePosting posting(counter.program().session(), counter.program().context(), counter.messages());
    const pos::sales::SaleSlip slip = counter.slip(2);
    Session& session = counter.program().session();
    const pos::app::SessionContext& context = counter.program().context();
    QString number = context.SlipNumber;
    QStringList numbers;
    bool ok = false;
    // As the sales screen posts: the slip, then the next number read.
    auto f10 = [&] {
        const SalePosting::Result r = posting.post(slip, QString(), &number);
        numbers << number;
        number = pos::sales::NextSlipNumber(session, context.StoreCode, context.WorkDate, &ok);
        return r;
    };
    for (int i = 0; i < 2; ++i)
        ASSERT_EQ(f10(), SalePosting::Result::Posted) << posting.lastError().toStdString();

    failOver();
    // The next F10 finds the connection gone, connects again, is passed on
    // from the stopped primary to the promoted standby and posts there.
    ASSERT_EQ(f10(), SalePosting::Result::Posted)
        << posting.lastError().toStdString() << counter.messages().texts().join('|').toStdString();
    EXPECT_TRUE(ok);
    EXPECT_TRUE(counter.messages().empty()) << counter.messages().texts().join('|').toStdString();
    EXPECT_EQ(counter.program().session().config().hosts().size(), 2);

    // Every slip once on the standby, under consecutive numbers.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(linesOf(numbers[i]), 2) << numbers[i].toStdString();
        if (i > 0) {
            EXPECT_EQ(numbers[i].toInt(), numbers[i - 1].toInt() + 1);
        }
    }
    EXPECT_EQ(onStandby(QStringLiteral("SELECT COUNT(*) FROM 영업판매")).toInt(), before + 6);
    EXPECT_EQ(number, No4(numbers.last().toInt() + 1));
}

TEST_F(Failover, SlipsTakenWhileNeitherServerTakesWritesAreSentToThePromotedStandbyOnce)
{
    Counter counter(m_counter, m_dir.filePath(QStringLiteral("journal.db")));
    ASSERT_TRUE(counter.signOn(QStringLiteral("A1002"), QStringLiteral("2222")))
        << counter.messages().texts().join('|').toStdString();
    const pos::sales::SaleSlip slip = counter.slip(2);
    ASSERT_EQ(counter.f10(slip), JournalPosting::Result::Posted);

    // The primary is gone and the standby still refuses writes.
    QString error;
    ASSERT_TRUE(m_primary.stop(PgCluster::Stop::Immediate, &error)) << error.toStdString();
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(counter.f10(slip), JournalPosting::Result::Taken) << i;
    EXPECT_EQ(counter.unsent(), 3);
    EXPECT_TRUE(counter.messages().empty()) << counter.messages().texts().join('|').toStdString();

    ASSERT_TRUE(m_standby->promote(&error)) << error.toStdString();
    ASSERT_TRUE(WaitUntil([&] { return counter.unsent() == 0; })) << counter.unsent() << " left";
    ASSERT_TRUE(WaitUntil([&] { return counter.program().journalState()->online(); }, 10000));
    // Online again, F10 posts on the program's own session, now on the standby.
    ASSERT_EQ(counter.f10(slip), JournalPosting::Result::Posted)
        << counter.messages().texts().join('|').toStdString();

    ASSERT_EQ(counter.keys().size(), 5);
    const int first = storedOnce(counter.keys()[0], 2).toInt();
    for (int i = 1; i < 5; ++i)
        EXPECT_EQ(storedOnce(counter.keys()[i], 2), No4(first + i)) << i;
    EXPECT_EQ(onStandby(QStringLiteral("SELECT COUNT(*) FROM 영업판매 WHERE 전표키 IS NOT NULL")).toInt(),
              10);
    bool ok = false;
    for (const JournalSlip& s : counter.journal().all(&ok))
        EXPECT_EQ(s.state, SlipState::Posted) << s.key.toStdString();
    EXPECT_TRUE(ok);
}

} // namespace
