// The three customer reports: their sheets as `pos-admin report` writes them
// (golden CSV files), and their screens: the ledger's customer look-up and
// the drill-down from the purchases report into the ledger.
#include "ScreenTest.h"

#include "reports/CustomerReports.h"
#include "reports/ReportCommand.h"
#include "reports/SheetModel.h"
#include "reports/TPOS2060RFORM.h"
#include "reports/TPOS2070RFORM.h"
#include "reports/TPOS2080RFORM.h"

#include "app/Widgets.h"

#include <QApplication>
#include <QDate>
#include <QFile>
#include <QLineEdit>
#include <QRadioButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

using namespace pos::db;
using namespace pos::app;
using namespace pos::reports;

namespace {

const QString kPeriod = QStringLiteral("20261201~20261215");

class CustomerReportsTest : public ScreenTest
{
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        addStore(QStringLiteral("A1001"), QStringLiteral("롯데백화점 본점"));
        // Mail goes home for 0001, to the office for 0003 and, with a blank
        // choice, for 0002. 0002 has no home telephone.
        customer("A1001-0001", "김민준", "A1001", "0223451234", "0277778888", "0", "19850312", "20120505");
        customer("A1001-0002", "김서연", "A1001", "", "0255556666", " ", "19900721", "");
        customer("A1001-0003", "이지훈", "A1001", "0245678901", "0261112222", "1", "19781105", "20051010");
        customer("A1001-0004", "박지민", "A1001", "0233334444", "", "0", "19950218", "");
        customer("A1002-0001", "정해준", "A1002", "0256789012", "", "0", "19820909", "");
        // Postal DM: 0001 and 0002 agreed a month ago; 0003's agreement is
        // over two years old and holds no more; 0004 never answered.
        consent("A1001-0001", 30);
        consent("A1001-0002", 30);
        consent("A1001-0003", 800);

        // Purchases: 0001 and 0002 tie on the amount; 0003 has a return and a
        // purchase outside the period; A1002-0001 also bought here.
        point("A1001-0001", "20261203", "0", "A1001", 1, 100000);
        point("A1001-0001", "20261210", "0", "A1001", 2, 50000);
        point("A1001-0002", "20261205", "0", "A1001", 1, 150000);
        point("A1001-0003", "20261211", "0", "A1001", 5, 90000);
        point("A1001-0003", "20261212", "1", "A1001", 1, 30000);
        point("A1001-0003", "20261130", "0", "A1001", 9, 990000);
        point("A1002-0001", "20261206", "0", "A1001", 1, 200000);
        point("A1002-0001", "20261207", "0", "A1002", 7, 700000);

        // Sales records and payments for the ledger of A1001-0001.
        sale("A1001", "20261203", "0001", "A1001-0001", "MJ241001", "10", "100", 1, 100000);
        payment("A1001", "20261203", "0001", "1", 100000);
        sale("A1001", "20261210", "0002", "A1001-0001", "MS241101  ", "50 ", "095", 2, 50000);
        payment("A1001", "20261210", "0002", "0", 20000);
        payment("A1001", "20261210", "0002", "1", 30000);
        sale("A1001", "20261210", "0003", "A1001-0002", "MT241401", "50", "100", 1, 70000);
        payment("A1001", "20261210", "0003", "2", 70000);
        sale("A1001", "20261220", "0001", "A1001-0001", "MC241002", "10", "100", 1, 413000);
        payment("A1001", "20261220", "0001", "0", 413000);
        sale("A1002", "20261204", "0001", "A1001-0001", "MK241301", "40", "095", 1, 80000);
        payment("A1002", "20261204", "0001", "3", 80000);
    }

