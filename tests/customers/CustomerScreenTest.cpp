// The registration screen driven by keys as the clerk uses it.
#include "CustomerFixture.h"

#include "customers/ResidentNumberEdit.h"
#include "customers/TZZ00130AForm.h"

#include "app/Widgets.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

using namespace pos::db;
using namespace pos::app;
using namespace pos::customers;

namespace {

class CustomerScreen : public CustomerTest
{
protected:
    void SetUp() override
    {
        CustomerTest::SetUp();
        const QString ini = m_dir.filePath(QStringLiteral("PASSWORDMST.INI"));
        QFile f(ini);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[USERINFOR]\nUSERID=S0042\n");
        f.close();
        m_settings = services().settings;
        m_settings.operatorIniPath = ini;
        m_services = std::make_unique<AppServices>(
            AppServices{session(), context(), messages(), m_settings, services().trace});
    }

    TZZ00130AForm* open()
    {
        m_form.reset(new TZZ00130AForm(*m_services));
        m_form->setAttribute(Qt::WA_DeleteOnClose, false);
        m_form->show();
        QApplication::setActiveWindow(m_form.get());
        return m_form.get();
    }
    template <typename T = QWidget> T* find(const char* name) const
    {
        T* w = m_form->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    QString focusName() const
    {
        QWidget* f = QApplication::focusWidget();
        return f ? f->objectName() : QString();
    }
    void type(const char* box, const QString& text)
    {
        QWidget* w = find(box);
        w->setFocus(Qt::TabFocusReason);
        typeKeys(w, text);
    }
    void enter() { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return); }
    void key(Qt::Key k) { QTest::keyClick(QApplication::focusWidget(), k); }
    QString text(const char* box) const { return find<QLineEdit>(box)->text(); }
    QString value(const char* box) const { return find<DateEdit>(box)->value(); }
    QTableWidget* list() const { return find<QTableWidget>("customerList"); }
    QString today() { return scalar(session().dialect().serverDateSelect(QStringLiteral("d"))); }
    void addTwoCustomers()
    {
        addCustomer(QStringLiteral("A1001-0002"), QStringLiteral("최유진"), QStringLiteral("A1001"),
                    {"주민등록번호", "성별", "직장명", "자택우편번호", "자택주소1", "자택주소2", "포인트"},
                    {"8806302123456", "1", "옛 직장", "135090", "서울특별시 강남구 삼성동", "래미안 12동",
                     Fixed4::fromInt(700)});
        addCustomer(QStringLiteral("A1001-0001"), QStringLiteral("김민준"), QStringLiteral("A1001"),
                    {"주민등록번호", "성별", "고객상태"}, {"8503121234567", "0", "0"});
        addCustomer(QStringLiteral("A1002-0001"), QStringLiteral("강하은"), QStringLiteral("A1002"));
    }

