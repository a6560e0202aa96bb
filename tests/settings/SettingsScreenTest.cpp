// The settings screen driven by keys, and what its changes do to sign-on and
// the sales screen.
#include "SettingsFixture.h"

#include "app/TPOS0000SForm.h"
#include "app/Widgets.h"
#include "sales/TPOS0000MForm.h"
#include "settings/TPOS1140MForm.h"

#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

using namespace pos::app;
using namespace pos::settings;

namespace {

// Each test stores its rows before it builds a Form, because OpenForm shows the screen in its
// constructor and the checks read the boxes straight afterwards. The static helpers take the form
// as an argument, so a test can drive two screens side by side.
class SettingsScreen : public SettingsTest
{
protected:
    using Form = OpenForm<TPOS1140MForm>;
    // The name must equal the widget's object name. A wrong one is reported by child(), but
    // through EXPECT_NE, which does not stop the test, so null still comes back here.
    static QLineEdit* box(const Form& f, const char* name) { return f.child<QLineEdit>(name); }
    static void click(const Form& f, const char* name)
    {
        QTest::mouseClick(f.child<QPushButton>(name), Qt::LeftButton);
    }
    // Changes the password on the screen by keys: current, new, confirmation.
    static void changePassword(const Form& f, const QString& current, const QString& next,
                               const QString& again)
    {
        // TypeEnter puts the focus on each box itself, so this works whatever box the screen moved
        // to. It adds to the text already in a box; a caller that retries must know the boxes are
        // empty.
        TypeEnter(box(f, "password"), current);
        TypeEnter(box(f, "newPassword"), next);
        TypeEnter(box(f, "confirmPassword"), again);
    }
};

TEST_F(SettingsScreen, OpensWithTheStoredValuesAndAnEmptyPasswordBox)
{
    // The password goes in as a hash so that the search for "argon2" at the end has something it
    // could find. With clear text that loop would pass on any screen.
    addSettings(QStringLiteral("A1001"), HashPassword(QStringLiteral("1111")));
    Form f(services());
    EXPECT_EQ(f->windowTitle(), QStringLiteral("환 경 설 정 [ POS1140M ]"));
    EXPECT_EQ(box(f, "storeCode")->text(), QStringLiteral("A1001"));
    EXPECT_TRUE(box(f, "storeCode")->isReadOnly());
    EXPECT_EQ(box(f, "storeName")->text(), QStringLiteral("롯데백화점 본점"));
    EXPECT_EQ(box(f, "address2")->text(), QStringLiteral("소공로 81"));
    EXPECT_EQ(box(f, "owner")->text(), QStringLiteral("김대표"));
    EXPECT_EQ(box(f, "productCode1")->text(), QStringLiteral("0108"));
    EXPECT_EQ(box(f, "productCode3")->text(), QStringLiteral("1103"));
    EXPECT_TRUE(box(f, "productCode2")->isReadOnly());
    // Four characters are a whole layout code: two digits for the start and two for the length.
    // "0108" means eight characters from the first, "1103" three from the eleventh.
    EXPECT_EQ(box(f, "productCode1")->maxLength(), 4);
    // Row '10' holds "1", which is the dial-up button; SaveByKeysWritesTheScreenAndKeepsRowEleven
    // shows that the leased line is stored as "0".
    EXPECT_TRUE(f.child<QRadioButton>("dialUp")->isChecked());
    EXPECT_TRUE(box(f, "password")->text().isEmpty());
    EXPECT_EQ(box(f, "password")->echoMode(), QLineEdit::Password);
    EXPECT_FALSE(box(f, "newPassword")->isVisible());
    EXPECT_FALSE(box(f, "confirmPassword")->isVisible());
    // The stored hash shows nowhere.
    for (QLineEdit* e : f->findChildren<QLineEdit*>())
        EXPECT_FALSE(e->text().contains(QStringLiteral("argon2"))) << e->objectName().toStdString();
}

TEST_F(SettingsScreen, EnterMovesThroughTheBoxesAndLettersAreCapitals)
{
    addSettings(QStringLiteral("A1001"), QStringLiteral("1111"));
    Form f(services());
    // Type adds to what a box holds, so the name loaded from row '02' has to go first, or the
    // comparison with "LOTTE" would fail.
    box(f, "storeName")->clear();
    TypeEnter(box(f, "storeName"), QStringLiteral("lotte"));
    EXPECT_EQ(box(f, "storeName")->text(), QStringLiteral("LOTTE"));
    EXPECT_EQ(f.focused(), box(f, "address1"));
    // These keys go straight to the named box, whether or not it has the focus. The check after
    // them therefore shows where Enter in the owner box leads, not every hop before it.
    QTest::keyClick(box(f, "address1"), Qt::Key_Return);
    QTest::keyClick(box(f, "address2"), Qt::Key_Return);
    QTest::keyClick(box(f, "phone"), Qt::Key_Return);
    QTest::keyClick(box(f, "owner"), Qt::Key_Return);
    EXPECT_EQ(f.focused(), box(f, "password"));
}

TEST_F(SettingsScreen, PasswordChangeByKeysThenSaveKeepsTheNewHash)
{
    // Clear text in capitals serves two checks: small letters typed by the clerk must match it,
    // and a refused change must leave exactly "AB12" behind.
    addSettings(QStringLiteral("A1001"), QStringLiteral("AB12"));
    Form f(services());

    // A wrong current password: the clerk is told, the new boxes stay hidden.
    TypeEnter(box(f, "password"), QStringLiteral("ab13"));
    // An ASSERT, since last() is read next and needs a message to be there.
    ASSERT_EQ(messages().count(), 1);
    EXPECT_EQ(messages().last().text, QStringLiteral("비밀번호를 정확하게 입력하세요"));
    EXPECT_EQ(messages().last().caption, QStringLiteral("입력오류"));
    EXPECT_EQ(messages().last().kind, QStringLiteral("warning"));
    // The refused text is removed and the focus stays, so the next try can be typed at once. The
    // TypeEnter below relies on the empty box.
    EXPECT_TRUE(box(f, "password")->text().isEmpty());
    EXPECT_EQ(f.focused(), box(f, "password"));
    EXPECT_FALSE(box(f, "newPassword")->isVisible());

    // The right one, typed in small letters, matches the stored capitals.
    TypeEnter(box(f, "password"), QStringLiteral("ab12"));
    ASSERT_TRUE(box(f, "newPassword")->isVisible());
    EXPECT_TRUE(box(f, "confirmPassword")->isVisible());
    EXPECT_EQ(f.focused(), box(f, "newPassword"));
    TypeEnter(box(f, "newPassword"), QStringLiteral("new9x"));
    EXPECT_EQ(f.focused(), box(f, "confirmPassword"));

    // A confirmation that differs changes nothing and says nothing.
    TypeEnter(box(f, "confirmPassword"), QStringLiteral("new9y"));
    // The count is still the one from the wrong current password, so nothing was added for the
    // differing confirmation.
    EXPECT_EQ(messages().count(), 1);
    EXPECT_EQ(storedPassword(), QStringLiteral("AB12"));
    EXPECT_TRUE(box(f, "newPassword")->isVisible());

    // Without this the second try could be added to "new9y" and differ again.
    box(f, "confirmPassword")->clear();
    TypeEnter(box(f, "confirmPassword"), QStringLiteral("new9x"));
    EXPECT_EQ(messages().count(), 1);
    // The third Enter alone has written the new password; the save button has not been pressed
    // yet.
    EXPECT_TRUE(IsPasswordHash(storedPassword()));
    EXPECT_TRUE(passwordIs(QStringLiteral("NEW9X"))); // stored in capitals
    // VerifyPassword does tell small letters from capitals here, so the capitals come from the
    // screen and not from a lenient comparison.
    EXPECT_FALSE(passwordIs(QStringLiteral("new9x")));
    EXPECT_FALSE(passwordIs(QStringLiteral("AB12")));
    EXPECT_FALSE(box(f, "newPassword")->isVisible());
    EXPECT_FALSE(box(f, "confirmPassword")->isVisible());
    EXPECT_EQ(f.focused(), box(f, "productCode1"));

    // Save leaves the new hash as it is.
    const QString hash = storedPassword();
    click(f, "saveButton");
    EXPECT_EQ(messages().last().text, QStringLiteral(" 저장이 완료 되었습니다....."));
    // The stored text itself is compared. A check with passwordIs would also pass if Save had
    // written a different hash of the same password.
    EXPECT_EQ(storedPassword(), hash);
    EXPECT_EQ(setting(QStringLiteral("11")), QStringLiteral("1"));
}

TEST_F(SettingsScreen, AnEmptyNewPasswordIsRefused)
{
    addSettings(QStringLiteral("A1001"), QStringLiteral("1111"));
    Form f(services());
    // Two empty boxes agree with each other, so the comparison with the confirmation cannot catch
    // this case; it needs a check of its own.
    changePassword(f, QStringLiteral("1111"), QString(), QString());
    EXPECT_EQ(messages().last().text, QStringLiteral("새 비밀번호를 입력하세요"));
    EXPECT_EQ(messages().last().caption, QStringLiteral("입력오류"));
    EXPECT_EQ(storedPassword(), QStringLiteral("1111"));
    EXPECT_TRUE(box(f, "newPassword")->isVisible());
    // The last Enter was in the confirmation box, so the screen has moved the focus back to the
    // box that needs correcting.
    EXPECT_EQ(f.focused(), box(f, "newPassword"));
    // Blanks are not a password either. Only the stored value is checked here, which leaves the
    // wording of the answer open.
    changePassword(f, QStringLiteral("1111"), QStringLiteral("   "), QStringLiteral("   "));
    EXPECT_EQ(storedPassword(), QStringLiteral("1111"));
}

TEST_F(SettingsScreen, SaveByKeysWritesTheScreenAndKeepsRowEleven)
{
    addSettings(QStringLiteral("A1001"), QStringLiteral("1111"));
    Form f(services());
    box(f, "storeName")->clear();
    TypeEnter(box(f, "storeName"), QStringLiteral("롯데 잠실점"));
    box(f, "productCode1")->clear();
    // Six characters are typed and the box keeps the first four, so Save below writes "0107" to
    // row '07'.
    Type(box(f, "productCode1"), QStringLiteral("010799"));
    EXPECT_EQ(box(f, "productCode1")->text(), QStringLiteral("0107"));
    QTest::mouseClick(f.child<QRadioButton>("leasedLine"), Qt::LeftButton);
    click(f, "saveButton");
    EXPECT_EQ(messages().last().caption, QStringLiteral("저장완료"));
    EXPECT_EQ(setting(QStringLiteral("02")), QStringLiteral("롯데 잠실점"));
    EXPECT_EQ(setting(QStringLiteral("07")), QStringLiteral("0107"));
    EXPECT_EQ(setting(QStringLiteral("10")), QStringLiteral("0"));
    EXPECT_EQ(setting(QStringLiteral("01")), QStringLiteral("A1001"));
    // Saving leaves a clear-text password as it is; it is not turned into a hash on the way.
    EXPECT_EQ(storedPassword(), QStringLiteral("1111"));
    EXPECT_EQ(setting(QStringLiteral("11")), QStringLiteral("1"));
    EXPECT_TRUE(f->isVisible()); // the screen stays open
}

TEST_F(SettingsScreen, SaveKeepsAPasswordChangedOnAnotherCounter)
{
    // The order matters: the first screen is opened while "1111" is still valid, and only then
    // does the second one change it. The first screen thus saves with an outdated view of the
    // password row.
    addSettings(QStringLiteral("A1001"), HashPassword(QStringLiteral("1111")));
    Form f(services());
    {
        // The other counter's settings screen, on its own connection.
        std::unique_ptr<pos::db::Session> other = openSecondSession();
        // Only the database session differs. Context, messages, settings and trace are shared with
        // the first screen, so messages from both arrive in the same list. The session is declared
        // before the form and so outlives it.
        AppServices elsewhere{*other, context(), messages(), services().settings, services().trace};
        Form g(elsewhere);
        changePassword(g, QStringLiteral("1111"), QStringLiteral("2222"), QStringLiteral("2222"));
    }
    // Without a change that really took place, the checks after the save would prove nothing, so
    // the test stops here.
    ASSERT_TRUE(passwordIs(QStringLiteral("2222")));
    box(f, "storeName")->clear();
    Type(box(f, "storeName"), QStringLiteral("롯데 잠실점"));
    click(f, "saveButton");
    EXPECT_EQ(messages().last().text, QStringLiteral(" 저장이 완료 되었습니다....."));
    EXPECT_EQ(setting(QStringLiteral("02")), QStringLiteral("롯데 잠실점"));
    EXPECT_TRUE(passwordIs(QStringLiteral("2222")));
    EXPECT_FALSE(passwordIs(QStringLiteral("1111")));
}

TEST_F(SettingsScreen, APasswordRowGoneMeanwhileIsToldAndNotMade)
{
    addSettings(QStringLiteral("A1001"), QStringLiteral("1111"));
    Form f(services());
    // The current password is confirmed while the row still exists. Deleting it afterwards puts
    // the loss between the check and the write, which is the case under test.
    TypeEnter(box(f, "password"), QStringLiteral("1111"));
    ASSERT_TRUE(box(f, "newPassword")->isVisible());
    execSql(QStringLiteral("DELETE FROM 환경설정 WHERE 매장코드 = 'A1001' AND 구분 = 'PS'"));
    TypeEnter(box(f, "newPassword"), QStringLiteral("NEW7"));
    TypeEnter(box(f, "confirmPassword"), QStringLiteral("NEW7"));
    EXPECT_EQ(
        messages().texts(),
        QStringList{"이 매장의 비밀번호 자료가 없어 비밀번호를 변경하지 못했습니다. 본사에 문의하십시오."});
    EXPECT_EQ(messages().last().caption, QStringLiteral("변경불가"));
    // A write that inserts when there is nothing to update would leave a count of 1 here.
    EXPECT_EQ(count(QStringLiteral("환경설정 WHERE 매장코드 = 'A1001' AND 구분 = 'PS'")), 0);
    // The screen is back at its first step, with the current password to be entered again.
    EXPECT_FALSE(box(f, "newPassword")->isVisible());
    EXPECT_TRUE(box(f, "password")->text().isEmpty());
    EXPECT_EQ(f.focused(), box(f, "password"));
}

TEST_F(SettingsScreen, APasswordLongerThanTheSignOnBoxIsRefused)
{
    addSettings(QStringLiteral("A1001"), QStringLiteral("1111"));
    // The two tests that sign on, this one and the next, add this row; the tests that stay on the
    // settings and sales screens do without it.
    insertRow(QStringLiteral("등록제한"), {"기간"}, {7});
    Form f(services());
    const QString tooLong = QStringLiteral("ABCDEFGHIJ0123456789K"); // 21 characters
    changePassword(f, QStringLiteral("1111"), tooLong, tooLong);
    // The whole text reaches the check and is refused with a message. Cutting it quietly to 20
    // would store a password the clerk never typed.
    EXPECT_EQ(messages().texts(), QStringList{"비밀번호는 20자 이내로 입력하세요"});
    EXPECT_EQ(messages().last().caption, QStringLiteral("입력오류"));
    EXPECT_EQ(storedPassword(), QStringLiteral("1111"));
    EXPECT_TRUE(box(f, "newPassword")->isVisible());
    EXPECT_TRUE(box(f, "newPassword")->text().isEmpty());
    EXPECT_EQ(f.focused(), box(f, "newPassword"));

    // Twenty characters are stored, and the store signs on with them.
    const QString twenty = tooLong.left(20);
    // The current password was accepted before and the new boxes are still open, so typing goes on
    // from there instead of through changePassword.
    TypeEnter(box(f, "newPassword"), twenty);
    TypeEnter(box(f, "confirmPassword"), twenty);
    EXPECT_EQ(messages().count(), 1);
    EXPECT_FALSE(box(f, "newPassword")->isVisible());
    // A context of its own keeps this sign-on away from the one the fixture's screens share.
    SessionContext signedOn;
    TPOS0000SForm dialog(session(), signedOn, messages());
    dialog.show();
    Type(dialog.idBox(), QStringLiteral("A1001"));
    Type(dialog.passwordBox(), twenty);
    QTest::mouseClick(dialog.okButton(), Qt::LeftButton);
    EXPECT_TRUE(dialog.signedOn()) << messages().texts().join(QLatin1Char('|')).toStdString();
}

TEST_F(SettingsScreen, SigningOnWorksWithThePasswordChangedHere)
{
    addSettings(QStringLiteral("A1001"), QStringLiteral("1111"));
    insertRow(QStringLiteral("등록제한"), {"기간"}, {7});
    {
        Form f(services());
        changePassword(f, QStringLiteral("1111"), QStringLiteral("z9y8"), QStringLiteral("z9y8"));
        click(f, "saveButton");
    }
    ASSERT_TRUE(IsPasswordHash(storedPassword()));
    // Every attempt gets a fresh context and dialog, so nothing from the refused attempt can make
    // the next one pass. The store code is typed in small letters and must arrive in the context
    // as "A1001".
    const auto signOn = [&](const QString& password) {
        SessionContext context;
        TPOS0000SForm dialog(session(), context, messages());
        dialog.show();
        Type(dialog.idBox(), QStringLiteral("a1001"));
        Type(dialog.passwordBox(), password);
        QTest::mouseClick(dialog.okButton(), Qt::LeftButton);
        return dialog.signedOn() && context.StoreCode == QStringLiteral("A1001");
    };
    // The old password is tried first, with the save already done, so a save that put it back
    // would show here.
    EXPECT_FALSE(signOn(QStringLiteral("1111")));
    EXPECT_TRUE(signOn(QStringLiteral("z9y8")));
}

TEST_F(SettingsScreen, TheSalesScreenTakesANewNameAndLayoutWhenShownAgain)
{
    addSettings(QStringLiteral("A1001"), QStringLiteral("1111"));
    // The sales screen gets the same context() the test reads below, which is how the new name and
    // layout can be checked without asking the screen.
    pos::sales::TPOS0000MForm sales(session(), context(), messages(), services().settings, services().trace);
    sales.show();
    auto* storeLabel = sales.findChild<QLabel*>(QStringLiteral("storeLabel"));
    ASSERT_NE(storeLabel, nullptr);
    EXPECT_EQ(storeLabel->text(), QStringLiteral("매장 : 롯데백화점 본점(A1001)"));
    EXPECT_EQ(context().barcodeLayout.styleLength, 8);

    sales.hide(); // the work menu is up
    {
        Form f(services());
        box(f, "storeName")->clear();
        Type(box(f, "storeName"), QStringLiteral("롯데 잠실점"));
        box(f, "productCode1")->clear();
        Type(box(f, "productCode1"), QStringLiteral("0207"));
        click(f, "saveButton");
    }
    // Until the sales screen shows again, the session keeps the old values.
    EXPECT_EQ(context().StoreName, QStringLiteral("롯데백화점 본점"));
    sales.show(); // the menu closed
    EXPECT_EQ(storeLabel->text(), QStringLiteral("매장 : 롯데 잠실점(A1001)"));
    // "0207" splits into start 2 and length 7. Counting from 1, characters 2 to 8 of MJ24100110100
    // are J241001, the style expected below.
    EXPECT_EQ(context().barcodeLayout.styleStart, 2);
    EXPECT_EQ(context().barcodeLayout.styleLength, 7);
    const ProductCodeParts parts =
        SplitProductCode(QStringLiteral("MJ24100110100"), context().barcodeLayout, true);
    EXPECT_EQ(parts.style, QStringLiteral("J241001"));
}

TEST_F(SettingsScreen, EmptiedLayoutBoxesDoNotStopTheSalesScreen)
{
    // A store set up without a layout saves empty product-code rows.
    insertRow(QStringLiteral("환경설정"), {"매장코드", "구분", "설정값1"}, {"A1001", "PS", "1111"});
    {
        Form f(services());
        click(f, "saveButton");
    }
    // One row was set up and Save has added ten, although most boxes were empty.
    EXPECT_EQ(count(QStringLiteral("환경설정 WHERE 매장코드 = 'A1001'")), 11);
    pos::sales::TPOS0000MForm sales(session(), context(), messages(), services().settings, services().trace);
    // Drops the message from the save, so that the check below sees just what showing the sales
    // screen brings up.
    messages().clear();
    sales.show();
    EXPECT_TRUE(messages().empty()) << messages().texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(context().barcodeLayout.styleLength, 0);
    // The slip number shows that opening the screen went on past the empty layout.
    EXPECT_EQ(sales.findChild<QLabel*>(QStringLiteral("slipLabel"))->text(), QStringLiteral("번호 : 0001"));
}

} // namespace