    void customer(const char* code, const char* name, const char* store, const char* home, const char* work,
                  const char* mailTo, const char* birth, const char* wedding)
    {
        const QString c = QString::fromUtf8(code);
        // A number kept in clear from before, which no list may show.
        insertLegacyRow(QStringLiteral("공통고객정보"),
                  {"고객코드", "성명", "주거래처매장", "주민등록번호", "자택전화번호", "직장전화번호",
                   "DM발송지", "생년월일", "결혼일자", "자택우편번호", "자택주소1", "자택주소2",
                   "직장우편번호", "직장주소1", "직장주소2"},
                  {c, name, store, "8503121234567", home, work, mailTo, birth, wedding, "100011",
                   "서울특별시 중구 남대문로  ", "자택 " + c.right(4), "135090", "서울특별시 강남구 삼성동 ",
                   "직장 " + c.right(4)});
    }
    void consent(const char* code, int daysAgo)
    {
        const QDate day = QDate::currentDate().addDays(-daysAgo);
        insertRow(QStringLiteral("고객동의"),
                  {"고객코드", "채널", "동의여부", "응답일자", "응답일시", "매장코드", "방법"},
                  {code, "1", "1", day.toString(QStringLiteral("yyyyMMdd")),
                   day.toString(QStringLiteral("yyyy-MM-dd 10:00:00")), "A1001", "1"});
    }
    void point(const char* customer, const char* date, const char* kind, const char* store, int quantity,
               int amount)
    {
        insertRow(QStringLiteral("고객포인트"),
                  {"고객번호", "구매일자", "구매구분", "구매매장", "구매수량", "구매금액"},
                  {customer, date, kind, store, Fixed4::fromInt(quantity), Fixed4::fromInt(amount)});
    }
    void sale(const char* store, const char* date, const char* slip, const char* customer, const char* style,
              const char* colour, const char* size, int quantity, int amount)
    {
        insertRow(QStringLiteral("판매자료"),
                  {"매장코드", "판매일자", "판매전표", "고객번호", "품번", "색상", "사이즈", "판매수량",
                   "판매금액"},
                  {store, date, slip, customer, style, colour, size, Fixed4::fromInt(quantity),
                   Fixed4::fromInt(amount)});
    }
    void payment(const char* store, const char* date, const char* slip, const char* kind, int amount)
    {
        insertRow(QStringLiteral("판매결재"), {"매장코드", "판매일자", "판매전표", "결재구분", "결재금액"},
                  {store, date, slip, kind, Fixed4::fromInt(amount)});
    }