    QTemporaryDir m_dir;
    Settings m_settings;
    std::unique_ptr<AppServices> m_services;
    std::unique_ptr<TZZ00130AForm> m_form;
};

TEST_F(CustomerScreen, OpensOnTheStoresCustomersByNameWithTheFirstInTheBoxes)
{
    addTwoCustomers();
    {
        // The first customer fills the boxes before the list ever has the focus.
        TZZ00130AForm hidden(*m_services);
        EXPECT_EQ(hidden.record().code, QStringLiteral("A1001-0001"));
        EXPECT_EQ(hidden.record().residentNumber, QStringLiteral("8503121234567"));
    }
    open();
    EXPECT_EQ(m_form->windowTitle(), QStringLiteral("[ZZ00130A] 코드관리 -> 고객 등록"));
    ASSERT_EQ(list()->rowCount(), 2);
    EXPECT_EQ(list()->item(0, 1)->text(), QStringLiteral("김민준"));
    EXPECT_EQ(list()->item(1, 1)->text(), QStringLiteral("최유진"));
    EXPECT_EQ(text("customerCode"), QStringLiteral("A1001-0001"));
    EXPECT_EQ(find<QComboBox>("mainStore")->currentText(), QStringLiteral("A1001:롯데백화점 본점"));
    EXPECT_EQ(find<QComboBox>("sex")->currentText(), QStringLiteral("0:남"));
    // The resident number is never shown whole outside its box's editing.
    EXPECT_EQ(text("residentNumber"), QStringLiteral("850312-1******"));
    EXPECT_EQ(list()->item(0, 3)->text(), QStringLiteral("850312-1******"));
    EXPECT_FALSE(m_form->isNewCustomer());

    // Opening changes no table: the column upgrade is pos-admin's.
    EXPECT_EQ(count(QStringLiteral("공통기초코드 WHERE 구분 = 'QQ'")), 0);
    EXPECT_EQ(m_form->operatorId(), QStringLiteral("S0042"));
}

TEST_F(CustomerScreen, ANewCustomerTypedByKeysIsRegistered)
{
    open();
    EXPECT_EQ(list()->rowCount(), 0);
    QTest::mouseClick(find<QToolButton>("newCodeButton"), Qt::LeftButton);
    EXPECT_EQ(text("customerCode"), QStringLiteral("A1001-0001"));
    EXPECT_EQ(focusName(), QStringLiteral("name"));
    EXPECT_TRUE(m_form->isNewCustomer());

    typeKeys(find("name"), QStringLiteral("홍길동"));
    enter();
    EXPECT_EQ(focusName(), QStringLiteral("residentNumber"));
    typeKeys(find("residentNumber"), QStringLiteral("8503121234567"));
    EXPECT_EQ(text("residentNumber"), QStringLiteral("850312-1234567")) << "whole while editing";
    enter();
    EXPECT_EQ(text("residentNumber"), QStringLiteral("850312-1******"));
    EXPECT_EQ(focusName(), QStringLiteral("purchaseAmount"));
    enter();
    EXPECT_EQ(focusName(), QStringLiteral("status"));
    enter();
    EXPECT_EQ(focusName(), QStringLiteral("joinDate"));
    EXPECT_EQ(value("joinDate"), today()) << "entering an empty join date fills in today";
    enter();
    // A joined customer has no withdrawal date: the box is passed over.
    EXPECT_EQ(focusName(), QStringLiteral("sex"));
    EXPECT_TRUE(value("leaveDate").isEmpty());
    QTest::keyClick(find("sex"), Qt::Key_1);
    enter();
    EXPECT_EQ(focusName(), QStringLiteral("birthDate"));
    typeKeys(find("birthDate"), QStringLiteral("19850312"));
    type("homePostcode", QStringLiteral("135090"));
    enter();
    EXPECT_EQ(text("homeAddress1"), QStringLiteral("서울특별시 강남구 삼성동"));
    EXPECT_EQ(text("homeAddress2"), QStringLiteral("테헤란로 517"));
    EXPECT_EQ(focusName(), QStringLiteral("homeAddress2"));
    find<QLineEdit>("homeAddress2")->end(false);
    typeKeys(find("homeAddress2"), QStringLiteral(" 101동"));
    type("remark", QStringLiteral("VIP"));
    enter(); // Enter in the remark box registers

    ASSERT_EQ(messages().count(), 1) << messages().texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(messages().last().kind, QStringLiteral("plain"));
    EXPECT_EQ(messages().last().text, QStringLiteral("[공통고객정보] 등록되었습니다......"));
    EXPECT_EQ(messages().last().caption, QStringLiteral("확인"));
    const QString code = QStringLiteral("A1001-0001");
    EXPECT_EQ(column(code, QStringLiteral("성명")), QStringLiteral("홍길동"));
    EXPECT_EQ(column(code, QStringLiteral("주민등록번호")), QStringLiteral("8503121234567"));
    EXPECT_EQ(column(code, QStringLiteral("성별")), QStringLiteral("1"));
    EXPECT_EQ(column(code, QStringLiteral("생년월일")), QStringLiteral("19850312"));
    EXPECT_EQ(column(code, QStringLiteral("가입일자")), today());
    EXPECT_EQ(column(code, QStringLiteral("고객상태")), QStringLiteral("0"));
    EXPECT_EQ(column(code, QStringLiteral("자택우편번호")), QStringLiteral("135090"));
    EXPECT_EQ(column(code, QStringLiteral("자택주소2")), QStringLiteral("테헤란로 517 101동"));
    EXPECT_EQ(column(code, QStringLiteral("자택시구읍")), QStringLiteral("강남구"));
    EXPECT_EQ(column(code, QStringLiteral("비고")), QStringLiteral("VIP"));
    EXPECT_EQ(column(code, QStringLiteral("입력사번")), QStringLiteral("S0042"));
    EXPECT_EQ(column(code, QStringLiteral("주거래처매장")), QStringLiteral("A1001"));
    // The list moved to the customer, who is now a stored one.
    ASSERT_EQ(list()->rowCount(), 1);
    EXPECT_EQ(list()->currentRow(), 0);
    EXPECT_FALSE(m_form->isNewCustomer());
    EXPECT_EQ(focusName(), QStringLiteral("newCodeButton"));
}

TEST_F(CustomerScreen, AChosenCustomerIsReplacedInOneRow)
{
    addTwoCustomers();
    open();
    list()->setFocus();
    QTest::keyClick(list(), Qt::Key_Down);
    EXPECT_EQ(text("customerCode"), QStringLiteral("A1001-0002"));
    EXPECT_EQ(text("workplace"), QStringLiteral("옛 직장"));
    // Passing through the postcode box keeps the stored address.
    type("homePostcode", QString());
    key(Qt::Key_Tab);
    EXPECT_EQ(text("homeAddress2"), QStringLiteral("래미안 12동"));
    find<QLineEdit>("workplace")->clear();
    type("workplace", QStringLiteral("새 직장"));
    key(Qt::Key_F3);
    EXPECT_EQ(messages().last().text, QStringLiteral("[공통고객정보] 등록되었습니다......"));
    EXPECT_EQ(count(QStringLiteral("공통고객정보 WHERE 고객코드 = 'A1001-0002'")), 1);
    EXPECT_EQ(column(QStringLiteral("A1001-0002"), QStringLiteral("직장명")), QStringLiteral("새 직장"));
    EXPECT_EQ(column(QStringLiteral("A1001-0002"), QStringLiteral("주민등록번호")),
              QStringLiteral("8806302123456"));
    EXPECT_EQ(column(QStringLiteral("A1001-0002"), QStringLiteral("자택주소2")),
              QStringLiteral("래미안 12동"));
    EXPECT_EQ(Fixed4::fromText(column(QStringLiteral("A1001-0002"), QStringLiteral("포인트"))), Fixed4());
    EXPECT_EQ(list()->currentRow(), 1);
    EXPECT_EQ(text("customerCode"), QStringLiteral("A1001-0002"));
}

TEST_F(CustomerScreen, DeleteAsksFirst)
{
    addTwoCustomers();
    open();
    messages().answer(false);
    key(Qt::Key_F4);
    EXPECT_EQ(messages().last().kind, QStringLiteral("ask"));
    EXPECT_EQ(messages().last().text, QStringLiteral(" 정말 삭제하시겠습니까?"));
    EXPECT_EQ(count(QStringLiteral("공통고객정보")), 3);

    messages().answer(true);
    key(Qt::Key_F4);
    EXPECT_EQ(messages().last().text, QStringLiteral("[공통고객정보] 삭제되었습니다......"));
    EXPECT_EQ(count(QStringLiteral("공통고객정보 WHERE 고객코드 = 'A1001-0001'")), 0);
    ASSERT_EQ(list()->rowCount(), 1);
    EXPECT_EQ(text("customerCode"), QStringLiteral("A1001-0002"));
}

TEST_F(CustomerScreen, PostcodesFillAndEmptyTheAddress)
{
    open();
    QTest::mouseClick(find<QToolButton>("newCodeButton"), Qt::LeftButton);
    // An unknown postcode empties the postcode and both lines.
    find<QLineEdit>("workAddress2")->setText(QStringLiteral("남은 글"));
    type("workPostcode", QStringLiteral("999999"));
    key(Qt::Key_Tab);
    EXPECT_EQ(digitsOnly(text("workPostcode")), QString());
    EXPECT_EQ(text("workAddress1"), QString());
    EXPECT_EQ(text("workAddress2"), QString());

    // By place name: one row fills the address.
    type("homeAddress2", QStringLiteral("남대문"));
    enter();
    EXPECT_EQ(digitsOnly(text("homePostcode")), QStringLiteral("100011"));
    EXPECT_EQ(text("homeAddress1"), QStringLiteral("서울특별시 중구 남대문로"));
    EXPECT_EQ(text("homeAddress2"), QStringLiteral("남대문로 81"));
    // With an address there, Enter moves on to the office postcode.
    enter();
    EXPECT_EQ(focusName(), QStringLiteral("workPostcode"));

    // Several rows: the pick list serves the office address.
    type("workAddress2", QStringLiteral("삼성"));
    enter();
    auto* pick = find<QTableWidget>("postcodeList");
    ASSERT_TRUE(pick->isVisible());
    EXPECT_EQ(pick->rowCount(), 2);
    QTest::keyClick(pick, Qt::Key_Down);
    QTest::keyClick(pick, Qt::Key_Return);
    EXPECT_FALSE(pick->isVisible());
    EXPECT_EQ(digitsOnly(text("workPostcode")), QStringLiteral("135091"));
    EXPECT_EQ(text("workAddress1"), QStringLiteral("서울특별시 강남구 삼성2동"));
    EXPECT_EQ(focusName(), QStringLiteral("workAddress2"));
    EXPECT_EQ(text("homeAddress1"), QStringLiteral("서울특별시 중구 남대문로")) << "home unchanged";
}

TEST_F(CustomerScreen, BadInputStopsWithAMessageAndWritesNothing)
{
    open();
    key(Qt::Key_F3);
    EXPECT_EQ(messages().last().text, QStringLiteral("고객코드를 입력하십시요!......"));
    EXPECT_EQ(focusName(), QStringLiteral("newCodeButton"));

    QTest::mouseClick(find<QToolButton>("newCodeButton"), Qt::LeftButton);
    key(Qt::Key_F3);
    EXPECT_EQ(messages().last().text, QStringLiteral("[성명]를 입력하십시요!......"));
    EXPECT_EQ(messages().last().caption, QStringLiteral("오류"));
    EXPECT_EQ(focusName(), QStringLiteral("name"));

    type("name", QStringLiteral("홍길동"));
    type("birthDate", QStringLiteral("19851340"));
    key(Qt::Key_Tab);
    EXPECT_EQ(messages().last().text, QStringLiteral("[*] 잘못된 날짜입니다."));
    EXPECT_TRUE(value("birthDate").isEmpty());

    type("residentNumber", QStringLiteral("85031212"));
    key(Qt::Key_F3);
    EXPECT_TRUE(messages().last().text.startsWith(QStringLiteral("[주민번호] 13자리")));
    EXPECT_EQ(focusName(), QStringLiteral("residentNumber"));
    EXPECT_EQ(count(QStringLiteral("공통고객정보")), 0);
    EXPECT_EQ(text("name"), QStringLiteral("홍길동")) << "the boxes keep what was typed";
}

TEST_F(CustomerScreen, AWithdrawnCustomerGetsTodayAsWithdrawalDate)
{
    open();
    QTest::mouseClick(find<QToolButton>("newCodeButton"), Qt::LeftButton);
    auto* status = find<QComboBox>("status");
    status->setFocus();
    QTest::keyClick(status, Qt::Key_1);
    EXPECT_EQ(status->currentText(), QStringLiteral("1:탈퇴"));
    enter();
    EXPECT_EQ(focusName(), QStringLiteral("joinDate"));
    enter();
    EXPECT_EQ(focusName(), QStringLiteral("leaveDate"));
    EXPECT_EQ(value("leaveDate"), today());
}

TEST_F(CustomerScreen, AFailedRegisterKeepsWhatWasTyped)
{
    open();
    QTest::mouseClick(find<QToolButton>("newCodeButton"), Qt::LeftButton);
    typeKeys(find("name"), QStringLiteral("홍길동"));
    execSql(QStringLiteral("ALTER TABLE 공통고객정보 RENAME TO 고객정보_보관"));
    key(Qt::Key_F3);
    EXPECT_TRUE(messages().texts().contains(QStringLiteral("[공통고객정보] 등록이 취소되었습니다......")))
        << messages().texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(messages().last().caption, QStringLiteral("오류"));
    EXPECT_EQ(text("name"), QStringLiteral("홍길동"));
    EXPECT_EQ(text("customerCode"), QStringLiteral("A1001-0001"));
    EXPECT_TRUE(session().isConnected());
    EXPECT_FALSE(session().inTransaction());
}

// Two counters of the store press the new-code button at the same moment.
TEST_F(CustomerScreen, TheSecondCounterGetsTheNextCodeAndIsTold)
{
    open();
    std::unique_ptr<Session> other = openSecondSession();
    RecordingMessages otherMessages;
    AppServices otherServices{*other, context(), otherMessages, m_settings, services().trace};
    TZZ00130AForm second(otherServices);
    second.setAttribute(Qt::WA_DeleteOnClose, false);

    QTest::mouseClick(find<QToolButton>("newCodeButton"), Qt::LeftButton);
    second.newCode();
    auto* secondName = second.findChild<QLineEdit*>(QStringLiteral("name"));
    secondName->setText(QStringLiteral("둘째"));
    typeKeys(find("name"), QStringLiteral("첫째"));
    m_form->registerCustomer();
    second.registerCustomer();

    ASSERT_GE(otherMessages.count(), 2);
    EXPECT_EQ(otherMessages.boxes()[0].kind, QStringLiteral("info"));
    EXPECT_TRUE(otherMessages.boxes()[0].text.contains(QStringLiteral("A1001-0002")))
        << otherMessages.boxes()[0].text.toStdString();
    EXPECT_EQ(column(QStringLiteral("A1001-0001"), QStringLiteral("성명")), QStringLiteral("첫째"));
    EXPECT_EQ(column(QStringLiteral("A1001-0002"), QStringLiteral("성명")), QStringLiteral("둘째"));
    EXPECT_EQ(second.findChild<QLineEdit*>(QStringLiteral("customerCode"))->text(),
              QStringLiteral("A1001-0002"));
}

TEST_F(CustomerScreen, EveryBoxAndButtonCarriesItsCaption)
{
    open();
    for (QWidget* w : m_form->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(m_form.get()))
            continue;
        if (qobject_cast<QLineEdit*>(w) && qobject_cast<QComboBox*>(w->parentWidget()))
            continue; // the edit part of a combo
        if (qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w)) {
            EXPECT_FALSE(w->accessibleName().isEmpty()) << w->objectName().toStdString();
        }
    }
    EXPECT_EQ(find<QToolButton>("newCodeButton")->accessibleName(), QStringLiteral("신규"));
    EXPECT_EQ(find<QPushButton>("registerButton")->text(), QStringLiteral("등록[F3]"));
    EXPECT_EQ(find<QPushButton>("deleteButton")->text(), QStringLiteral("삭제[F4]"));
    EXPECT_EQ(find<QPushButton>("closeButton")->text(), QStringLiteral("종료[F9]"));
    EXPECT_EQ(find<QLineEdit>("name")->accessibleName(), QStringLiteral("성명"));
    EXPECT_EQ(find<QLineEdit>("residentNumber")->accessibleName(), QStringLiteral("주민번호"));
}

} // namespace
