// Customers' personal data at the counter, as a privacy officer reviews it:
// no resident number unless the chain has a legal basis for it, a consent
// per channel with its history, a row in the access log for every look and
// change (kept in the journal while the server is away), masked numbers in
// lists, and a withdrawal that says what it forgets before it asks.
#include "../journal/UnreachableServer.h"
#include "CustomerFixture.h"

#include "customers/CustomerPrivacy.h"
#include "customers/TZZ00130AForm.h"

#include "app/CustomerAccess.h"
#include "app/Widgets.h"
#include "db/CustomerAccessLog.h"
#include "db/CustomerConsent.h"
#include "db/Statement.h"
#include "journal/JournalState.h"
#include "journal/SaleJournal.h"
#include "journal/SlipSender.h"
#include "reports/ReportCommand.h"
#include "reports/TPOS2080RFORM.h"
#include "sales/TPOS0000MForm.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QStandardItemModel>
#include <QSysInfo>
#include <QTableWidget>
#include <QToolButton>

using namespace pos::db;
using namespace pos::app;
using namespace pos::customers;

namespace {

class PrivacyScreen : public RegistrationScreenTest
{
protected:
    void SetUp() override
    {
        RegistrationScreenTest::SetUp();
        m_today = scalar(session().dialect().serverDateSelect(QStringLiteral("d")));
    }

    QTableWidget* list() const { return find<QTableWidget>("customerList"); }
    void choose(const char* combo, const char* code) { SelectComboByCode(find<QComboBox>(combo), code); }
    // A key as the clerk presses it: to the box that has the focus.
    void press(Qt::Key key)
    {
        QWidget* focus = QApplication::focusWidget();
        QTest::keyClick(focus ? focus : find("name"), key);
    }
    void registerIt() { press(Qt::Key_F3); }

    // An answer given `daysAgo` days before the server's today.
    void consent(const QString& code, const char* channel, bool agreed, int daysAgo)
    {
        const QDate day = QDate::fromString(m_today, QStringLiteral("yyyyMMdd")).addDays(-daysAgo);
        insertRow(QStringLiteral("고객동의"),
                  {"고객코드", "채널", "동의여부", "응답일자", "응답일시", "매장코드", "방법"},
                  {code, channel, agreed ? "1" : "0", day.toString(QStringLiteral("yyyyMMdd")),
                   day.toString(QStringLiteral("yyyy-MM-dd 10:00:00")), "A1001", "1"});
    }
    int logged(const QString& action, const QString& where = QString())
    {
        return count(QStringLiteral("고객접근기록 WHERE 행위 = '%1'%2").arg(action, where));
    }

