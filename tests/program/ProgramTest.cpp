// The program started as main() starts it: settings naming the database, the
// session made from them, the sales screen built before anything connects,
// then sign-on, a scanned slip and its posting. Runs on SQLite and on
// PostgreSQL, where a statement text built for the wrong database once made
// every posting fail.
#include "Program.h"

#include "RecordingMessages.h"
#include "TestDatabase.h"
#include "TestTls.h"

#include "app/TPOS0000SForm.h"
#include "app/TPOS1000MForm.h"
#include "app/Widgets.h"
#include "db/DemoData.h"
#include "db/Settings.h"
#include "sales/TPOS0000MForm.h"

#include <QApplication>
#include <QDate>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using namespace pos::db;
using namespace pos::app;

namespace {

class ProgramStart : public DbTest
{
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        QString error;
        ASSERT_TRUE(FillDemoData(adminSession(), QDate::currentDate(), &error)) << error.toStdString();
        // The program signs on as a counter does: on PostgreSQL with the
        // store's own login.
        m_settings.db = storeConfig(QStringLiteral("A1002"));
        m_settings.db.createIfMissing = false; // as the program's own settings are
        m_settings.traceFolder = m_traceDir.path();
        m_settings.journalPath = m_traceDir.filePath(QStringLiteral("journal.db"));
    }

    // Answers the sign-on dialog as soon as it is shown modally.
    void signOnWhenAsked(const QString& store, const QString& password)
    {
        QTimer::singleShot(0, [store, password] {
            auto* dialog = qobject_cast<TPOS0000SForm*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            QTest::keyClicks(dialog->idBox(), store);
            QTest::keyClicks(dialog->passwordBox(), password);
            QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
        });
    }

    Settings m_settings;
    QTemporaryDir m_traceDir;
    RecordingMessages m_messages;
};

TEST_F(ProgramStart, SignsOnScansAndPostsASlipStampedByTheServer)
{
    pos::CounterProgram program(m_settings, m_messages);
    signOnWhenAsked(QStringLiteral("A1002"), QStringLiteral("2222"));
    ASSERT_TRUE(program.start()) << m_messages.texts().join(QLatin1Char('|')).toStdString();
    ASSERT_EQ(program.context().StoreCode, QStringLiteral("A1002"));

    pos::sales::TPOS0000MForm& form = program.salesScreen();
    auto* input = form.findChild<QLineEdit*>(QStringLiteral("inputBox"));
    ASSERT_NE(input, nullptr);
    const QString before = scalar(QStringLiteral("SELECT COUNT(*) FROM 영업판매 WHERE 매장코드 = 'A1002'"));
    for (int i = 0; i < 2; ++i) {
        QTest::keyClicks(input, QStringLiteral("MJ24100110100"));
        QTest::keyClick(input, Qt::Key_Return);
    }
    QTest::keyClick(input, Qt::Key_F10);
    ASSERT_TRUE(m_messages.empty()) << m_messages.texts().join(QLatin1Char('|')).toStdString();

    const QString slip = QStringLiteral(" WHERE 매장코드 = 'A1002' AND 판매번호 = '0001' AND 판매일자 = '%1'")
                             .arg(program.context().WorkDate);
    EXPECT_EQ(count(QStringLiteral("영업판매") + slip), 2);
    EXPECT_EQ(count(QStringLiteral("영업판매") + slip + QStringLiteral(" AND 입력일 IS NOT NULL")), 2);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM 영업판매 WHERE 매장코드 = 'A1002'")).toInt(),
              before.toInt() + 2);
    EXPECT_EQ(form.findChild<QLabel*>(QStringLiteral("slipLabel"))->text(), QStringLiteral("번호 : 0002"));
}

