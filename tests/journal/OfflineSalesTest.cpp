// Selling while head office's server cannot be reached, driven as the
// program runs: a counter that signed on to the server once keeps a copy of
// its store's data; started again with the server out of reach (a loopback
// port nothing listens on), it signs on against the kept password hash and
// enters products from the copy.
#include "OfflineProgram.h"

#include "app/TXStrGrid.h"
#include "sales/SaleSlip.h"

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

// Two wrong passwords, then the right one, against the kept hash.
TEST_F(OfflineSales, TwoWrongPasswordsThenTheRightOneSignOnOffline)
{
    signOnOnceOnline();
    pos::CounterProgram program(unreachable(), m_messages);
    signOnWhenAsked({{QStringLiteral("A1002"), QStringLiteral("1111")},
                     {QStringLiteral("A1002"), QStringLiteral("22222")},
                     {QStringLiteral("A1002"), QStringLiteral("2222")}});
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