    // Runs `report ID ...` and returns the CSV it wrote.
    QByteArray runReport(QStringList args, int expectedExit = 0)
    {
        const QString out = m_dir.filePath(QStringLiteral("out.csv"));
        QFile::remove(out);
        args << QStringLiteral("--store") << QStringLiteral("A1001") << QStringLiteral("--out") << out;
        QString stdoutText, stderrText;
        QTextStream o(&stdoutText), e(&stderrText);
        ensureStoreRow(QStringLiteral("A1001"));
        EXPECT_EQ(RunReportCommandLine(args, session(), o, e), expectedExit) << stderrText.toStdString();
        m_err = stderrText;
        QFile f(out);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    static QByteArray golden(const QString& name)
    {
        QFile f(QStringLiteral(POS_REPORTS_GOLDEN_DIR "/") + name);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    static void expectGolden(const QString& name, const QByteArray& actual)
    {
        if (!qEnvironmentVariableIsEmpty("POS_UPDATE_GOLDEN")) {
            QFile f(QStringLiteral(POS_REPORTS_GOLDEN_DIR "/") + name + QStringLiteral(".actual"));
            if (f.open(QIODevice::WriteOnly))
                f.write(actual);
        }
        EXPECT_EQ(actual.toStdString(), golden(name).toStdString()) << name.toStdString();
    }

    QTemporaryDir m_dir;
    // Error output of the latest runReport call; the next call overwrites it.
    QString m_err;
};

// --- sheets -----------------------------------------------------------------------------

struct GoldenCase
{
    // Becomes the end of the test's name, so it must be unique and hold only letters and digits.
    const char* name;
    // The report ID and its options only; runReport adds --store and --out.
    QStringList args;
    const char* golden;
};

// Each case is a test of its own, so SetUp loads the rows afresh for every sheet.
class CustomerReportGolden : public CustomerReportsTest, public ::testing::WithParamInterface<GoldenCase>
{
};

TEST_P(CustomerReportGolden, WritesTheGoldenSheet)
{
    expectGolden(QString::fromUtf8(GetParam().golden), runReport(GetParam().args));
}

// A case without --choose pins the default order: by amount for POS2060R and by customer code for
// POS2080R.
const GoldenCase kGoldenCases[] = {
    // Ties on the amount go by customer code; the home telephone, else the office one.
    {"PurchasesByAmount", {"POS2060R", "--date", "20261201~20261215"}, "POS2060R_amount.csv"},
    {"PurchasesByCount",
     {"POS2060R", "--date", "20261201~20261215", "--choose", "구매건수"},
     "POS2060R_count.csv"},
    {"PurchasesByQuantity",
     {"POS2060R", "--date", "20261201~20261215", "--choose", "구매수량"},
     "POS2060R_quantity.csv"},
    // Two payments of one slip count the slip twice; other stores, customers and days stay out.
    {"Ledger",
     {"POS2070R", "--date", "20261201~20261215", "--option", "고객코드=A1001-0001"},
     "POS2070R_A1001-0001.csv"},
    {"LedgerOfNobody",
     {"POS2070R", "--date", "20261201~20261215", "--option", "고객코드=A1009-0001"},
     "POS2070R_empty.csv"},
    // Mail to the office (a blank choice included) shows the office address;
    // only a customer whose postal DM consent holds gets one.
    {"ListByCode", {"POS2080R"}, "POS2080R_code.csv"},
    {"ListByName", {"POS2080R", "--choose", "고객성명순"}, "POS2080R_name.csv"},
};

INSTANTIATE_TEST_SUITE_P(Reports, CustomerReportGolden, ::testing::ValuesIn(kGoldenCases),
                         [](const ::testing::TestParamInfo<GoldenCase>& info) { return info.param.name; });

TEST_F(CustomerReportsTest, TheListNeverShowsTheResidentNumber)
{
    const QByteArray csv = runReport({QStringLiteral("POS2080R")});
    // An empty file would pass both searches below, so the test stops here if nothing was written.
    ASSERT_FALSE(csv.isEmpty());
    EXPECT_FALSE(csv.contains("8503121234567"));
    // Also catches a partly masked number, which would keep the birth date, the hyphen and the
    // first digit after it.
    EXPECT_FALSE(csv.contains("850312-1"));
}

TEST_F(CustomerReportsTest, APeriodIsTwoDaysInOrder)
{
    // In turn: one day only, the end before the start, an end date of seven digits, and a hyphen
    // instead of the tilde. Each must end with exit code 2.
    for (const char* bad : {"20261201", "20261215~20261201", "20261201~2026121", "20261201-20261215"}) {
        runReport({QStringLiteral("POS2060R"), QStringLiteral("--date"), QString::fromLatin1(bad)}, 2);
        EXPECT_TRUE(m_err.startsWith(QStringLiteral("날짜가 올바르지 않습니다"))) << bad;
    }
}

// --- screens ----------------------------------------------------------------------------

TEST_F(CustomerReportsTest, DoubleClickOpensTheLedgerOfTheCustomerForThePeriod)
{
    TPOS2060RFORM form(services());
    form.setAttribute(Qt::WA_DeleteOnClose, false);
    form.show();
    EXPECT_EQ(form.windowTitle(), QStringLiteral("고객별 구매 현황 [ POS2060R ]"));
    form.dateBox()->setValue(QStringLiteral("20261201"));
    form.toDateBox()->setValue(QStringLiteral("20261215"));
    form.toDateBox()->setFocus();
    QTest::keyClick(form.toDateBox(), Qt::Key_Return); // Enter in the to-date box runs it
    // Row 1 says the sheet holds personal data; the customers follow.
    ASSERT_EQ(form.sheet().maxRow(), 5);
    EXPECT_EQ(form.sheet().text(1, 1), kPersonalDataNotice);
    EXPECT_EQ(form.sheet().text(3, 1), QStringLiteral("A1001-0001"));
    EXPECT_EQ(form.openLedger(1), nullptr) << "the notice row opens nothing";
    // The printed heading names the whole period, as the screen shows it.
    EXPECT_TRUE(form.documentInfo().subtitle.endsWith(QStringLiteral("기간: 2026/12/01 ~ 2026/12/15")))
        << form.documentInfo().subtitle.toStdString();

    std::unique_ptr<QWidget> opened(form.openLedger(3));
    auto* ledger = qobject_cast<TPOS2070RFORM*>(opened.get());
    ASSERT_NE(ledger, nullptr);
    EXPECT_TRUE(ledger->isModal());
    EXPECT_EQ(ledger->codeBox()->text(), QStringLiteral("A1001-0001"));
    EXPECT_EQ(ledger->nameBox()->text(), QStringLiteral("김민준"));
    EXPECT_EQ(ledger->dateBox()->value(), QStringLiteral("20261201"));
    EXPECT_EQ(ledger->toDateBox()->value(), QStringLiteral("20261215"));
    ASSERT_EQ(ledger->sheet().maxRow(), 5);
    EXPECT_EQ(ledger->sheet().text(5, 1), QStringLiteral("총계"));
    EXPECT_EQ(ledger->sheet().text(5, 4), QStringLiteral("200,000"));
    EXPECT_TRUE(messages().empty());
}

TEST_F(CustomerReportsTest, TheLedgerLooksCustomersUpByCodeAndName)
{
    TPOS2070RFORM form(services());
    form.setAttribute(Qt::WA_DeleteOnClose, false);
    form.show();
    // QApplication::focusWidget() gives null while no window of the application is active, so the
    // focus checks below depend on this.
    QApplication::setActiveWindow(&form);
    EXPECT_TRUE(form.dateBox()->value().isEmpty()) << "the period starts empty";
    QLineEdit* code = form.codeBox();
    QTableWidget* list = form.lookupList();

    // One match fills both boxes and moves on; a second Enter looks up again.
    code->setFocus();
    // Typed in lower case on purpose: the box must turn it into upper case as the keys arrive.
    QTest::keyClicks(code, QStringLiteral("a1001-0002"));
    EXPECT_EQ(code->text(), QStringLiteral("A1001-0002"));
    QTest::keyClick(code, Qt::Key_Return);
    EXPECT_EQ(form.nameBox()->text(), QStringLiteral("김서연"));
    EXPECT_EQ(QApplication::focusWidget(), form.nameBox());
    // Emptied so that the name can only come back through a second look-up.
    form.nameBox()->clear();
    code->setFocus();
    QTest::keyClick(code, Qt::Key_Return);
    EXPECT_EQ(form.nameBox()->text(), QStringLiteral("김서연"));

    // Several: the list shows them; Enter takes the current one.
    code->setText(QStringLiteral("A1001"));
    code->setFocus();
    QTest::keyClick(code, Qt::Key_Return);
    ASSERT_TRUE(list->isVisible());
    EXPECT_EQ(list->rowCount(), 4);
    EXPECT_EQ(QApplication::focusWidget(), list);
    // The list opens with its first row current, so one step down picks the second customer, 0002.
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_FALSE(list->isVisible());
    EXPECT_EQ(code->text(), QStringLiteral("A1001-0002"));
    EXPECT_EQ(QApplication::focusWidget(), code);

    // None: a warning, and the boxes stay.
    code->setText(QStringLiteral("Z"));
    QTest::keyClick(code, Qt::Key_Return);
    EXPECT_EQ(messages().last().text, QStringLiteral(" 고객정보가 없습니다... "));
    EXPECT_EQ(messages().last().caption, QStringLiteral("정보가 없습니다"));
    EXPECT_EQ(messages().last().kind, QStringLiteral("warning"));
    // After a failed look-up the focus stays, so the user can correct the code at once.
    EXPECT_EQ(QApplication::focusWidget(), code);

    // An empty name matches every customer of the store, ordered by name;
    // another store's customer is not offered.
    form.nameBox()->clear();
    form.nameBox()->setFocus();
    QTest::keyClick(form.nameBox(), Qt::Key_Return);
    ASSERT_TRUE(list->isVisible());
    // All four customers of A1001, including 0004, who never bought anything.
    ASSERT_EQ(list->rowCount(), 4);
    EXPECT_EQ(list->item(0, 1)->text(), QStringLiteral("김민준"));
    EXPECT_EQ(list->item(3, 1)->text(), QStringLiteral("이지훈"));
    for (int r = 0; r < list->rowCount(); ++r)
        EXPECT_NE(list->item(r, 1)->text(), QStringLiteral("정해준"));
}

TEST_F(CustomerReportsTest, TheListScreenHasNoDateAndOrdersByTheChoice)
{
    TPOS2080RFORM form(services());
    form.show();
    EXPECT_EQ(form.windowTitle(), QStringLiteral("고객 LIST [ POS2080R ]"));
    EXPECT_FALSE(form.dateBox()->isVisible());
    form.findChild<QRadioButton*>(QStringLiteral("order고객성명순"))->click();
    form.inquire();
    ASSERT_EQ(form.sheet().maxRow(), 5);
    EXPECT_EQ(form.sheet().text(2, 2), QStringLiteral("김민준"));
    EXPECT_EQ(form.sheet().text(5, 2), QStringLiteral("이지훈"));
    EXPECT_EQ(form.sheet().text(3, 2), QStringLiteral("김서연"));
    EXPECT_EQ(form.sheet().text(3, 5), QStringLiteral("서울특별시 강남구 삼성동 직장 0002"));
    // No date on the screen: none in the printed heading either, not an empty "일자:".
    const QString subtitle = form.documentInfo().subtitle;
    EXPECT_TRUE(subtitle.startsWith(QStringLiteral("매장: A1001"))) << subtitle.toStdString();
    EXPECT_FALSE(subtitle.contains(QStringLiteral("일자"))) << subtitle.toStdString();
}

} // namespace
