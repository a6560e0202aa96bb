// Selling while head office's server cannot be reached, driven as the
// program runs: a counter that signed on to the server once keeps a copy of
// its store's data; started again with the server out of reach (a loopback
// port nothing listens on), it signs on against the kept password hash and
// enters products from the copy.
#include "OfflineProgram.h"

#include "app/TPOS1000MForm.h"
#include "app/TXStrGrid.h"
#include "journal/JournalLock.h"
#include "journal/JournalSlip.h"
#include "journal/JournalState.h"
#include "journal/SaleJournal.h"
#include "journal/SenderThread.h"
#include "reports/SheetView.h"
#include "reports/TPOS2010RFORM.h"
#include "sales/SaleSlip.h"

#include <QAction>
#include <QPushButton>
#include <QToolButton>

using namespace pos::db;
using namespace pos::app;
using pos::sales::SaleSlip;
using pos::sales::TPOS0000MForm;

namespace {

using OfflineSales = OfflineProgramTest;

// The cells item entry writes for a line (style, colour, size, prices, DC,
// amounts, category, the hidden price groups).
QStringList lineCells(const SaleSlip& slip, int row)
{
    QStringList cells;
    for (int c = SaleSlip::Style; c < SaleSlip::ColumnCount; ++c)
        cells << slip.cell(row, c);
    return cells;
}

TEST_F(OfflineSales, SignsOnFromTheCopyAndEntersProductsAsOnTheServer)
{
    // On the server: the lines two scans give, for comparison.
    QList<QStringList> online;
    {
        pos::CounterProgram program(m_settings, m_messages);
        signOnWhenAsked({{QStringLiteral("A1002"), QStringLiteral("2222")}});
        ASSERT_TRUE(program.start()) << boxes().toStdString();
        QSignalSpy filled(program.copyRefresher(), &pos::journal::StoreCopyRefresher::refreshed);
        if (program.copyRefresher()->refreshes() == 0) {
            ASSERT_TRUE(filled.wait(30000));
        }
        ASSERT_EQ(program.copyRefresher()->failures(), 0)
            << program.copyRefresher()->lastError().toStdString();
        scan(program.salesScreen(), QStringLiteral("MJ24100110100"));
        scan(program.salesScreen(), QStringLiteral("MJ24100120095"));
        ASSERT_TRUE(m_messages.empty()) << boxes().toStdString();
        online << lineCells(program.salesScreen().slip(), 1) << lineCells(program.salesScreen().slip(), 2);
        program.salesScreen().discardSlip();
    }

    pos::CounterProgram program(unreachable(), m_messages);
    signOnWhenAsked({{QStringLiteral("a1002"), QStringLiteral("2222")}});
    ASSERT_TRUE(program.start()) << boxes().toStdString();
    TPOS0000MForm& form = program.salesScreen();
    auto* dialog = form.findChild<TPOS0000SForm*>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->offline());
    EXPECT_TRUE(dialog->dateBox()->isReadOnly());
    EXPECT_TRUE(form.offline());
    EXPECT_EQ(program.context().StoreCode, QStringLiteral("A1002"));
    EXPECT_EQ(program.context().WorkDate, today());
    EXPECT_EQ(program.context().ClosingDate,
              QDate::currentDate().addDays(-7).toString(QStringLiteral("yyyyMMdd")));
    EXPECT_EQ(label(form, "storeLabel"), QStringLiteral("매장 : 신세계백화점 강남점(A1002)"));
    EXPECT_EQ(program.context().barcodeLayout.styleLength, 8);
    EXPECT_FALSE(program.context().tax.부가세구분.isEmpty());
    ASSERT_TRUE(m_messages.empty()) << boxes().toStdString();

    scan(form, QStringLiteral("MJ24100110100"));
    scan(form, QStringLiteral("MJ24100120095"));
    ASSERT_TRUE(m_messages.empty()) << boxes().toStdString();
    ASSERT_EQ(form.slip().rowCount(), 4);
    EXPECT_EQ(lineCells(form.slip(), 1), online[0]);
    EXPECT_EQ(lineCells(form.slip(), 2), online[1]);

