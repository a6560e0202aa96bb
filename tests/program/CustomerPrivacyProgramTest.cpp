// The customer screens of the program as a clerk reaches them: signed on as
// a counter, through the work menu, on the demo data; on PostgreSQL under
// the store's own login. What the screens show and change is on record in
// the access log, and the consents are answered and re-confirmed.
#include "Program.h"

#include "RecordingMessages.h"
#include "TestDatabase.h"

#include "app/TForm2.h"
#include "app/TPOS0000SForm.h"
#include "app/TPOS1000MForm.h"
#include "app/Widgets.h"
#include "customers/TZZ00130AForm.h"
#include "db/DemoData.h"
#include "db/Settings.h"
#include "reports/TPOS2140RFORM.h"
#include "sales/TPOS0000MForm.h"

#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace pos::db;
using namespace pos::app;

namespace {

// Sets up the demo database and a counter's settings for A1001; each test makes its own program
// from them, signs on and opens one screen through the menu. The tests then read the access log
// and consent tables directly to see what the screen left there.
class CustomerPrivacyProgram : public DbTest
{
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        QString error;
        ASSERT_TRUE(FillDemoData(adminSession(), QDate::currentDate(), &error)) << error.toStdString();
        m_settings.db = storeConfig(QStringLiteral("A1001"));
        m_settings.db.createIfMissing = false;
        m_settings.traceFolder = m_dir.path();
        m_settings.journalPath = m_dir.filePath(QStringLiteral("journal.db"));
        // The operator number comes from this file. S0042 is what the tests later look for as the
        // employee in the access log and in the consent rows, so the two places have to match.
        m_settings.operatorIniPath = m_dir.filePath(QStringLiteral("PASSWORDMST.INI"));
        // The file object is local, so the text is flushed and the file closed when SetUp() ends,
        // before a test starts its program.
        QFile ini(m_settings.operatorIniPath);
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write("[USERINFOR]\nUSERID=S0042\n");
    }

    // Signs on as A1001 and opens the screen of a work-menu item, as the clerk does.
    QWidget* openFromMenu(pos::CounterProgram& program, const QString& item)
    {
        QTest::mouseClick(program.salesScreen().findChild<QPushButton*>(QStringLiteral("menuButton")),
                          Qt::LeftButton);
        TPOS1000MForm* menu = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* m = qobject_cast<TPOS1000MForm*>(w); m && m->isVisible())
                menu = m;
        EXPECT_NE(menu, nullptr);
        if (!menu)
            return nullptr;
        // Taken after the menu is open, so the menu is not mistaken for the screen it opens. The
        // result is the first visible window that was not there before, or nullptr; the caller's
        // cast settles whether it is the right kind.
        const QList<QWidget*> before = QApplication::topLevelWidgets();
        for (QAction* title : menu->menuBar()->actions())
            for (QAction* action : title->menu()->actions())
                if (action->text() == item)
                    action->trigger();
        QApplication::processEvents();
        for (QWidget* w : QApplication::topLevelWidgets())
            if (!before.contains(w) && w->isVisible())
                return w;
        return nullptr;
    }
    void signOn(pos::CounterProgram& program)
    {
        // Queued before start(), which stays inside the modal dialog until it is answered.
        QTimer::singleShot(0, [] {
            auto* dialog = qobject_cast<TPOS0000SForm*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            QTest::keyClicks(dialog->idBox(), QStringLiteral("A1001"));
            QTest::keyClicks(dialog->passwordBox(), QStringLiteral("1111"));
            QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
        });
        // A1001 has unread notices: the clerk closes them once they show.
        QTimer notices;
        // The notices are modal too, and their number and moment are not known here, so a timer
        // looks every 20 ms and closes whichever one is on top. It is local to this method and
        // ends with it; later windows of the same type are left alone.
        QObject::connect(&notices, &QTimer::timeout, [] {
            if (auto* shown = qobject_cast<TForm2*>(QApplication::activeModalWidget()))
                shown->close();
        });
        notices.start(20);
        ASSERT_TRUE(program.start()) << m_messages.texts().join(QLatin1Char('|')).toStdString();
    }

    Settings m_settings;
    QTemporaryDir m_dir;
    RecordingMessages m_messages;
};

