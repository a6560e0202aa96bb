// Head office's server stopped in the middle of the day and started again,
// with the counter program running as the clerk runs it under the store's
// own login: the first statement that finds the server gone turns the screen
// to the local copy, two slips are sold from it and counted on the status
// line, and once the server is back the sender stores both, once each, and
// the line reads "온라인" again.
#include "PgCluster.h"
#include "RecordingMessages.h"

#include "Program.h"
#include "app/TPOS0000SForm.h"
#include "app/Widgets.h"
#include "db/Session.h"
#include "db/Settings.h"
#include "journal/JournalState.h"
#include "journal/SenderThread.h"
#include "journal/StoreCopyRefresher.h"
#include "sales/SaleSlip.h"
#include "sales/TPOS0000MForm.h"

#include <QApplication>
#include <QDate>
#include <QDateTime>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace pos::db;

namespace {

class OfflineRoundTrip : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QString why;
        if (!PgCluster::Available(&why))
            GTEST_SKIP() << why.toStdString();
        QString error;
        ASSERT_TRUE(m_cluster.startWithDemoData(QDate::currentDate(), &error)) << error.toStdString();
        m_settings.db = m_cluster.storeConfig(QStringLiteral("A1002"), &error);
        ASSERT_TRUE(error.isEmpty()) << error.toStdString();
        m_settings.traceFolder = m_data.filePath(QStringLiteral("trace"));
        m_settings.journalPath = m_data.filePath(QStringLiteral("journal.db"));
    }

    QString scalar(const QString& sql)
    {
        QString error;
        const QString v = m_cluster.scalar(sql, &error);
        EXPECT_TRUE(error.isEmpty()) << error.toStdString();
        return v;
    }
    QString boxes() const { return m_messages.texts().join(QLatin1Char('|')); }

    PgCluster m_cluster;
    QTemporaryDir m_data;
    Settings m_settings;
    RecordingMessages m_messages;
};

TEST_F(OfflineRoundTrip, TheServerStoppedMidDayTwoSlipsSoldFromTheCopyStoredOnceWhenItIsBack)
{
    pos::CounterProgram program(m_settings, m_messages);
    QTimer::singleShot(0, [] {
        auto* dialog = qobject_cast<pos::app::TPOS0000SForm*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        QTest::keyClicks(dialog->idBox(), QStringLiteral("A1002"));
        QTest::keyClicks(dialog->passwordBox(), QStringLiteral("2222"));
        QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
    });
    ASSERT_TRUE(program.start()) << boxes().toStdString();
    QSignalSpy filled(program.copyRefresher(), &pos::journal::StoreCopyRefresher::refreshed);
    if (program.copyRefresher()->refreshes() == 0) {
        ASSERT_TRUE(filled.wait(30000));
    }
    ASSERT_EQ(program.copyRefresher()->failures(), 0) << program.copyRefresher()->lastError().toStdString();
    program.sender()->setWaits(50, 200, 100);

    pos::sales::TPOS0000MForm& form = program.salesScreen();
    auto* input = form.findChild<QLineEdit*>(QStringLiteral("inputBox"));
    auto* line = form.findChild<QLabel*>(QStringLiteral("linkStatus"));
    ASSERT_EQ(line->text(), QStringLiteral("온라인"));
    const QString day = program.context().WorkDate;
    const QString before = scalar(QStringLiteral("SELECT COALESCE(MAX(판매번호), '0000') FROM 영업판매 "
                                                 "WHERE 매장코드 = 'A1002' AND 판매일자 = '%1'")
                                      .arg(day));

    QString error;
    ASSERT_TRUE(m_cluster.stop(PgCluster::Stop::Fast, &error)) << error.toStdString();
    // The first scan finds the server gone and reads the copy instead.
    QTest::keyClicks(input, QStringLiteral("MJ24100110100"));
    QTest::keyClick(input, Qt::Key_Return);
    ASSERT_TRUE(m_messages.empty()) << boxes().toStdString();
    ASSERT_TRUE(form.slip().hasLine());
    EXPECT_TRUE(form.offline());
    QTest::keyClick(input, Qt::Key_F10);
    for (int i = 0; i < 2; ++i) {
        QTest::keyClicks(input, QStringLiteral("MJ24100120095"));
        QTest::keyClick(input, Qt::Key_Return);
    }
    QTest::keyClick(input, Qt::Key_F10);
    ASSERT_TRUE(m_messages.empty()) << boxes().toStdString();
    EXPECT_FALSE(form.slip().hasLine());
    EXPECT_EQ(line->text(), QStringLiteral("오프라인 · 미전송 2건"));

    const int refreshes = program.copyRefresher()->refreshes();
    ASSERT_TRUE(m_cluster.start(&error)) << error.toStdString();
    const QDateTime back = QDateTime::currentDateTime();
    for (int i = 0; i < 600 && line->text() != QStringLiteral("온라인"); ++i)
        QTest::qWait(50);
    EXPECT_EQ(line->text(), QStringLiteral("온라인"));
    EXPECT_EQ(program.journalState()->unsentCount(), 0);
    // The copy catches up as soon as the server is back, not at its next turn.
    for (int i = 0; i < 200 && program.copyRefresher()->refreshes() == refreshes; ++i)
        QTest::qWait(50);
    EXPECT_GE(program.copyRefresher()->lastSuccess(), back)
        << program.copyRefresher()->lastError().toStdString();

    // Both slips once each, under the two numbers after the day's last one.
    const QString slips =
        QStringLiteral("영업판매 WHERE 매장코드 = 'A1002' AND 판매일자 = '%1' AND 판매번호 > '%2'")
            .arg(day, before);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM ") + slips), QStringLiteral("3"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(DISTINCT 전표키) FROM ") + slips), QStringLiteral("2"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(DISTINCT 판매번호) FROM ") + slips), QStringLiteral("2"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT MAX(판매번호) FROM ") + slips),
              QStringLiteral("%1").arg(before.toInt() + 2, 4, 10, QLatin1Char('0')));
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT COUNT(*) FROM ") + slips + QStringLiteral(" AND 고객코드 IS NOT NULL")),
        QStringLiteral("0"));

    // Online again: the next scan reads the server.
    QTest::keyClicks(input, QStringLiteral("MJ24100110100"));
    QTest::keyClick(input, Qt::Key_Return);
    EXPECT_FALSE(form.offline());
    EXPECT_TRUE(m_messages.empty()) << boxes().toStdString();
    form.discardSlip();
}

} // namespace