    // Line commands work on what the copy gave.
    QTest::keyClick(form.findChild<QLineEdit*>(QStringLiteral("inputBox")), Qt::Key_F2);
    EXPECT_EQ(form.slip().cell(2, SaleSlip::Refund), QStringLiteral("V"));

    scan(form, QStringLiteral("MX99999999999"));
    ASSERT_EQ(m_messages.count(), 1);
    EXPECT_EQ(m_messages.last().text, QStringLiteral("품번이나 색상 혹은 사이즈입력 오류입니다.."));
    m_messages.clear();

    // Customers are head office's: the look-up says so and finds nobody.
    auto* name = form.findChild<QLineEdit*>(QStringLiteral("customerName"));
    name->setText(QStringLiteral("김"));
    QTest::keyClick(name, Qt::Key_Return);
    ASSERT_EQ(m_messages.count(), 1);
    EXPECT_EQ(
        m_messages.last().text,
        QStringLiteral("본사 서버에 연결할 수 없어 고객을 조회할 수 없습니다. 고객 없이 판매하십시오."));
    EXPECT_EQ(m_messages.last().caption, QStringLiteral("오프라인"));
    EXPECT_TRUE(form.findChild<QLineEdit*>(QStringLiteral("customerNo"))->text().isEmpty());
    form.discardSlip();
}

// Two slips sold with the server out of reach: both are taken into the
// journal without a customer, numbered one after the other, and the status
// line counts them. The work menu's screens, which need the server, do not
// open; ending the program asks first, and No keeps it running.
TEST_F(OfflineSales, TwoSlipsAreTakenTheLineCountsThemAndTheMenuAndExitSaySo)
{
    signOnOnceOnline();
    pos::CounterProgram program(unreachable(), m_messages);
    signOnWhenAsked({{QStringLiteral("A1002"), QStringLiteral("2222")}});
    ASSERT_TRUE(program.start()) << boxes().toStdString();
    TPOS0000MForm& form = program.salesScreen();
    auto* input = form.findChild<QLineEdit*>(QStringLiteral("inputBox"));
    auto* line = form.findChild<QLabel*>(QStringLiteral("linkStatus"));
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->text(), QStringLiteral("오프라인 · 미전송 0건"));
    EXPECT_EQ(line->accessibleName(), line->text());
    EXPECT_TRUE(line->font().bold());
    EXPECT_GE(line->font().pointSize(), 14);

    const QString first = program.context().SlipNumber;
    scan(form, QStringLiteral("MJ24100110100"));
    QTest::keyClick(input, Qt::Key_F10);
    scan(form, QStringLiteral("MJ24100120095"));
    scan(form, QStringLiteral("MJ24100110100"));
    QTest::keyClick(input, Qt::Key_F10);
    ASSERT_TRUE(m_messages.empty()) << boxes().toStdString();
    EXPECT_FALSE(form.slip().hasLine());
    EXPECT_EQ(line->text(), QStringLiteral("오프라인 · 미전송 2건"));

    bool ok = false;
    const QList<pos::journal::JournalSlip> taken =
        program.saleJournal()->pending(QStringLiteral("A1002"), 10, &ok);
    ASSERT_TRUE(ok);
    ASSERT_EQ(taken.size(), 2);
    EXPECT_EQ(taken[0].provisional, first);
    EXPECT_EQ(taken[1].provisional.toInt(), first.toInt() + 1);
    EXPECT_EQ(label(form, "slipLabel"),
              QStringLiteral("번호 : %1").arg(first.toInt() + 2, 4, 10, QLatin1Char('0')));
    EXPECT_EQ(taken[0].rows.size(), 1);
    EXPECT_EQ(taken[1].rows.size(), 2);
    const int customer = pos::journal::SaleColumn(QStringLiteral("고객코드"));
    for (const auto& slip : taken)
        for (const QStringList& row : slip.rows)
            EXPECT_TRUE(row.value(customer).isEmpty());
    EXPECT_EQ(
        count(QStringLiteral("영업판매 WHERE 매장코드 = 'A1002' AND 판매일자 = '%1' AND 전표키 IS NOT NULL")
                  .arg(today())),
        0);

    // The work menu opens, its screens do not.
    QTest::mouseClick(form.findChild<QPushButton*>(QStringLiteral("menuButton")), Qt::LeftButton);
    TPOS1000MForm* menu = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* m = qobject_cast<TPOS1000MForm*>(w); m && m->isVisible())
            menu = m;
    ASSERT_NE(menu, nullptr);
    for (const char* item : {"일일 매장 정산서", "고  객  등  록", "반  품  등  록"}) {
        m_messages.clear();
        const QList<QWidget*> before = QApplication::topLevelWidgets();
        QAction* action = menu->item(QString::fromUtf8(item));
        ASSERT_NE(action, nullptr) << item;
        action->trigger();
        QApplication::processEvents();
        ASSERT_EQ(m_messages.count(), 1) << item;
        EXPECT_EQ(m_messages.last().text, QStringLiteral("본사 서버에 연결할 수 없습니다."));
        for (QWidget* w : QApplication::topLevelWidgets())
            EXPECT_TRUE(before.contains(w) || !w->isVisible())
                << item << " opened " << w->windowTitle().toStdString();
    }
    menu->close();
    QApplication::processEvents();
    ASSERT_TRUE(form.isVisible());

    // Ending the program asks about the two slips; No keeps it running.
    m_messages.clear();
    m_messages.answer(false);
    QTest::mouseClick(form.findChild<QPushButton*>(QStringLiteral("exitButton")), Qt::LeftButton);
    ASSERT_EQ(m_messages.count(), 1);
    EXPECT_EQ(m_messages.last().kind, QStringLiteral("ask"));
    EXPECT_EQ(m_messages.last().text, QStringLiteral("미전송 판매자료가 2건 있습니다. 종료하시겠습니까?"));
    EXPECT_TRUE(form.isVisible());
    m_messages.answer(true);
    QTest::mouseClick(form.findChild<QPushButton*>(QStringLiteral("exitButton")), Qt::LeftButton);
    EXPECT_EQ(m_messages.count(), 2);
    EXPECT_FALSE(form.isVisible());
}