TEST_F(CustomerPrivacyProgram, TheRegistrationScreenShowsConsentsAndLogsWhatItShows)
{
    pos::CounterProgram program(m_settings, m_messages);
    signOn(program);
    auto* form =
        qobject_cast<pos::customers::TZZ00130AForm*>(openFromMenu(program, QStringLiteral("고  객  등  록")));
    ASSERT_NE(form, nullptr);
    EXPECT_FALSE(form->residentNumbers()) << "the demo's pos.ini keeps no resident numbers";
    // The first customer by name is the demo's 김민준: DM and SMS agreed, e-mail refused.
    ASSERT_EQ(form->record().code, QStringLiteral("A1001-0001"));
    EXPECT_EQ(form->findChild<QComboBox*>(QStringLiteral("consent1"))->currentText(),
              QStringLiteral("1:동의"));
    EXPECT_EQ(form->findChild<QComboBox*>(QStringLiteral("consent3"))->currentText(),
              QStringLiteral("0:거부"));
    // The demo customer's consent is dated 100 days before today, so the expected date is worked
    // out from the current day. Only the beginning of the label is compared, since more text may
    // follow.
    const QString since = QDate::currentDate().addDays(-100).toString(QStringLiteral("yyyy-MM-dd"));
    EXPECT_TRUE(form->findChild<QLabel*>(QStringLiteral("consentStatus2"))
                    ->text()
                    .startsWith(QStringLiteral("동의 ") + since));
    // A tail for the log queries, which must already have a WHERE, as it begins with AND. On
    // PostgreSQL it also demands the store's own login account; on SQLite that condition drops
    // out.
    const QString mine =
        QStringLiteral(" AND 매장코드 = 'A1001' AND 사번 = 'S0042' AND 보고서 = 'ZZ00130A'%1")
            .arg(isPostgres() ? QStringLiteral(" AND 접속계정 = 'store_a1001'") : QString());
    // Merely opening the screen must leave two records: one for the list with its five customers
    // and one for the customer shown first.
    EXPECT_EQ(count(QStringLiteral("고객접근기록 WHERE 행위 = '목록' AND 고객수 = 5") + mine), 1);
    EXPECT_EQ(count(QStringLiteral("고객접근기록 WHERE 행위 = '조회' AND 고객코드 = 'A1001-0001'") + mine),
              1);

    // The customer withdraws the SMS consent at the counter.
    form->findChild<QComboBox*>(QStringLiteral("consent2"))->setCurrentIndex(1);
    form->registerCustomer();
    EXPECT_EQ(m_messages.last().text, QStringLiteral("[공통고객정보] 등록되었습니다......"))
        << m_messages.texts().join(QLatin1Char('|')).toStdString();
    // A withdrawal adds a row and keeps the earlier consent, so the channel now has two. Just one
    // of them is the refusal, entered under S0042.
    EXPECT_EQ(count(QStringLiteral("고객동의 WHERE 고객코드 = 'A1001-0001' AND 채널 = '2'")), 2);
    EXPECT_EQ(
        count(QStringLiteral("고객동의 WHERE 고객코드 = 'A1001-0001' AND 채널 = '2' AND 동의여부 = '0' AND "
                             "입력사번 = 'S0042'")),
        1);
    EXPECT_EQ(count(QStringLiteral("고객접근기록 WHERE 행위 = '변경' AND 고객코드 = 'A1001-0001'") + mine),
              1);
    form->close();
}

TEST_F(CustomerPrivacyProgram, TheReconfirmationListIsOnTheMenu)
{
    pos::CounterProgram program(m_settings, m_messages);
    signOn(program);
    auto* report =
        qobject_cast<pos::reports::TPOS2140RFORM*>(openFromMenu(program, QStringLiteral("동의 재확인 대상")));
    ASSERT_NE(report, nullptr);
    report->inquire();
    QStringList listed;
    // Row 1 is passed over; the customer codes are read from row 2 on.
    for (int r = 2; r <= report->sheet().maxRow(); ++r)
        listed << report->sheet().text(r, 1);
    // 0002's SMS consent is over two years old; 0004 and 0005 never answered.
    EXPECT_EQ(listed, (QStringList{"A1001-0002", "A1001-0004", "A1001-0005"}));
    // The inquiry is logged once as a whole, with the number of customers it listed, not once for
    // each customer.
    EXPECT_EQ(count(QStringLiteral("고객접근기록 WHERE 보고서 = 'POS2140R' AND 고객수 = 3")), 1);
    report->close();
}

} // namespace
