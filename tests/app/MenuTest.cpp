/*
 * Runs the work menu and the notice window with a test database behind them, checking what the
 * user sees and what the tables hold afterwards. The menu gets a catalogue that knows one screen
 * and makes plain widgets, which the fixture tracks and deletes before the base class tears down.
 * The notice tests store a notice with one acknowledgement row per store, open the window,
 * acknowledge, and read the rows back through SQL. Rows must be stored before the window is shown,
 * because its list is filled by then.
 */
#include "ScreenTest.h"

#include "app/TForm2.h"
#include "app/TPOS1000MForm.h"
#include "app/TXStrGrid.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

using namespace pos::db;
using namespace pos::app;

namespace {

class WorkMenu : public ScreenTest
{
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        // One known id is enough to see both states: 재매입현황 comes out enabled, screens outside the
        // catalogue disabled.
        m_catalog.available = [](const QString& id) { return id == QStringLiteral("TPOS2130RFORM"); };
        // The widget has no parent and is not shown here, so showing it and setting
        // WA_DeleteOnClose is left to the menu.
        m_catalog.create = [this](const QString& id) -> QWidget* {
            auto* w = new QWidget;
            w->setWindowTitle(id);
            m_opened << w;
            return w;
        };
    }
    void TearDown() override
    {
        // A QPointer turns null once its widget is gone, for instance closed with
        // WA_DeleteOnClose, and deleting null does nothing.
        for (const QPointer<QWidget>& w : std::as_const(m_opened))
            delete w.data();
        ScreenTest::TearDown();
    }
    void addNotice(const char* number, const char* title, const char* store, const char* readOn)
    {
        // One notice can go to several stores: the second call for 0003 finds the notice and adds
        // just the row for A1002.
        if (count(QStringLiteral("공지사항 WHERE 공지번호 = '%1'").arg(QString::fromLatin1(number))) == 0)
            insertRow(
                QStringLiteral("공지사항"), {"공지번호", "제목", "시작일", "종료일", "내용"},
                {number, title, "20261201", "20261231", QStringLiteral("본문 ") + QString::fromUtf8(title)});
        // An empty readOn means unread; the tests find such a row with 확인일자 IS NULL.
        insertRow(QStringLiteral("공지사항확인"), {"공지번호", "매장코드", "확인일자"},
                  {number, store, readOn});
    }

    ScreenCatalog m_catalog;
    QList<QPointer<QWidget>> m_opened;
};

TEST_F(WorkMenu, TreeCaptionsHiddenItemsAndAvailableScreens)
{
    TPOS1000MForm menu(services(), m_catalog);
    EXPECT_EQ(menu.windowTitle(), QStringLiteral("[ 작 업 메 뉴]"));
    EXPECT_EQ(menu.size(), QSize(792, 28));
    QStringList titles;
    for (QAction* a : menu.menuBar()->actions())
        titles << a->text();
    EXPECT_EQ(titles, QStringList({"영업 자료 입력", "판 매 관 리", "재 고 관 리", "고 객 관 리",
                                   "메세지 관 리", "시스템 관리"}));
    EXPECT_FALSE(menu.item(QStringLiteral("메세지 관 리"))->isVisible());
    for (const char* hidden :
         {"자료 송,수신 처리", "제품 정보 조회", "할인 기간 설정", "기초 코드 등록", "메세지 보내기"})
        EXPECT_FALSE(menu.item(QString::fromUtf8(hidden))->isVisible()) << hidden;
    for (const char* shown :
         {"환 경 설 정", "동업계 설정", "입  점  조  회", "재  고   현  황", "고 객 List"})
        EXPECT_TRUE(menu.item(QString::fromUtf8(shown))->isVisible()) << shown;
    EXPECT_TRUE(menu.item(QStringLiteral("재매입현황"))->isEnabled());
    // Visible and enabled are separate: this item was seen to be visible above and is disabled all
    // the same.
    EXPECT_FALSE(menu.item(QStringLiteral("입  점  조  회"))->isEnabled()); // not in this catalogue
    EXPECT_FALSE(menu.item(QStringLiteral("고객 DM 스티커 인쇄"))->isEnabled());
    EXPECT_TRUE(menu.item(QStringLiteral("종료(X)"))->isEnabled());
}

TEST_F(WorkMenu, ChoosingAnItemTwiceOpensTwoWindows)
{
    TPOS1000MForm menu(services(), m_catalog);
    menu.item(QStringLiteral("재매입현황"))->trigger();
    menu.item(QStringLiteral("재매입현황"))->trigger();
    ASSERT_EQ(m_opened.size(), 2);
    EXPECT_NE(m_opened[0].data(), m_opened[1].data());
    EXPECT_TRUE(m_opened[0]->isVisible());
    EXPECT_TRUE(m_opened[1]->isVisible());
    EXPECT_TRUE(m_opened[0]->testAttribute(Qt::WA_DeleteOnClose));
}

