// A customer registered on the registration screen is the one the sales
// screen's customer search finds and posts with the slip.
#include "CustomerFixture.h"

#include "customers/TZZ00130AForm.h"
#include "sales/TPOS0000MForm.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

using namespace pos::app;
using namespace pos::customers;
using namespace pos::sales;

namespace {

using CustomerAcrossScreens = CustomerTest;

TEST_F(CustomerAcrossScreens, ARegisteredCustomerIsFoundByTheSalesScreen)
{
    addCustomer(QStringLiteral("A1002-0001"), QStringLiteral("홍길순"), QStringLiteral("A1002"));
    {
        TZZ00130AForm registration(services());
        registration.setAttribute(Qt::WA_DeleteOnClose, false);
        registration.show();
        QTest::mouseClick(registration.findChild<QToolButton*>(QStringLiteral("newCodeButton")),
                          Qt::LeftButton);
        auto* name = registration.findChild<QLineEdit*>(QStringLiteral("name"));
        typeKeys(name, QStringLiteral("홍길동"));
        auto* phone = registration.findChild<QLineEdit*>(QStringLiteral("homePhone"));
        phone->setFocus();
        typeKeys(phone, QStringLiteral("0212345678"));
        QTest::keyClick(phone, Qt::Key_F3);
        ASSERT_EQ(messages().last().text, QStringLiteral("[공통고객정보] 등록되었습니다......"))
            << messages().texts().join(QLatin1Char('|')).toStdString();
    }
    messages().clear();

    TPOS0000MForm sales(session(), context(), messages(), services().settings, services().trace);
    sales.show();
    auto* search = sales.findChild<QLineEdit*>(QStringLiteral("customerName"));
    search->setFocus();
    typeKeys(search, QStringLiteral("홍길"));
    QTest::keyClick(search, Qt::Key_Return);
    // Only this store's customer matches: no pick list, the customer is taken.
    EXPECT_TRUE(messages().empty()) << messages().texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(sales.findChild<QLineEdit*>(QStringLiteral("customerNo"))->text(),
              QStringLiteral("A1001-0001"));
    EXPECT_EQ(sales.findChild<QLineEdit*>(QStringLiteral("customerName"))->text(), QStringLiteral("홍길동"));
    // Shown on the counter masked in the middle, in its Korean form.
    EXPECT_EQ(sales.findChild<QLineEdit*>(QStringLiteral("phone"))->text(), QStringLiteral("02-****-5678"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT 자택전화번호 FROM 공통고객정보 WHERE 고객코드 = 'A1001-0001'")),
              QStringLiteral("0212345678"));
}

} // namespace