// Every item of the work menu opens its screen on the demo data, as the
// clerk opens it after signing on: a screen that crashes or fails to open
// shows here first.
TEST_F(ProgramStart, EveryMenuItemOpensItsScreen)
{
    m_settings.showHiddenMenu = true;
    m_messages.setDefaultAnswer(false);
    pos::CounterProgram program(m_settings, m_messages);
    signOnWhenAsked(QStringLiteral("A1002"), QStringLiteral("2222"));
    ASSERT_TRUE(program.start()) << m_messages.texts().join(QLatin1Char('|')).toStdString();
    pos::sales::TPOS0000MForm& form = program.salesScreen();
    QTest::mouseClick(form.findChild<QPushButton*>(QStringLiteral("menuButton")), Qt::LeftButton);
    TPOS1000MForm* menu = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* m = qobject_cast<TPOS1000MForm*>(w); m && m->isVisible())
            menu = m;
    ASSERT_NE(menu, nullptr);
    int opened = 0;
    for (QAction* title : menu->menuBar()->actions()) {
        for (QAction* item : title->menu()->actions()) {
            if (item->isSeparator() || !item->isEnabled() || item->text() == QStringLiteral("종료(X)"))
                continue;
            const QList<QWidget*> before = QApplication::topLevelWidgets();
            item->trigger();
            QApplication::processEvents();
            QWidget* screen = nullptr;
            for (QWidget* w : QApplication::topLevelWidgets())
                if (!before.contains(w) && w->isVisible() && !w->windowTitle().isEmpty())
                    screen = w;
            ASSERT_NE(screen, nullptr) << item->text().toStdString();
            EXPECT_FALSE(screen->grab().isNull()) << item->text().toStdString();
            screen->close();
            QApplication::processEvents();
            ++opened;
        }
    }
    EXPECT_GE(opened, 25);
    menu->close();
}

TEST_F(ProgramStart, AMissingDatabaseFileIsNamedAndNotCreated)
{
    if (isPostgres())
        GTEST_SKIP() << "a file database only";
    QTemporaryDir dir;
    m_settings.db.name = dir.filePath(QStringLiteral("no-such.db"));
    pos::CounterProgram program(m_settings, m_messages);
    EXPECT_FALSE(program.start());
    EXPECT_FALSE(QFile::exists(m_settings.db.name));
    ASSERT_EQ(m_messages.count(), 1);
    EXPECT_EQ(m_messages.last().text, QStringLiteral("데이터베이스 파일이 없습니다: ") + m_settings.db.name);
}

TEST_F(ProgramStart, ADatabaseWithoutTheSchemaSaysHowToMakeIt)
{
    if (isPostgres())
        GTEST_SKIP() << "a file database only";
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("empty.db"));
    {
        QFile empty(path);
        ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    }
    m_settings.db.name = path;
    pos::CounterProgram program(m_settings, m_messages);
    EXPECT_FALSE(program.start());
    ASSERT_EQ(m_messages.count(), 1);
    EXPECT_TRUE(m_messages.last().text.contains(QStringLiteral("pos-admin init")))
        << m_messages.last().text.toStdString();
}

// A counter whose settings require TLS from a server whose certificate its
// root does not vouch for stops before sign-on and says why.
TEST_F(ProgramStart, ATlsRefusalIsNamedBeforeSignOn)
{
    if (!isPostgres() || ClusterRootCert().isEmpty())
        GTEST_SKIP() << "needs the PostgreSQL server and its root certificate (POS_TEST_PG_CA)";
    QTemporaryDir dir;
    QString error;
    const QString other =
        MakeRootCert(dir.path(), QStringLiteral("other.crt"), QStringLiteral("other head office"), &error);
    ASSERT_FALSE(other.isEmpty()) << error.toStdString();
    m_settings.db.options += QStringLiteral(";sslmode=verify-full;sslrootcert=") + other;
    // Should the connection wrongly succeed, the sign-on dialog is closed rather than waited on.
    QObject guard;
    QTimer::singleShot(0, &guard, [] {
        if (QWidget* modal = QApplication::activeModalWidget())
            modal->close();
    });
    pos::CounterProgram program(m_settings, m_messages);
    EXPECT_FALSE(program.start());
    ASSERT_EQ(m_messages.count(), 1) << m_messages.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(m_messages.last().caption, QStringLiteral("데이터베이스 연결 오류"));
    const QString text = m_messages.last().text;
    EXPECT_TRUE(text.startsWith(QStringLiteral("데이터베이스 서버와 TLS 보안 연결을 맺지 못했습니다.")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("certificate verify failed"))) << text.toStdString();
}

} // namespace
