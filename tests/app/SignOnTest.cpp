/*
 * Drives the sign-on dialog through its own boxes and OK button against a test database, then
 * checks three things: the dialog's state, the session context it fills and the messages it
 * raises. The fixture stores a password and a registration period before it opens a dialog,
 * because the dialog works out the closing date as soon as it is shown. A successful sign-on sets
 * the work date, while a refused one leaves it empty. Tests that need another stored period change
 * the table first and open a second dialog on the same session, context and messages.
 */
#include "ScreenTest.h"

#include "app/Password.h"
#include "app/RegistrationLimit.h"
#include "app/TPOS0000SForm.h"
#include "app/Widgets.h"

#include <QDate>
#include <QTest>
#include <QToolButton>

using namespace pos::db;
using namespace pos::app;

namespace {

class SignOn : public ScreenTest
{
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        // A blank context means that any store code, work date or closing date found later was put
        // there by a dialog.
        context() = SessionContext();
        // The password goes in as clear text, which the test of its replacement by a hash starts
        // from.
        insertRow(QStringLiteral("환경설정"), {"매장코드", "구분", "설정값1"}, {"A1001", "PS", "1111"});
        // Must be stored before the dialog is shown: ClosingDateFollowsThePeriod expects today
        // minus 7 without any sign-on.
        insertRow(QStringLiteral("등록제한"), {"기간"}, {7});
        m_dialog = std::make_unique<TPOS0000SForm>(session(), context(), messages());
        m_dialog->show();
    }

    // Both boxes are emptied first because a failed attempt keeps the code, and typing again would
    // give A1001A1001. The date box is left alone, so a test can clear it and then attempt a
    // sign-on without a date.
    void attempt(const QString& id, const QString& password)
    {
        m_dialog->idBox()->clear();
        m_dialog->passwordBox()->clear();
        QTest::keyClicks(m_dialog->idBox(), id);
        QTest::keyClicks(m_dialog->passwordBox(), password);
        QTest::mouseClick(m_dialog->okButton(), Qt::LeftButton);
    }

    QString today() const { return QDate::currentDate().toString(QStringLiteral("yyyyMMdd")); }

    // Store A1001's right password in another dialog.
    static void attemptIn(TPOS0000SForm& dialog)
    {
        // setText replaces what the box holds, so this can be called twice on one dialog without
        // clearing it.
        dialog.idBox()->setText(QStringLiteral("A1001"));
        dialog.passwordBox()->setText(QStringLiteral("1111"));
        QTest::mouseClick(dialog.okButton(), Qt::LeftButton);
    }

    std::unique_ptr<TPOS0000SForm> m_dialog;
};

TEST_F(SignOn, TwoWrongPasswordsThenTheRightOne)
{
    EXPECT_EQ(m_dialog->dateBox()->value(), today());
    attempt(QStringLiteral("a1001"), QStringLiteral("2222"));
    attempt(QStringLiteral("a1001"), QStringLiteral("3333"));
    // One message for each wrong password and none from opening the dialog. It is an assertion
    // that stops the test because the checks below read the last message.
    ASSERT_EQ(messages().count(), 2);
    EXPECT_EQ(messages().last().text, QStringLiteral("사용자ID와 비밀번호를 정확하게 입력하세요"));
    EXPECT_EQ(messages().last().caption, QStringLiteral("입력오류"));
    EXPECT_EQ(messages().last().kind, QStringLiteral("warning"));
    // The code is kept and the next keys go into the emptied password box,
    // never in the clear into the code box.
    EXPECT_TRUE(m_dialog->passwordBox()->text().isEmpty());
    EXPECT_EQ(m_dialog->idBox()->text(), QStringLiteral("A1001"));
    // Asks the dialog for its own focus child, which Qt reports even when the window is not the
    // active one.
    EXPECT_EQ(m_dialog->focusWidget(), m_dialog->passwordBox());
    attempt(QStringLiteral("a1001"), QStringLiteral("1111"));
    EXPECT_TRUE(m_dialog->signedOn());
    EXPECT_EQ(m_dialog->result(), QDialog::Accepted);
    EXPECT_EQ(context().StoreCode, QStringLiteral("A1001")); // typed in small letters, stored in capitals
    EXPECT_EQ(context().WorkDate, today());
}