// The daily settlement reads head office's rows: while this counter still
// holds slips of the day that are not there, a note above the sheet says
// how many; a day without such slips, or once they went, has no note.
TEST_F(OfflineSales, TheSettlementOfADayWithUnsentSlipsSaysSo)
{
    signOnOnceOnline();
    {
        pos::CounterProgram offline(unreachable(), m_messages);
        signOnWhenAsked({{QStringLiteral("A1002"), QStringLiteral("2222")}});
        ASSERT_TRUE(offline.start()) << boxes().toStdString();
        auto* input = offline.salesScreen().findChild<QLineEdit*>(QStringLiteral("inputBox"));
        for (int i = 0; i < 2; ++i) {
            scan(offline.salesScreen(), QStringLiteral("MJ24100110100"));
            QTest::keyClick(input, Qt::Key_F10);
        }
        ASSERT_TRUE(m_messages.empty()) << boxes().toStdString();
    }
    // Back on the server, with another copy of the program holding the
    // journal's sender lock, so that the two slips stay unsent meanwhile.
    auto lock = std::make_unique<pos::journal::JournalLock>();
    ASSERT_TRUE(lock->tryLock(m_settings.journalPath));
    pos::CounterProgram program(m_settings, m_messages);
    signOnWhenAsked({{QStringLiteral("A1002"), QStringLiteral("2222")}});
    ASSERT_TRUE(program.start()) << boxes().toStdString();
    m_messages.clear();
    program.sender()->setWaits(20, 100, 50);

    auto* line = program.salesScreen().findChild<QLabel*>(QStringLiteral("linkStatus"));
    EXPECT_EQ(line->text(), QStringLiteral("온라인"));

    pos::reports::TPOS2010RFORM settlement(program.salesScreen().services());
    settlement.show();
    settlement.inquire();
    ASSERT_TRUE(settlement.unsentNote()->isVisible());
    const QString note =
        QStringLiteral("이 계산대에 아직 본사로 전송되지 않은 이 날의 판매자료가 2건 있습니다. "
                       "전송되기 전까지 아래 정산서에는 포함되지 않습니다.");
    EXPECT_EQ(settlement.unsentNote()->text(), note);
    EXPECT_EQ(settlement.unsentNote()->accessibleName(), note);
    EXPECT_LT(settlement.unsentNote()->geometry().bottom(), settlement.sheetView()->geometry().top());
    const QString sold = settlement.sheet().text(2, 2);

    settlement.dateBox()->setValue(QDate::currentDate().addDays(-1).toString(QStringLiteral("yyyyMMdd")));
    settlement.inquire();
    EXPECT_FALSE(settlement.unsentNote()->isVisible());

    // The lock released, the sender posts both; the day's sheet has them and no note.
    lock.reset();
    program.sender()->wake();
    for (int i = 0; i < 600 && program.journalState()->unsentCount() > 0; ++i)
        QTest::qWait(50);
    ASSERT_EQ(program.journalState()->unsentCount(), 0);
    settlement.dateBox()->setValue(today());
    settlement.inquire();
    EXPECT_FALSE(settlement.unsentNote()->isVisible());
    EXPECT_EQ(settlement.sheet().text(2, 2).toInt(), sold.toInt() + 2) << sold.toStdString();
    ASSERT_TRUE(m_messages.empty()) << boxes().toStdString();
}