TEST_F(WorkMenu, EveryWayOfClosingHandsBackToTheSalesScreen)
{
    for (int way = 0; way < 3; ++way) {
        auto* menu = new TPOS1000MForm(services(), m_catalog);
        int handedBack = 0;
        QObject::connect(menu, &TPOS1000MForm::closed, [&handedBack] { ++handedBack; });
        menu->show();
        if (way == 0)
            menu->close(); // the window's own close command
        else if (way == 1)
            menu->item(QStringLiteral("종료(X)"))->trigger();
        else
            menu->findChild<QAction*>(QStringLiteral("closeTool"))->trigger();
        // Exactly one: a command that closes the window must not signal once for itself and again
        // for the close.
        EXPECT_EQ(handedBack, 1) << way;
        // No event loop runs here, so a deleteLater() left by the close is carried out now, before
        // the next round.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(WorkMenu, NoticesAreAcknowledgedAndMoveToThePreviousList)
{
    addNotice("0001", "연말 세일 안내", "A1001", "20261201");
    addNotice("0002", "반품 마감 안내", "A1001", "");
    addNotice("0003", "재고 실사 안내", "A1001", "");
    addNotice("0003", "재고 실사 안내", "A1002", "");
    bool ok = false;
    QString error;
    EXPECT_TRUE(HasUnreadNotices(session(), QStringLiteral("A1001"), &ok, &error));

    TForm2 form(services(), QStringLiteral("A1001"));
    form.show();
    EXPECT_EQ(form.windowTitle(), QStringLiteral("공지사항"));
    EXPECT_TRUE(form.unreadChoice()->isChecked());
    TXStrGrid* list = form.list();
    // The header row plus the two unread notices of A1001; 0001 already has its date.
    ASSERT_EQ(list->gridRowCount(), 3);
    EXPECT_EQ(list->cell(0, 0), QStringLiteral("공지번호"));
    EXPECT_EQ(list->cell(1, 0), QStringLiteral("0003")); // newest first
    EXPECT_EQ(list->cell(1, 2), QStringLiteral("20261201"));
    EXPECT_EQ(form.titleBox()->text(), QStringLiteral("재고 실사 안내"));
    EXPECT_EQ(form.textArea()->toPlainText(), QStringLiteral("본문 재고 실사 안내"));
    EXPECT_TRUE(traceFile(QStringLiteral("SQL.SQL")).contains(QStringLiteral(":p_매장코드")));

    // Acts on the notice on display, 0003, which then leaves the list: the header and 0002 make
    // two rows.
    form.acknowledge();
    EXPECT_EQ(messages().last().text, QStringLiteral("확인되었습니다"));
    EXPECT_EQ(list->gridRowCount(), 2);
    EXPECT_EQ(list->cell(1, 0), QStringLiteral("0002"));
    EXPECT_EQ(count(QStringLiteral("공지사항확인 WHERE 매장코드 = 'A1002' AND 확인일자 IS NULL")), 1);
    EXPECT_FALSE(
        scalar(QStringLiteral(
                   "SELECT 확인일자 FROM 공지사항확인 WHERE 공지번호 = '0003' AND 매장코드 = 'A1001'"))
            .isEmpty());

    // Checking the other choice reloads the list: header, 0003 just acknowledged, then 0001.
    form.previousChoice()->setChecked(true);
    ASSERT_EQ(list->gridRowCount(), 3);
    EXPECT_EQ(list->cell(1, 0), QStringLiteral("0003"));
    EXPECT_EQ(list->cell(2, 0), QStringLiteral("0001"));
}

TEST_F(WorkMenu, AStoreWithoutUnreadNoticesGetsAnEmptyList)
{
    addNotice("0001", "연말 세일 안내", "A1001", "20261201");
    bool ok = false;
    QString error;
    EXPECT_FALSE(HasUnreadNotices(session(), QStringLiteral("A1001"), &ok, &error));
    // Marks the false above as an answer and not as a failed query.
    EXPECT_TRUE(ok);
    TForm2 form(services(), QStringLiteral("A1001"));
    form.show();
    // An empty list still has two rows, the header and a blank one, so the row count alone does
    // not tell that notices exist.
    EXPECT_EQ(form.list()->gridRowCount(), 2);
    EXPECT_TRUE(form.list()->cell(1, 0).isEmpty());
    EXPECT_TRUE(form.titleBox()->text().isEmpty());
    form.acknowledge(); // nothing to acknowledge: no message, nothing written
    EXPECT_TRUE(messages().empty());
}

TEST_F(WorkMenu, AFailedAcknowledgementSaysSoAndWritesNothing)
{
    addNotice("0002", "반품 마감 안내", "A1001", "");
    TForm2 form(services(), QStringLiteral("A1001"));
    form.show();
    // Cut after show(), so the list already holds 0002 and the failure falls on the write.
    session().disconnect();
    form.acknowledge();
    EXPECT_EQ(messages().last().text, QStringLiteral("서버입력오류"));
    EXPECT_EQ(messages().last().kind, QStringLiteral("plain"));
    session().reconnect();
    EXPECT_EQ(count(QStringLiteral("공지사항확인 WHERE 확인일자 IS NULL")), 1);
}

} // namespace