TEST_F(SignOn, ThreeWrongPasswordsEndTheProgram)
{
    for (int i = 0; i < 3; ++i)
        attempt(QStringLiteral("A1001"), QStringLiteral("9999"));
    EXPECT_EQ(messages().last().text, QStringLiteral("비밀번호가 3번 틀려 프로그램을 종료합니다"));
    EXPECT_EQ(messages().last().caption, QStringLiteral("비밀번호 오류"));
    EXPECT_EQ(messages().last().kind, QStringLiteral("error"));
    EXPECT_FALSE(m_dialog->signedOn());
    EXPECT_EQ(m_dialog->result(), QDialog::Rejected);
    // The context was blanked in SetUp, so an empty work date shows that the failed attempts wrote
    // none.
    EXPECT_TRUE(context().WorkDate.isEmpty());
}

TEST_F(SignOn, AnEmptyFieldCostsNoAttempt)
{
    attempt(QStringLiteral("A1001"), QString());
    EXPECT_EQ(messages().last().text, QStringLiteral("사용자ID와 비밀번호, 처리일자를 정확하게 입력하세요"));
    EXPECT_EQ(m_dialog->failures(), 0);
    // The password is right this time and only the date is missing, which is refused without being
    // counted either.
    m_dialog->dateBox()->clear();
    attempt(QStringLiteral("A1001"), QStringLiteral("1111"));
    EXPECT_EQ(m_dialog->failures(), 0);
    EXPECT_FALSE(m_dialog->signedOn());
    m_dialog->dateBox()->setValue(today());
    // Two refusals for empty fields and two wrong passwords make four. Had the first two counted,
    // the limit of three would have been reached before the right password was typed.
    attempt(QStringLiteral("A1001"), QStringLiteral("9999"));
    attempt(QStringLiteral("A1001"), QStringLiteral("9999"));
    attempt(QStringLiteral("A1001"), QStringLiteral("1111"));
    EXPECT_TRUE(m_dialog->signedOn());
}

TEST_F(SignOn, AClearPasswordIsReplacedByItsHashAndStillWorks)
{
    attempt(QStringLiteral("A1001"), QStringLiteral("1111"));
    ASSERT_TRUE(m_dialog->signedOn());
    const QString stored =
        scalar(QStringLiteral("SELECT 설정값1 FROM 환경설정 WHERE 매장코드 = 'A1001' AND 구분 = 'PS'"));
    EXPECT_TRUE(IsPasswordHash(stored));
    EXPECT_FALSE(stored.contains(QStringLiteral("1111")));

    TPOS0000SForm again(session(), context(), messages());
    again.show();
    QTest::keyClicks(again.idBox(), QStringLiteral("A1001"));
    QTest::keyClicks(again.passwordBox(), QStringLiteral("1111"));
    QTest::mouseClick(again.okButton(), Qt::LeftButton);
    EXPECT_TRUE(again.signedOn());
    // Signing on with a stored hash leaves it as it is; only clear text is replaced.
    EXPECT_EQ(scalar(QStringLiteral("SELECT 설정값1 FROM 환경설정 WHERE 매장코드 = 'A1001' AND 구분 = 'PS'")),
              stored);
}

TEST_F(SignOn, EnterMovesThroughTheBoxesAndSignsOn)
{
    QTest::keyClicks(m_dialog->idBox(), QStringLiteral("A1001"));
    QTest::keyClick(m_dialog->idBox(), Qt::Key_Return);
    QTest::keyClicks(m_dialog->passwordBox(), QStringLiteral("1111"));
    QTest::keyClick(m_dialog->passwordBox(), Qt::Key_Return);
    // The date box already holds today, so Return alone in the last box is enough to press on to
    // sign-on.
    QTest::keyClick(m_dialog->dateBox(), Qt::Key_Return);
    EXPECT_TRUE(m_dialog->signedOn());
}

