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

// Runs the form against a database, sending Qt key and mouse events and then checking three
// things: what the boxes show, which message boxes were recorded, and what the row holds. A test
// stores its customers and changes its settings before open(), because the list is read as the
// form is built. Boxes are found by object name, so renaming a widget in the form breaks tests at
// run time. Most keys go to whichever widget has the focus, so the focus checks between steps also
// guard the keys that follow. The later parameterized fixtures reuse this setup with an unusable
// key or with stored values that cannot be opened.
class CustomerScreen : public RegistrationScreenTest
{
protected:
    void SetUp() override
    {
        RegistrationScreenTest::SetUp();
        // The key is stored as base64 text with a trailing newline, so reading the file has to
        // cope with the line end.
        m_settings.residentKeyFile = writeFile("resident.key", residentKey().toBase64() + "\n");
        // A chain with a legal basis keeps resident numbers (off by default).
        m_settings.residentNumbers = true;
        useSettings();
    }

    // Returns an empty name when nothing has the focus, so a lost focus shows up as a failed
    // comparison and not as a null access.
    QString focusName() const
    {
        QWidget* f = QApplication::focusWidget();
        return f ? f->objectName() : QString();
    }
    // Puts the focus on the box as if the clerk had tabbed into it, so the box's focus handling
    // runs before the first key. With an empty text it just enters the box, which several tests
    // use to open a box without changing it.
    void type(const char* box, const QString& text)
    {
        QWidget* w = find(box);
        w->setFocus(Qt::TabFocusReason);
        typeKeys(w, text);
    }
    // Enter goes to the focused widget and not to a named box, so a run of enter() calls follows
    // the order in which the screen itself moves the focus.
    void enter() { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return); }
    void key(Qt::Key k) { QTest::keyClick(QApplication::focusWidget(), k); }
    QString text(const char* box) const { return find<QLineEdit>(box)->text(); }
    QString value(const char* box) const { return find<DateEdit>(box)->value(); }
    QTableWidget* list() const { return find<QTableWidget>("customerList"); }
    // The date comes from the database server through the dialect's own SQL, not from the test
    // machine's clock, and in the same form as the date boxes and date columns it is compared
    // with.
    QString today() { return scalar(session().dialect().serverDateSelect(QStringLiteral("d"))); }
    // Stores three rows, two of them for store A1001. They go in with 최유진 before 김민준, so a list in
    // insertion order would fail the order checks. 강하은 of store A1002 sorts before both by name,
    // so a list that did not filter by store would show her in row 0. The two resident numbers are
    // in clear, as rows from before encryption are.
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
};