// A store that never signed on at this counter has no hash here: it cannot
// sign on while the server is out of reach, and such tries count with the
// wrong passwords towards the three that end the program.
TEST_F(OfflineSales, AStoreNeverSignedOnHereCannotSignOnAndThreeTriesEnd)
{
    signOnOnceOnline();
    pos::CounterProgram program(unreachable(), m_messages);
    signOnWhenAsked({{QStringLiteral("A1001"), QStringLiteral("1111")},
                     {QStringLiteral("A1002"), QStringLiteral("1111")},
                     {QStringLiteral("A1001"), QStringLiteral("1111")}});
    EXPECT_FALSE(program.start());
    ASSERT_EQ(m_messages.count(), 3) << boxes().toStdString();
    const QString never =
        QStringLiteral("본사 서버에 연결할 수 없습니다. 이 계산대에서 본사 서버로 로그인한 적이 "
                       "없는 매장은 오프라인으로 로그인할 수 없습니다.");
    EXPECT_EQ(m_messages.boxes()[0].text, never);
    EXPECT_EQ(m_messages.boxes()[1].text, QStringLiteral("사용자ID와 비밀번호를 정확하게 입력하세요"));
    EXPECT_EQ(m_messages.boxes()[2].text, QStringLiteral("비밀번호가 3번 틀려 프로그램을 종료합니다"));
    EXPECT_TRUE(program.context().WorkDate.isEmpty());
}

// Two wrong passwords, then the right one, against the kept hash, typed as
// the clerk types them: Enter from box to box, Enter in the date box signs on.
TEST_F(OfflineSales, TwoWrongPasswordsThenTheRightOneSignOnOffline)
{
    signOnOnceOnline();
    pos::CounterProgram program(unreachable(), m_messages);
    signOnWhenAsked({{QStringLiteral("A1002"), QStringLiteral("1111")},
                     {QStringLiteral("A1002"), QStringLiteral("22222")},
                     {QStringLiteral("A1002"), QStringLiteral("2222")}},
                    true);
    ASSERT_TRUE(program.start()) << boxes().toStdString();
    EXPECT_EQ(m_messages.count(), 2);
    EXPECT_EQ(program.context().StoreCode, QStringLiteral("A1002"));
}

// No copy yet (the counter never signed on to the server): the connection's
// failure is shown as before and nobody signs on.
TEST_F(OfflineSales, WithoutACopyTheUnreachableServerEndsTheStart)
{
    pos::CounterProgram program(unreachable(), m_messages);
    QObject guard;
    QTimer::singleShot(0, &guard, [] {
        if (QWidget* modal = QApplication::activeModalWidget())
            modal->close();
    });
    EXPECT_FALSE(program.start());
    ASSERT_EQ(m_messages.count(), 1) << boxes().toStdString();
    EXPECT_EQ(m_messages.last().caption, QStringLiteral("데이터베이스 연결 오류"));
    EXPECT_TRUE(m_messages.last().text.contains(QStringLiteral("Connection refused"), Qt::CaseInsensitive))
        << m_messages.last().text.toStdString();
    EXPECT_EQ(program.salesScreen().findChild<TPOS0000SForm*>(), nullptr);
}

} // namespace