    QString m_today;
};

// --- resident numbers ----------------------------------------------------------------------

struct SettingCase
{
    const char* ini;
    bool kept;
};

class ResidentSetting : public ::testing::TestWithParam<SettingCase>
{
};

TEST_P(ResidentSetting, IsOffUnlessTheSettingsFileSaysOn)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("pos.ini"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(GetParam().ini);
    f.close();
    Settings settings;
    QString error;
    ASSERT_TRUE(Settings::load({QStringLiteral("--config"), path}, &settings, &error)) << error.toStdString();
    EXPECT_EQ(settings.residentNumbers, GetParam().kept) << GetParam().ini;
}

INSTANTIATE_TEST_SUITE_P(Cases, ResidentSetting,
                         ::testing::Values(SettingCase{"", false}, SettingCase{"[customers]\n", false},
                                           SettingCase{"[customers]\nresident_numbers = off\n", false},
                                           SettingCase{"[customers]\nresident_numbers = on\n", true},
                                           SettingCase{"[customers]\nresident_numbers = ON\n", true},
                                           SettingCase{"[customers]\nresident_numbers = true\n", true},
                                           SettingCase{"[other]\nresident_numbers = on\n", false}));

// By default the screen neither shows nor stores a resident number: the box
// and the list's column are gone, and registering a customer stored with one
// from before empties it.
TEST_F(PrivacyScreen, ByDefaultNoResidentNumberIsAskedShownOrStored)
{
    addCustomer(QStringLiteral("A1001-0001"), QStringLiteral("김민준"), QStringLiteral("A1001"),
                {"주민등록번호", "성별"}, {"8503121234567", "0"});
    open();
    EXPECT_FALSE(m_form->residentNumbers());
    EXPECT_FALSE(find("residentNumber")->isVisibleTo(m_form.get()));
    for (QLabel* label : m_form->findChildren<QLabel*>()) {
        if (label->isVisibleTo(m_form.get())) {
            EXPECT_NE(label->text(), QStringLiteral("주민번호"));
        }
    }
    EXPECT_TRUE(list()->isColumnHidden(3));
    EXPECT_EQ(list()->horizontalHeaderItem(3)->text(), QStringLiteral("주민등록번호"));
    EXPECT_TRUE(list()->item(0, 3)->text().isEmpty()) << "not even read";
    EXPECT_TRUE(m_form->record().residentNumber.isEmpty());

    registerIt();
    ASSERT_EQ(messages().last().text, QStringLiteral("[공통고객정보] 등록되었습니다......"))
        << messages().texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(count(QStringLiteral("공통고객정보 WHERE 고객코드 = 'A1001-0001' AND 주민등록번호 IS NULL")),
              1);

    QTest::mouseClick(find<QToolButton>("newCodeButton"), Qt::LeftButton);
    find<QLineEdit>("name")->setText(QStringLiteral("홍길동"));
    registerIt();
    EXPECT_EQ(count(QStringLiteral("공통고객정보 WHERE 고객코드 = 'A1001-0002' AND 주민등록번호 IS NULL")),
              1);
}

// --- consents -----------------------------------------------------------------------------

// Each channel is answered on its own; registering adds a row for each
// answer that changed, and the boxes show the last answer with its day.
TEST_F(PrivacyScreen, ConsentsAreAnsweredOneByOneAndKeepTheirHistory)
{
    open();
    QTest::mouseClick(find<QToolButton>("newCodeButton"), Qt::LeftButton);
    find<QLineEdit>("name")->setText(QStringLiteral("홍길동"));
    for (const char* box : {"consent1", "consent2", "consent3"}) {
        EXPECT_EQ(find<QComboBox>(box)->currentIndex(), -1) << "a new customer has answered nothing";
        EXPECT_FALSE(find<QComboBox>(box)->accessibleName().isEmpty());
    }
    EXPECT_EQ(find<QLabel>("consentStatus2")->text(), QStringLiteral("응답 없음"));
    choose("consent2", "1");
    choose("consent3", "0");
    choose("consentMethod", "2");
    registerIt();
    ASSERT_EQ(messages().last().text, QStringLiteral("[공통고객정보] 등록되었습니다......"))
        << messages().texts().join(QLatin1Char('|')).toStdString();
    const QString code = QStringLiteral("A1001-0001");
    const QString rows = QStringLiteral("고객동의 WHERE 고객코드 = 'A1001-0001'");
    EXPECT_EQ(count(rows), 2) << "postal DM was not answered";
    EXPECT_EQ(
        count(rows + QStringLiteral(" AND 채널 = '2' AND 동의여부 = '1' AND 방법 = '2' AND 매장코드 = "
                                    "'A1001' AND 입력사번 = 'S0042' AND 응답일자 = '%1' AND 응답일시 IS NOT "
                                    "NULL")
                         .arg(m_today)),
        1);
    EXPECT_EQ(count(rows + QStringLiteral(" AND 채널 = '3' AND 동의여부 = '0'")), 1);
    const QString day =
        QDate::fromString(m_today, QStringLiteral("yyyyMMdd")).toString(QStringLiteral("yyyy-MM-dd"));
    EXPECT_TRUE(find<QLabel>("consentStatus2")->text().startsWith(QStringLiteral("동의 ") + day))
        << find<QLabel>("consentStatus2")->text().toStdString();
    EXPECT_TRUE(find<QLabel>("consentStatus3")->text().startsWith(QStringLiteral("거부 ") + day));
    EXPECT_EQ(find<QComboBox>("consent2")->currentText(), QStringLiteral("1:동의"));

    // Registering again without a change adds nothing; a changed answer adds
    // a row and leaves the earlier one.
    registerIt();
    EXPECT_EQ(count(rows), 2);
    choose("consent2", "0");
    registerIt();
    EXPECT_EQ(count(rows), 3);
    EXPECT_EQ(count(rows + QStringLiteral(" AND 채널 = '2' AND 동의여부 = '1'")), 1) << "the history stays";
    QHash<QString, ConsentAnswer> latest;
    CustomerRegistry registry(session(), QStringLiteral("A1001"));
    ASSERT_TRUE(registry.consents(code, &latest)) << registry.lastError().toStdString();
    EXPECT_FALSE(latest.value(kConsentSms).agreed);
}

// Mail is offered only to a customer whose postal DM consent is in force: the
// home and office choices are closed without it, and a customer stored with
// mail to home from before is saved with no mail.
TEST_F(PrivacyScreen, MailGoesOnlyWhereDmIsAgreed)
{
    addCustomer(QStringLiteral("A1001-0001"), QStringLiteral("김민준"), QStringLiteral("A1001"),
                {"성별", "DM발송지"}, {"0", "0"});
    addCustomer(QStringLiteral("A1001-0002"), QStringLiteral("이지훈"), QStringLiteral("A1001"),
                {"성별", "DM발송지"}, {"0", "0"});
    consent(QStringLiteral("A1001-0002"), "1", true, 760); // 25 months: no more in force
    open();
    ASSERT_EQ(list()->rowCount(), 2);
    EXPECT_EQ(list()->item(0, 7)->text(), QStringLiteral("미발송"));
    auto* mailTo = find<QComboBox>("mailTo");
    auto* model = qobject_cast<QStandardItemModel*>(mailTo->model());
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(mailTo->currentText(), QStringLiteral("2:미발송"));
    EXPECT_FALSE(model->item(0)->isEnabled());
    EXPECT_FALSE(model->item(1)->isEnabled());
    registerIt();
    EXPECT_EQ(column(QStringLiteral("A1001-0001"), QStringLiteral("DM발송지")), QStringLiteral("2"));

    // An agreement over two years old shows no answer in force.
    list()->setCurrentCell(1, 0);
    ASSERT_EQ(m_form->record().code, QStringLiteral("A1001-0002"));
    EXPECT_EQ(find<QComboBox>("consent1")->currentIndex(), -1);
    EXPECT_TRUE(find<QLabel>("consentStatus1")->text().contains(QStringLiteral("2년 경과")))
        << find<QLabel>("consentStatus1")->text().toStdString();
    // Asked again, the customer agrees: home is offered and kept.
    choose("consent1", "1");
    EXPECT_TRUE(model->item(0)->isEnabled());
    choose("mailTo", "0");
    registerIt();
    EXPECT_EQ(column(QStringLiteral("A1001-0002"), QStringLiteral("DM발송지")), QStringLiteral("0"));
    EXPECT_EQ(count(QStringLiteral("고객동의 WHERE 고객코드 = 'A1001-0002' AND 채널 = '1'")), 2);
    EXPECT_EQ(list()->item(1, 7)->text(), QStringLiteral("자택발송"));
}

// --- withdrawal -----------------------------------------------------------------------------

TEST_F(PrivacyScreen, WithdrawalSaysWhatItForgetsBeforeItAsks)
{
    addCustomer(QStringLiteral("A1001-0001"), QStringLiteral("김민준"), QStringLiteral("A1001"),
                {"성별", "고객상태", "DM발송지"}, {"0", "0", "0"});
    consent(QStringLiteral("A1001-0001"), "1", true, 10);
    consent(QStringLiteral("A1001-0001"), "2", true, 10);
    open();
    choose("status", "1");
    messages().answer(false);
    registerIt();
    EXPECT_EQ(messages().last().kind, QStringLiteral("ask"));
    EXPECT_EQ(messages().last().text, WithdrawalNoticeText());
    for (const char* named :
         {"성명", "주민등록번호", "전화번호", "주소", "E-Mail", "생년월일", "결혼일자", "배우자"})
        EXPECT_TRUE(messages().last().text.contains(QString::fromUtf8(named))) << named;
    EXPECT_EQ(column(QStringLiteral("A1001-0001"), QStringLiteral("고객상태")), QStringLiteral("0"))
        << "No changes nothing";
    EXPECT_EQ(logged(kAccessWithdrawn), 0);

    messages().answer(true);
    registerIt();
    EXPECT_EQ(messages().last().text, QStringLiteral("[공통고객정보] 등록되었습니다......"));
    EXPECT_EQ(column(QStringLiteral("A1001-0001"), QStringLiteral("고객상태")), QStringLiteral("1"));
    EXPECT_EQ(column(QStringLiteral("A1001-0001"), QStringLiteral("탈퇴일자")), m_today);
    EXPECT_EQ(column(QStringLiteral("A1001-0001"), QStringLiteral("DM발송지")), QStringLiteral("2"));
    // Every consent in force is withdrawn, as a row of its own.
    EXPECT_EQ(count(QStringLiteral("고객동의 WHERE 고객코드 = 'A1001-0001' AND 동의여부 = '0'")), 2);
    EXPECT_EQ(logged(kAccessWithdrawn, QStringLiteral(" AND 고객코드 = 'A1001-0001'")), 1);
    // Saving the withdrawn customer again asks nothing more.
    const int asked = messages().count();
    registerIt();
    EXPECT_EQ(messages().count(), asked + 1);
    EXPECT_EQ(messages().last().kind, QStringLiteral("plain"));
}

// --- the access log -------------------------------------------------------------------------

// Opening the screen, each customer shown, and every change and deletion are
// each one row, in the store's name, with the operator, this counter and
// the database login.
TEST_F(PrivacyScreen, EveryLookAndChangeOnTheRegistrationScreenIsLogged)
{
    addCustomer(QStringLiteral("A1001-0001"), QStringLiteral("김민준"), QStringLiteral("A1001"), {"성별"},
                {"0"});
    addCustomer(QStringLiteral("A1001-0002"), QStringLiteral("최유진"), QStringLiteral("A1001"), {"성별"},
                {"1"});
    addCustomer(QStringLiteral("A1002-0001"), QStringLiteral("강하은"), QStringLiteral("A1002"));
    open();
    const QString screen =
        QStringLiteral(" AND 보고서 = 'ZZ00130A' AND 매장코드 = 'A1001' AND 사번 = 'S0042'");
    EXPECT_EQ(logged(kAccessListed, screen + QStringLiteral(" AND 고객수 = 2 AND 고객코드 IS NULL")), 1);
    EXPECT_EQ(logged(kAccessShown, screen + QStringLiteral(" AND 고객코드 = 'A1001-0001' AND 고객수 = 1")),
              1);
    EXPECT_EQ(scalar(QStringLiteral("SELECT MAX(단말기) FROM 고객접근기록")), QSysInfo::machineHostName());
    if (isPostgres()) {
        EXPECT_EQ(count(QStringLiteral("고객접근기록 WHERE 접속계정 <> 'store_a1001'")), 0);
    }

    list()->setCurrentCell(1, 0);
    EXPECT_EQ(logged(kAccessShown, QStringLiteral(" AND 고객코드 = 'A1001-0002'")), 1);
    registerIt();
    EXPECT_EQ(logged(kAccessChanged, screen + QStringLiteral(" AND 고객코드 = 'A1001-0002'")), 1);
    QTest::mouseClick(find<QToolButton>("newCodeButton"), Qt::LeftButton);
    find<QLineEdit>("name")->setText(QStringLiteral("홍길동"));
    registerIt();
    EXPECT_EQ(logged(kAccessRegistered, screen + QStringLiteral(" AND 고객코드 = 'A1001-0003'")), 1);
    messages().answer(true);
    press(Qt::Key_F4);
    EXPECT_EQ(logged(kAccessDeleted, screen + QStringLiteral(" AND 고객코드 = 'A1001-0003'")), 1);
    EXPECT_EQ(count(QStringLiteral("고객접근기록 WHERE 고객코드 = 'A1002-0001'")), 0);
}

// A change the log cannot take is not made: the record and the change are
// one transaction.
TEST_F(PrivacyScreen, AChangeThatCannotBeLoggedIsNotMade)
{
    addCustomer(QStringLiteral("A1001-0001"), QStringLiteral("김민준"), QStringLiteral("A1001"),
                {"성별", "직장명"}, {"0", "옛 직장"});
    open();
    find<QLineEdit>("workplace")->setText(QStringLiteral("새 직장"));
    execSql(QStringLiteral("ALTER TABLE 고객접근기록 RENAME TO 고객접근기록_보관"));
    registerIt();
    EXPECT_TRUE(messages().texts().contains(QStringLiteral("[공통고객정보] 등록이 취소되었습니다......")))
        << messages().texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(column(QStringLiteral("A1001-0001"), QStringLiteral("직장명")), QStringLiteral("옛 직장"));
    EXPECT_EQ(find<QLineEdit>("workplace")->text(), QStringLiteral("새 직장")) << "the clerk's typing stays";
}

// The sales screen's look-up and the customer reports log what they show,
// print and export; lists show mobile numbers masked in the middle.
TEST_F(PrivacyScreen, TheSalesLookUpAndTheReportsAreLogged)
{
    addCustomer(QStringLiteral("A1001-0001"), QStringLiteral("김민준"), QStringLiteral("A1001"),
                {"자택전화번호", "이동전화번호", "DM발송지"}, {"0212345678", "01023456789", "0"});
    addCustomer(QStringLiteral("A1001-0002"), QStringLiteral("김서연"), QStringLiteral("A1001"),
                {"자택전화번호"}, {"0311234567"});
    pos::sales::TPOS0000MForm sales(session(), context(), messages(), m_settings, services().trace);
    sales.show();
    auto* name = sales.findChild<QLineEdit*>(QStringLiteral("customerName"));
    name->setFocus();
    typeKeys(name, QStringLiteral("김"));
    QTest::keyClick(name, Qt::Key_Return);
    auto* pick = sales.findChild<QTableWidget*>(QStringLiteral("customerPickList"));
    ASSERT_TRUE(pick && pick->isVisible()) << messages().texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(pick->item(0, 2)->text(), QStringLiteral("02-****-5678"));
    EXPECT_EQ(pick->item(1, 2)->text(), QStringLiteral("031-***-4567"));
    EXPECT_EQ(logged(kAccessListed, QStringLiteral(" AND 보고서 = 'POS0000M' AND 고객수 = 2")), 1);
    QTest::keyClick(pick, Qt::Key_Return);
    EXPECT_EQ(sales.findChild<QLineEdit*>(QStringLiteral("customerNo"))->text(),
              QStringLiteral("A1001-0001"));
    EXPECT_EQ(logged(kAccessShown, QStringLiteral(" AND 보고서 = 'POS0000M' AND 고객코드 = 'A1001-0001'")),
              1);

    pos::reports::TPOS2080RFORM report(*m_services);
    report.inquire();
    EXPECT_EQ(report.sheet().text(2, 3), QStringLiteral("02-****-5678"));
    EXPECT_EQ(logged(kAccessListed, QStringLiteral(" AND 보고서 = 'POS2080R' AND 고객수 = 2")), 1);
    QString error;
    ASSERT_TRUE(report.exportTo(m_dir.filePath(QStringLiteral("list.csv")), &error)) << error.toStdString();
    EXPECT_EQ(logged(kAccessExported, QStringLiteral(" AND 보고서 = 'POS2080R' AND 고객수 = 2")), 1);

    // pos-admin report writes the file once its export is on record.
    QString out, err;
    QTextStream o(&out), e(&err);
    ASSERT_EQ(pos::reports::RunReportCommandLine({QStringLiteral("POS2080R"), QStringLiteral("--store"),
                                                  QStringLiteral("A1001"), QStringLiteral("--out"),
                                                  m_dir.filePath(QStringLiteral("admin.csv"))},
                                                 session(), o, e),
              0)
        << err.toStdString();
    EXPECT_EQ(logged(kAccessExported, QStringLiteral(" AND 보고서 = 'POS2080R'")), 2);
}

// While head office's server cannot be reached the rows wait in the
// counter's journal; the sender stores them once the server answers, each
// once however often it is sent.
TEST_F(PrivacyScreen, RowsWaitInTheJournalWhileTheServerIsAwayAndAreStoredOnce)
{
    pos::journal::SaleJournal journal;
    QString error;
    ASSERT_TRUE(journal.open(m_dir.filePath(QStringLiteral("journal.db")), &error)) << error.toStdString();
    pos::journal::JournalState state(&journal);
    state.setStore(QStringLiteral("A1001"));
    int woken = 0;
    state.setWakeSender([&] { ++woken; });

    // Head office's server is down: nothing listens on its port.
    const DbConfig away = UnreachableServer(storeConfig(QStringLiteral("A1001")).user);
    Session offline(away);
    ASSERT_FALSE(offline.connect());
    AppServices counter{offline, context(), messages(), m_settings, services().trace, &state};
    const CustomerAccess row =
        CustomerAccessRow(counter, kAccessShown, QStringLiteral("POS0000M"), QStringLiteral("A1001-0001"), 1);
    ASSERT_TRUE(RecordCustomerAccess(counter, row, &error)) << error.toStdString();
    EXPECT_EQ(journal.pendingAccessCount(QStringLiteral("A1001")), 1);
    EXPECT_EQ(woken, 1);
    EXPECT_EQ(count(QStringLiteral("고객접근기록")), 0);

    // The server answers: the sender stores the row and it leaves the journal.
    pos::journal::SlipSender sender(session(), journal, QStringLiteral("A1001"));
    const pos::journal::SlipSender::Pass pass = sender.sendPending();
    EXPECT_EQ(pass.end, pos::journal::SlipSender::End::Done) << pass.error.toStdString();
    EXPECT_EQ(journal.pendingAccessCount(QStringLiteral("A1001")), 0);
    EXPECT_EQ(count(QStringLiteral("고객접근기록 WHERE 기록키 = '%1' AND 고객코드 = 'A1001-0001' AND 사번 = "
                                   "'S0042' AND 보고서 = 'POS0000M'")
                        .arg(row.key)),
              1);
    // A pass whose mark was lost sends the row again: it is stored once.
    ASSERT_TRUE(journal.keepAccess({row}, &error)) << error.toStdString();
    EXPECT_EQ(sender.sendPending().end, pos::journal::SlipSender::End::Done);
    EXPECT_EQ(count(QStringLiteral("고객접근기록")), 1);
    EXPECT_EQ(journal.pendingAccessCount(QString()), 0);

    if (isPostgres()) {
        // A row the server refuses (in another store's name) stays in the
        // journal as refused and holds up nothing after it.
        CustomerAccess forged = row;
        forged.key = NewCustomerAccess(QStringLiteral("A1002"), kAccessShown).key;
        forged.store = QStringLiteral("A1002");
        CustomerAccess next = row;
        next.key = NewCustomerAccess(QStringLiteral("A1001"), kAccessShown).key;
        ASSERT_TRUE(journal.keepAccess({forged, next}, &error));
        pos::journal::SlipSender all(session(), journal, QString());
        EXPECT_EQ(all.sendPending().end, pos::journal::SlipSender::End::Done);
        EXPECT_EQ(count(QStringLiteral("고객접근기록")), 2);
        EXPECT_EQ(journal.pendingAccessCount(QString()), 0);
    }
}

} // namespace