TEST_F(CustomerScreen, OpensOnTheStoresCustomersByNameWithTheFirstInTheBoxes)
{
    addTwoCustomers();
    {
        // The first customer fills the boxes before the list ever has the focus.
        TZZ00130AForm hidden(*m_services);
        // This form is never shown, so the record must be filled by the constructor itself and not
        // by a show or focus event.
        EXPECT_EQ(hidden.record().code, QStringLiteral("A1001-0001"));
        // record() carries the whole number, while the box and the list show the masked form of
        // the same value.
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

// Follows the clerk's path through an empty store, from the new-code button to Enter in the remark
// box. Enter leads from name to resident number, purchase amount, status, join date and then sex,
// and each focus check confirms the box that the next keys are meant for.
TEST_F(CustomerScreen, ANewCustomerTypedByKeysIsRegistered)
{
    open();
    EXPECT_EQ(list()->rowCount(), 0);
    QTest::mouseClick(find<QToolButton>("newCodeButton"), Qt::LeftButton);
    // The store has no customers yet, so the code is the store code plus the first serial, 0001.
    EXPECT_EQ(text("customerCode"), QStringLiteral("A1001-0001"));
    EXPECT_EQ(focusName(), QStringLiteral("name"));
    EXPECT_TRUE(m_form->isNewCustomer());

    typeKeys(find("name"), QStringLiteral("홍길동"));
    enter();
    EXPECT_EQ(focusName(), QStringLiteral("residentNumber"));
    typeKeys(find("residentNumber"), QStringLiteral("8503121234567"));
    EXPECT_EQ(text("residentNumber"), QStringLiteral("850312-1234567")) << "whole while editing";
    enter();
    // The mask keeps the six birth digits and the seventh digit and turns the last six into stars:
    // 8503121234567 becomes 850312-1******.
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
    // The entries read as code, colon, label, as in "0:남", so typing 1 selects the entry that
    // starts with that code. Only the code is stored, which is why the column is later expected to
    // hold "1".
    QTest::keyClick(find("sex"), Qt::Key_1);
    enter();
    EXPECT_EQ(focusName(), QStringLiteral("birthDate"));
    typeKeys(find("birthDate"), QStringLiteral("19850312"));
    type("homePostcode", QStringLiteral("06236"));
    // Enter in the postcode box looks the code up, fills both address lines and leaves the focus
    // on the second one, ready for the building or flat number.
    enter();
    EXPECT_EQ(text("homeAddress1"), QStringLiteral("서울특별시 강남구 역삼동"));
    EXPECT_EQ(text("homeAddress2"), QStringLiteral("테헤란로 152"));
    EXPECT_EQ(focusName(), QStringLiteral("homeAddress2"));
    // Moves the cursor to the end and drops any selection, so the next keys are added to the
    // looked-up text instead of replacing it. The result is "테헤란로 152 101동".
    find<QLineEdit>("homeAddress2")->end(false);
    typeKeys(find("homeAddress2"), QStringLiteral(" 101동"));
    type("remark", QStringLiteral("VIP"));
    enter(); // Enter in the remark box registers

    // One message for the whole walk means that no lookup, date or key warning came up on the way.
    // The assertion also stops the test before last() is asked of an empty list.
    ASSERT_EQ(messages().count(), 1) << messages().texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(messages().last().kind, QStringLiteral("plain"));
    EXPECT_EQ(messages().last().text, QStringLiteral("[공통고객정보] 등록되었습니다......"));
    EXPECT_EQ(messages().last().caption, QStringLiteral("확인"));
    const QString code = QStringLiteral("A1001-0001");
    EXPECT_EQ(column(code, QStringLiteral("성명")), QStringLiteral("홍길동"));
    // The column holds an encrypted value, so the number is compared after opening it for this
    // customer's code.
    EXPECT_EQ(openedResidentNumber(code), QStringLiteral("8503121234567"));
    EXPECT_EQ(column(code, QStringLiteral("성별")), QStringLiteral("1"));
    EXPECT_EQ(column(code, QStringLiteral("생년월일")), QStringLiteral("19850312"));
    EXPECT_EQ(column(code, QStringLiteral("가입일자")), today());
    EXPECT_EQ(column(code, QStringLiteral("고객상태")), QStringLiteral("0"));
    EXPECT_EQ(column(code, QStringLiteral("자택우편번호")), QStringLiteral("06236"));
    EXPECT_EQ(column(code, QStringLiteral("자택주소2")), QStringLiteral("테헤란로 152 101동"));
    // The clerk never types the district; the save fills its column along with the address, here
    // 강남구 from "서울특별시 강남구 역삼동".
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
    // Moving the list's current row loads that customer into the boxes, so Down from row 0 brings
    // up A1001-0002.
    QTest::keyClick(list(), Qt::Key_Down);
    EXPECT_EQ(text("customerCode"), QStringLiteral("A1001-0002"));
    EXPECT_EQ(text("workplace"), QStringLiteral("옛 직장"));
    // Passing through the postcode box keeps the stored address.
    type("homePostcode", QString());
    key(Qt::Key_Tab);
    EXPECT_EQ(text("homeAddress2"), QStringLiteral("래미안 12동"));
    // The box still holds the old workplace; it is emptied first so that the typed text stands
    // alone.
    find<QLineEdit>("workplace")->clear();
    type("workplace", QStringLiteral("새 직장"));
    key(Qt::Key_F3);
    EXPECT_EQ(messages().last().text, QStringLiteral("[공통고객정보] 등록되었습니다......"));
    // The save replaces the stored customer under the same code, so exactly one row must remain.
    EXPECT_EQ(count(QStringLiteral("공통고객정보 WHERE 고객코드 = 'A1001-0002'")), 1);
    EXPECT_EQ(column(QStringLiteral("A1001-0002"), QStringLiteral("직장명")), QStringLiteral("새 직장"));
    // The number kept in clear from before encryption is encrypted by the save.
    EXPECT_EQ(openedResidentNumber(QStringLiteral("A1001-0002")), QStringLiteral("8806302123456"));
    EXPECT_EQ(column(QStringLiteral("A1001-0002"), QStringLiteral("자택주소2")),
              QStringLiteral("래미안 12동"));
    // The customer was stored with 700 points and has zero after the save: the replace does not
    // carry the points over, unlike the address checked above.
    EXPECT_EQ(Fixed4::fromText(column(QStringLiteral("A1001-0002"), QStringLiteral("포인트"))), Fixed4());
    EXPECT_EQ(list()->currentRow(), 1);
    EXPECT_EQ(text("customerCode"), QStringLiteral("A1001-0002"));
}

TEST_F(CustomerScreen, DeleteAsksFirst)
{
    addTwoCustomers();
    open();
    // The reply has to be set before the key is sent, because the question is asked and answered
    // while the key event is still being handled.
    messages().answer(false);
    key(Qt::Key_F4);
    EXPECT_EQ(messages().last().kind, QStringLiteral("ask"));
    EXPECT_EQ(messages().last().text, QStringLiteral(" 정말 삭제하시겠습니까?"));
    // The count covers the whole table, so it includes the customer of store A1002: three rows
    // before and three after a refused delete.
    EXPECT_EQ(count(QStringLiteral("공통고객정보")), 3);

    messages().answer(true);
    key(Qt::Key_F4);
    EXPECT_EQ(messages().last().text, QStringLiteral("[공통고객정보] 삭제되었습니다......"));
    EXPECT_EQ(count(QStringLiteral("공통고객정보 WHERE 고객코드 = 'A1001-0001'")), 0);
    ASSERT_EQ(list()->rowCount(), 1);
    // After a delete the list is read again and the next customer moves into the boxes, so they do
    // not keep showing the deleted one.
    EXPECT_EQ(text("customerCode"), QStringLiteral("A1001-0002"));
}

TEST_F(CustomerScreen, DeletingACustomerAnotherCounterDeletedSaysSo)
{
    addTwoCustomers();
    open();
    ASSERT_EQ(text("customerCode"), QStringLiteral("A1001-0001"));
    // Deletes the row behind the form's back. The form still lists the customer and holds its
    // code, as a counter does when another one was quicker.
    execSql(QStringLiteral("DELETE FROM 공통고객정보 WHERE 고객코드 = 'A1001-0001'"));
    messages().answer(true);
    key(Qt::Key_F4);
    // Compares the complete sequence: the question, then the warning, and no success message in
    // between or after.
    EXPECT_EQ(
        messages().texts(),
        (QStringList{" 정말 삭제하시겠습니까?",
                     "[공통고객정보] 고객코드 A1001-0001 은(는) 저장되어 있지 않습니다. 다른 단말기에서 "
                     "이미 삭제되었거나 등록되지 않은 고객입니다."}));
    EXPECT_EQ(messages().last().kind, QStringLiteral("warning"));
    ASSERT_EQ(list()->rowCount(), 1);
    EXPECT_EQ(text("customerCode"), QStringLiteral("A1001-0002"));
    // Three customers were stored and one was deleted directly, so two left shows that F4 removed
    // nobody else.
    EXPECT_EQ(count(QStringLiteral("공통고객정보")), 2);
}

TEST_F(CustomerScreen, PostcodesFillAndEmptyTheAddress)
{
    open();
    QTest::mouseClick(find<QToolButton>("newCodeButton"), Qt::LeftButton);
    // An unknown postcode empties the postcode and both lines.
    find<QLineEdit>("workAddress2")->setText(QStringLiteral("남은 글"));
    type("workPostcode", QStringLiteral("999999"));
    key(Qt::Key_Tab);
    // Only the digits are compared, so separators that the box may show in its text do not count
    // as content.
    EXPECT_EQ(digitsOnly(text("workPostcode")), QString());
    EXPECT_EQ(text("workAddress1"), QString());
    EXPECT_EQ(text("workAddress2"), QString());

    // By place name: one row fills the address.
    type("homeAddress2", QStringLiteral("남대문"));
    // While the address is empty, Enter in its second line searches by the place name typed there.
    // One match is taken at once, without the pick list.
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
    // Two places match; Down moves to the second, so Return must take 135091 and not the first
    // row.
    QTest::keyClick(pick, Qt::Key_Down);
    QTest::keyClick(pick, Qt::Key_Return);
    EXPECT_FALSE(pick->isVisible());
    EXPECT_EQ(digitsOnly(text("workPostcode")), QStringLiteral("135091"));
    EXPECT_EQ(text("workAddress1"), QStringLiteral("서울특별시 강남구 삼성2동"));
    EXPECT_EQ(focusName(), QStringLiteral("workAddress2"));
    // Both addresses share one pick list, so this checks that the choice went to the address that
    // opened it.
    EXPECT_EQ(text("homeAddress1"), QStringLiteral("서울특별시 중구 남대문로")) << "home unchanged";
}

// Meets the refusals one by one: no code, no name, an impossible date, and a resident number that
// is too short. F3 stops at the first problem and puts the focus where it can be corrected, so
// each step must first satisfy the check before it.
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
    // Eight digits are there, but month 13 and day 40 do not exist. The date is checked on leaving
    // the box, which is then emptied, so no half-valid date can reach a save.
    type("birthDate", QStringLiteral("19851340"));
    key(Qt::Key_Tab);
    EXPECT_EQ(messages().last().text, QStringLiteral("[*] 잘못된 날짜입니다."));
    EXPECT_TRUE(value("birthDate").isEmpty());

    // Eight of the thirteen digits. The box accepts a partial number while it is typed; it is F3
    // that refuses it.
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
    // With status 1 Enter stops at the withdrawal date, where a joined customer's goes straight on
    // to sex. Entering the empty box fills in today.
    enter();
    EXPECT_EQ(focusName(), QStringLiteral("leaveDate"));
    EXPECT_EQ(value("leaveDate"), today());
}

TEST_F(CustomerScreen, AFailedRegisterKeepsWhatWasTyped)
{
    open();
    QTest::mouseClick(find<QToolButton>("newCodeButton"), Qt::LeftButton);
    typeKeys(find("name"), QStringLiteral("홍길동"));
    // The table disappears only after the form has read its list and handed out a code, so the
    // failure falls on the save alone.
    execSql(QStringLiteral("ALTER TABLE 공통고객정보 RENAME TO 고객정보_보관"));
    key(Qt::Key_F3);
    EXPECT_TRUE(messages().texts().contains(QStringLiteral("[공통고객정보] 등록이 취소되었습니다......")))
        << messages().texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(messages().last().caption, QStringLiteral("오류"));
    EXPECT_EQ(text("name"), QStringLiteral("홍길동"));
    EXPECT_EQ(text("customerCode"), QStringLiteral("A1001-0001"));
    EXPECT_TRUE(session().isConnected());
    // The failed save has to end its transaction. PostgreSQL refuses further statements in a
    // failed transaction until it is rolled back, so one left open would block the next attempt.
    EXPECT_FALSE(session().inTransaction());
}

// Two counters of the store press the new-code button at the same moment.
TEST_F(CustomerScreen, TheSecondCounterGetsTheNextCodeAndIsTold)
{
    open();
    std::unique_ptr<Session> other = openSecondSession();
    RecordingMessages otherMessages;
    // The second counter has its own connection and its own message recorder, so what each clerk
    // is told can be checked separately.
    AppServices otherServices{*other, context(), otherMessages, m_settings, services().trace};
    TZZ00130AForm second(otherServices);
    // The form lives on the stack; deleting itself on close would free memory it does not own.
    second.setAttribute(Qt::WA_DeleteOnClose, false);

    QTest::mouseClick(find<QToolButton>("newCodeButton"), Qt::LeftButton);
    // Both forms take a code before either saves, so both start from A1001-0001. The order of the
    // two saves below decides who keeps it, and the second customer moves to A1001-0002.
    second.newCode();
    auto* secondName = second.findChild<QLineEdit*>(QStringLiteral("name"));
    secondName->setText(QStringLiteral("둘째"));
    typeKeys(find("name"), QStringLiteral("첫째"));
    m_form->registerCustomer();
    second.registerCustomer();

    // The second counter is told of its changed code before the result of the save, so the notice
    // is the first box. The assertion also guards the index used below.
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
        // Visibility is asked relative to the form, so a widget hidden inside it, such as a closed
        // pick list, is left out.
        if (!w->isVisibleTo(m_form.get()))
            continue;
        // An editable combo contains a line edit of its own. The caption belongs to the combo,
        // which the loop checks as a widget in its own right.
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

// --- resident numbers ----------------------------------------------------------------------

QStringList gridTexts(const QTableWidget* grid)
{
    // Gathers the cells row by row. A table widget returns null for a cell that was never set, and
    // such cells are skipped.
    QStringList texts;
    for (int r = 0; r < grid->rowCount(); ++r)
        for (int c = 0; c < grid->columnCount(); ++c)
            if (const QTableWidgetItem* item = grid->item(r, c))
                texts << item->text();
    return texts;
}

TEST_F(CustomerScreen, AnEncryptedNumberIsOpenedOnlyWhileItsBoxIsEdited)
{
    const QString code = QStringLiteral("A1001-0001");
    // The value is sealed for this customer's code as well as with the key; sealed for another
    // code it would not open here.
    const QString stored = sealed(QStringLiteral("8503121234567"), code);
    addCustomer(code, QStringLiteral("김민준"), QStringLiteral("A1001"), {"주민등록번호", "성별"},
                {stored, "0"});
    open();
    ASSERT_EQ(list()->rowCount(), 1);
    EXPECT_EQ(list()->item(0, 3)->text(), QStringLiteral("850312-1******"));
    // Looks through every column, not just the number's own, for the encrypted text and for the
    // last seven digits in clear.
    for (const QString& t : gridTexts(list())) {
        EXPECT_FALSE(t.contains(QStringLiteral("enc1:"))) << t.toStdString();
        EXPECT_FALSE(t.contains(QStringLiteral("1234567"))) << t.toStdString();
    }
    EXPECT_EQ(text("residentNumber"), QStringLiteral("850312-1******"));

    type("residentNumber", QString());
    EXPECT_EQ(text("residentNumber"), QStringLiteral("850312-1234567")) << "opened while edited";
    key(Qt::Key_Tab);
    EXPECT_EQ(text("residentNumber"), QStringLiteral("850312-1******"));
    EXPECT_TRUE(messages().empty()) << messages().texts().join(QLatin1Char('|')).toStdString();

    // Saved unchanged, the stored value is written back as it is.
    key(Qt::Key_F3);
    EXPECT_EQ(messages().last().text, QStringLiteral("[공통고객정보] 등록되었습니다......"));
    // The stored string itself is compared, not the number inside it, so an unchanged save must
    // hand back the very value it read.
    EXPECT_EQ(storedResidentNumber(code), stored);

    // A number typed over it is stored encrypted, also when F3 comes while
    // the box is still being edited.
    type("residentNumber", QString());
    // Selecting everything and pressing Backspace empties the opened number, so the new digits do
    // not mix with the old ones.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
    key(Qt::Key_Backspace);
    typeKeys(find("residentNumber"), QStringLiteral("9007212345678"));
    key(Qt::Key_F3);
    EXPECT_EQ(messages().last().text, QStringLiteral("[공통고객정보] 등록되었습니다......"));
    EXPECT_EQ(openedResidentNumber(code), QStringLiteral("9007212345678"));
    EXPECT_EQ(list()->item(0, 3)->text(), QStringLiteral("900721-2******"));
    EXPECT_EQ(text("residentNumber"), QStringLiteral("900721-2******"));
}

// A screen without a usable key: none configured, a file that is not there,
// a file that holds no key.
struct MissingKeyCase
{
    // Becomes the last part of the test's name, so it must be unique and made of letters, digits
    // or underscores, as GoogleTest requires.
    const char* name;
    const char* file; // nullptr: not configured
    // False together with a file name means that the path is configured but no file is created
    // there.
    bool written;
    QByteArray content;
    const char* message;
};

// GoogleTest finds this by argument-dependent lookup and prints the case name in place of the
// struct's raw bytes.
void PrintTo(const MissingKeyCase& c, std::ostream* os)
{
    *os << c.name;
}

class ScreenWithoutKey : public CustomerScreen, public ::testing::WithParamInterface<MissingKeyCase>
{
};

// Covers three customers on a screen that cannot encrypt: a new one, one whose number is in clear
// and one whose number is encrypted. The new one saves without a number, the clear one is refused,
// and the encrypted one passes through untouched.
TEST_P(ScreenWithoutKey, NoNumberIsEnteredNorStoredInClear)
{
    const MissingKeyCase& c = GetParam();
    // Replaces the valid key file that SetUp configured, and does so before open(). No file name
    // gives an empty setting, a written case gives a real file with unusable content, and the
    // remaining case a path with nothing behind it.
    m_settings.residentKeyFile = !c.file     ? QString()
                                 : c.written ? writeFile(c.file, c.content)
                                             : m_dir.filePath(QString::fromLatin1(c.file));
    const QString message = QString::fromUtf8(c.message);
    const QString stored = sealed(QStringLiteral("8503121234567"), QStringLiteral("A1001-0001"));
    addCustomer(QStringLiteral("A1001-0001"), QStringLiteral("김민준"), QStringLiteral("A1001"),
                {"주민등록번호", "성별"}, {stored, "0"});
    addCustomer(QStringLiteral("A1001-0002"), QStringLiteral("최유진"), QStringLiteral("A1001"),
                {"주민등록번호", "성별", "직장명"}, {"8806302123456", "1", "옛 직장"});
    open();
    // What cannot be opened shows as stars; a number kept in clear from
    // before encryption still shows masked.
    EXPECT_EQ(list()->item(0, 3)->text(), kUnreadableResidentNumber);
    EXPECT_EQ(list()->item(1, 3)->text(), QStringLiteral("880630-2******"));
    EXPECT_TRUE(messages().empty());

    // A new customer: the box cannot be filled and says why, once.
    QTest::mouseClick(find<QToolButton>("newCodeButton"), Qt::LeftButton);
    typeKeys(find("name"), QStringLiteral("홍길동"));
    enter();
    EXPECT_EQ(focusName(), QStringLiteral("residentNumber"));
    ASSERT_EQ(messages().count(), 1);
    EXPECT_EQ(messages().last().kind, QStringLiteral("warning"));
    EXPECT_TRUE(messages().last().text.contains(message)) << messages().last().text.toStdString();
    typeKeys(find("residentNumber"), QStringLiteral("8503121234567"));
    EXPECT_EQ(text("residentNumber"), QString());
    key(Qt::Key_Tab);
    type("residentNumber", QStringLiteral("9007212345678"));
    // Entering the box a second time adds no warning, so the count stays at one although more
    // digits were typed.
    EXPECT_EQ(messages().count(), 1);
    // Without a number the customer is saved.
    key(Qt::Key_F3);
    EXPECT_EQ(messages().last().text, QStringLiteral("[공통고객정보] 등록되었습니다......"));
    EXPECT_EQ(count(QStringLiteral("공통고객정보 WHERE 고객코드 = 'A1001-0003' AND 주민등록번호 IS NULL")),
              1);

    // The customer whose number is kept in clear cannot be saved: it would
    // be written in clear again.
    list()->setFocus();
    // The new customer 홍길동 sorts after the other two by name, so rows 0 and 1 are still 김민준 and
    // 최유진 after the save.
    list()->setCurrentCell(1, 0);
    ASSERT_EQ(text("customerCode"), QStringLiteral("A1001-0002"));
    find<QLineEdit>("workplace")->setText(QStringLiteral("새 직장"));
    key(Qt::Key_F3);
    EXPECT_EQ(messages().last().kind, QStringLiteral("error"));
    EXPECT_TRUE(messages().last().text.contains(message)) << messages().last().text.toStdString();
    // The refusal covers the whole customer: the new workplace is not written either, so no
    // half-saved row is left.
    EXPECT_EQ(column(QStringLiteral("A1001-0002"), QStringLiteral("직장명")), QStringLiteral("옛 직장"));

    // The encrypted one saves with its number as stored.
    list()->setFocus();
    list()->setCurrentCell(0, 0);
    ASSERT_EQ(text("customerCode"), QStringLiteral("A1001-0001"));
    key(Qt::Key_F3);
    EXPECT_EQ(messages().last().text, QStringLiteral("[공통고객정보] 등록되었습니다......"));
    EXPECT_EQ(storedResidentNumber(QStringLiteral("A1001-0001")), stored);
}

const MissingKeyCase kMissingKeys[] = {
    {"NotConfigured",
     nullptr,
     false,
     {},
     "주민등록번호 암호화 키가 설정되지 않아 주민등록번호를 저장할 수 없습니다."},
    {"FileMissing", "none.key", false, {}, "주민등록번호 암호화 키 파일을 읽을 수 없습니다"},
    {"NotAKey", "short.key", true, "c2hvcnQ=\n", "주민등록번호 암호화 키 파일의 형식이 올바르지 않습니다"},
};

INSTANTIATE_TEST_SUITE_P(Cases, ScreenWithoutKey, ::testing::ValuesIn(kMissingKeys),
                         [](const ::testing::TestParamInfo<MissingKeyCase>& info) {
                             return info.param.name;
                         });

// Stored values the screen's key does not open.
struct UnreadableCase
{
    const char* name;
    // Selects the key that the stored value is sealed with. The cases that fail for another reason
    // use 'k', so that the key is not what makes them unreadable.
    char keySeed;
    const char* sealedFor; // nullptr: the customer itself
    bool altered;
};

void PrintTo(const UnreadableCase& c, std::ostream* os)
{
    *os << c.name;
}

class UnreadableNumber : public CustomerScreen, public ::testing::WithParamInterface<UnreadableCase>
{
};

// Follows a number that cannot be opened through a save without typing and then a save with a new
// number. The first must leave the stored value as it is, since an empty box here means unreadable
// and not deleted; the second replaces it.
TEST_P(UnreadableNumber, ShowsAsStarsAndIsKeptUnlessANewOneIsTyped)
{
    const UnreadableCase& c = GetParam();
    const QString code = QStringLiteral("A1001-0001");
    QString stored = sealed(QStringLiteral("8503121234567"),
                            c.sealedFor ? QString::fromLatin1(c.sealedFor) : code, c.keySeed);
    // Changes one character well past the "enc1:" prefix, so the value still looks encrypted. An A
    // becomes B and anything else becomes A, so the character differs whatever was there.
    if (c.altered)
        stored[30] = stored[30] == QLatin1Char('A') ? QLatin1Char('B') : QLatin1Char('A');
    addCustomer(code, QStringLiteral("김민준"), QStringLiteral("A1001"), {"주민등록번호", "성별"},
                {stored, "0"});
    open();
    EXPECT_EQ(list()->item(0, 3)->text(), kUnreadableResidentNumber);
    EXPECT_EQ(text("residentNumber"), kUnreadableResidentNumber);

    type("residentNumber", QString());
    // Opening the screen shows stars without a message; the warning comes on entering the box.
    ASSERT_EQ(messages().count(), 1);
    EXPECT_EQ(messages().last().kind, QStringLiteral("warning"));
    EXPECT_TRUE(messages().last().text.startsWith(QStringLiteral("저장된 주민등록번호를 열 수 없습니다")))
        << messages().last().text.toStdString();
    EXPECT_EQ(digitsOnly(text("residentNumber")), QString()) << "opens as an empty box";
    key(Qt::Key_Tab);
    EXPECT_EQ(text("residentNumber"), kUnreadableResidentNumber);
    key(Qt::Key_F3);
    EXPECT_EQ(messages().last().text, QStringLiteral("[공통고객정보] 등록되었습니다......"));
    EXPECT_EQ(storedResidentNumber(code), stored) << "left as stored";

    type("residentNumber", QStringLiteral("9007212345678"));
    key(Qt::Key_F3);
    EXPECT_EQ(messages().last().text, QStringLiteral("[공통고객정보] 등록되었습니다......"));
    // The new number opens with the screen's key and this customer's code, so a readable value has
    // taken the place of the unreadable one.
    EXPECT_EQ(openedResidentNumber(code), QStringLiteral("9007212345678"));
    EXPECT_EQ(text("residentNumber"), QStringLiteral("900721-2******"));
}

// The three rows vary one thing each: the key, the stored text, and the customer code that the
// value was sealed for.
const UnreadableCase kUnreadable[] = {
    {"AnotherKey", 'z', nullptr, false},
    {"Altered", 'k', nullptr, true},
    {"CopiedFromAnotherCustomer", 'k', "A1001-0009", false},
};

INSTANTIATE_TEST_SUITE_P(Cases, UnreadableNumber, ::testing::ValuesIn(kUnreadable),
                         [](const ::testing::TestParamInfo<UnreadableCase>& info) {
                             return info.param.name;
                         });

} // namespace