TEST_F(SignOn, ClosingDateFollowsThePeriod)
{
    EXPECT_EQ(context().ClosingDate, QDate::currentDate().addDays(-7).toString(QStringLiteral("yyyyMMdd")));
    execSql(QStringLiteral("UPDATE 등록제한 SET 기간 = 0"));
    // The new period counts from the next sign-on only.
    EXPECT_EQ(m_dialog->closingDate(), QDate::currentDate().addDays(-7).toString(QStringLiteral("yyyyMMdd")));
    TPOS0000SForm next(session(), context(), messages());
    next.show();
    // With a period of 0 the closing date is today itself. Yesterday lies before it and is refused
    // below, while today equals it and is still allowed.
    EXPECT_EQ(context().ClosingDate, today());
    const QString yesterday = QDate::currentDate().addDays(-1).toString(QStringLiteral("yyyyMMdd"));
    EXPECT_FALSE(CheckRegistrationLimit(yesterday, context(), messages()));
    EXPECT_EQ(messages().last().text, QStringLiteral("등록제한기간입니다......"));
    EXPECT_EQ(messages().last().caption, QStringLiteral("Net Work Error"));
    EXPECT_TRUE(CheckRegistrationLimit(today(), context(), messages()));
}

// What sign-on finds in 등록제한 when the period cannot be read.
struct UnreadableLimit
{
    const char* name;
    const char* sql; // run by head office before the dialog shows
};

// Takes its parameter through WithParamInterface because the base is already a fixture. SignOn's
// SetUp therefore still runs, with a period of 7 and an open dialog, before the case's SQL removes
// the period.
class SignOnWithoutLimit : public SignOn, public ::testing::WithParamInterface<UnreadableLimit>
{
};

TEST_P(SignOnWithoutLimit, RefusesTheSignOnAndSaysWhy)
{
    // On the server the policies that hold the limit go with the table.
    const QString sql = QString::fromUtf8(GetParam().sql);
    execSql(isPostgres() && sql.startsWith(QLatin1String("DROP")) ? sql + QStringLiteral(" CASCADE") : sql);
    // SetUp's dialog has already written a closing date from the 7 days. Without this reset the
    // check for an empty one would fail on that leftover.
    context() = SessionContext();
    messages().clear();
    TPOS0000SForm dialog(session(), context(), messages());
    dialog.show();
    attemptIn(dialog);
    EXPECT_FALSE(dialog.signedOn());
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(context().WorkDate.isEmpty());
    EXPECT_TRUE(context().ClosingDate.isEmpty());
    EXPECT_EQ(dialog.failures(), 0); // the password was never the problem
    // Only the opening sentence is compared, so the message may go on with details that differ by
    // case.
    EXPECT_TRUE(messages().last().text.startsWith(
        QStringLiteral("등록제한 기간을 읽지 못해 로그인할 수 없습니다. 본사에 문의하십시오.")))
        << messages().last().text.toStdString();
    EXPECT_EQ(messages().last().caption, QStringLiteral("오류"));
    EXPECT_EQ(messages().last().kind, QStringLiteral("error"));
}

// A missing row, a NULL period and a missing table must all be refused; NULL is not taken as a
// period of 0. The names become part of the test names.
INSTANTIATE_TEST_SUITE_P(Cases, SignOnWithoutLimit,
                         ::testing::Values(UnreadableLimit{"NoRow", "DELETE FROM 등록제한"},
                                           UnreadableLimit{"NoPeriod", "UPDATE 등록제한 SET 기간 = NULL"},
                                           UnreadableLimit{"NoTable", "DROP TABLE 등록제한"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SignOn, APeriodStoredAfterTheDialogShowedIsReadAtOk)
{
    execSql(QStringLiteral("DELETE FROM 등록제한"));
    TPOS0000SForm dialog(session(), context(), messages());
    dialog.show();
    attemptIn(dialog);
    ASSERT_FALSE(dialog.signedOn());
    // Head office stores the period; the clerk presses OK again.
    insertRow(QStringLiteral("등록제한"), {"기간"}, {3});
    // The same dialog is used again, so the 3 days can only come from a fresh read at OK.
    attemptIn(dialog);
    EXPECT_TRUE(dialog.signedOn());
    EXPECT_EQ(context().ClosingDate, QDate::currentDate().addDays(-3).toString(QStringLiteral("yyyyMMdd")));
    EXPECT_EQ(dialog.closingDate(), context().ClosingDate);
}

} // namespace
