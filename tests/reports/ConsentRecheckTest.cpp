// 동의 재확인 대상: on the reference day, exactly the store's customers whose
// marketing consent is older than two years on some channel, and those who
// never answered; as pos-admin report writes it and as its screen shows it.
#include "ScreenTest.h"

#include "reports/CustomerReports.h"
#include "reports/ReportCommand.h"
#include "reports/TPOS2140RFORM.h"

#include "app/Widgets.h"
#include "db/CustomerAccessLog.h"

#include <QFile>
#include <QTemporaryDir>

using namespace pos::db;
using namespace pos::reports;

namespace {

class ConsentRecheck : public ScreenTest
{
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        addStore(QStringLiteral("A1001"), QStringLiteral("롯데백화점 본점"));
        // The reference day is 2026-12-15: two years back is 2024-12-15.
        customer("A1001-0001", "김민준", "A1001", "01023451234", "0"); // agreed 23 months ago: holds
        answer("A1001-0001", "1", true, "20250115");
        answer("A1001-0001", "2", true, "20250115");
        customer("A1001-0002", "김서연", "A1001", "0212345678", "0"); // agreed 25 months ago
        answer("A1001-0002", "1", true, "20241115");
        answer("A1001-0002", "2", true, "20250601");
        customer("A1001-0003", "이지훈", "A1001", "",
                 "0"); // never answered (an answer after the day counts not)
        answer("A1001-0003", "2", true, "20261220");
        customer("A1001-0004", "박지민", "A1001", "", "0"); // refused 25 months ago: an answer all the same
        answer("A1001-0004", "1", false, "20241115");
        customer("A1001-0005", "최유진", "A1001", "", "1");           // withdrawn: asked nothing
        customer("A1001-0006", "정우성", "A1001", "0311234567", "0"); // agreed on 2024-12-15: over today
        answer("A1001-0006", "3", true, "20241215");
        customer("A1001-0007", "한지민", "A1001", "", "0"); // agreed on 2024-12-16: its last day
        answer("A1001-0007", "3", true, "20241216");
        customer("A1001-0008", "오세훈", "A1001", "", "0"); // asked again since
        answer("A1001-0008", "1", true, "20241115");
        answer("A1001-0008", "1", true, "20260101");
        customer("A1002-0001", "강하은", "A1002", "", "0"); // another store's, never answered
    }

    void customer(const char* code, const char* name, const char* store, const char* mobile,
                  const char* status)
    {
        insertRow(QStringLiteral("공통고객정보"),
                  {"고객코드", "성명", "주거래처매장", "이동전화번호", "고객상태"},
                  {code, name, store, mobile, status});
    }
    void answer(const char* code, const char* channel, bool agreed, const char* day)
    {
        const QString d = QString::fromLatin1(day);
        insertRow(QStringLiteral("고객동의"),
                  {"고객코드", "채널", "동의여부", "응답일자", "응답일시", "매장코드", "방법"},
                  {code, channel, agreed ? "1" : "0", d,
                   QStringLiteral("%1-%2-%3 10:00:00").arg(d.left(4), d.mid(4, 2), d.right(2)), "A1001",
                   "1"});
    }

    QString runReport(const QStringList& extra, int expectedExit = 0)
    {
        const QString out = m_dir.filePath(QStringLiteral("recheck.csv"));
        QStringList args = {QStringLiteral("POS2140R"), QStringLiteral("--store"), QStringLiteral("A1001"),
                            QStringLiteral("--out"), out};
        args << extra;
        QString o, e;
        QTextStream os(&o), es(&e);
        EXPECT_EQ(RunReportCommandLine(args, session(), os, es), expectedExit) << e.toStdString();
        QFile f(out);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    QTemporaryDir m_dir;
};

TEST_F(ConsentRecheck, ListsExactlyTheCustomersToAskAgain)
{
    const QString csv = runReport({QStringLiteral("--date"), QStringLiteral("20261215")});
    // (The byte-order mark is the file's; reading it as UTF-8 drops it.)
    EXPECT_EQ(csv.toStdString(),
              (QStringLiteral("고객코드,성명,연락처,우편 DM,SMS,E-Mail,재확인 사유\n") + kPersonalDataNotice +
               QStringLiteral(",,,,,,\n"
                              "A1001-0002,김서연,02-****-5678,동의 2024-11-15 (2년 경과),동의 2025-06-01,"
                              "미응답,동의 후 2년 경과: 우편 DM\n"
                              "A1001-0003,이지훈,,미응답,미응답,미응답,동의 여부 미응답\n"
                              "A1001-0006,정우성,031-***-4567,미응답,미응답,동의 2024-12-15 (2년 경과),"
                              "동의 후 2년 경과: E-Mail\n"))
                  .toStdString());
    // The export is on record: one row for the list, with how many customers it holds.
    EXPECT_EQ(count(QStringLiteral("고객접근기록 WHERE 보고서 = 'POS2140R' AND 행위 = '%1' AND 고객수 = 3")
                        .arg(kAccessExported)),
              1);
    // A day later the agreement of 2024-12-16 is due as well.
    EXPECT_TRUE(runReport({QStringLiteral("--date"), QStringLiteral("20261216")})
                    .contains(QStringLiteral("A1001-0007,한지민")));
}

TEST_F(ConsentRecheck, TheScreenRunsOnItsDateBox)
{
    TPOS2140RFORM form(services());
    form.setAttribute(Qt::WA_DeleteOnClose, false);
    form.show();
    EXPECT_EQ(form.windowTitle(), QStringLiteral("동의 재확인 대상 [ POS2140R ]"));
    form.dateBox()->setValue(QStringLiteral("20261215"));
    form.dateBox()->setFocus();
    QTest::keyClick(form.dateBox(), Qt::Key_Return);
    ASSERT_EQ(form.sheet().maxRow(), 4) << messages().texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(form.sheet().text(1, 1), kPersonalDataNotice);
    EXPECT_EQ(form.sheet().text(2, 1), QStringLiteral("A1001-0002"));
    EXPECT_EQ(form.sheet().text(4, 7), QStringLiteral("동의 후 2년 경과: E-Mail"));
    EXPECT_EQ(count(QStringLiteral("고객접근기록 WHERE 보고서 = 'POS2140R' AND 행위 = '%1' AND 고객수 = 3")
                        .arg(kAccessListed)),
              1);
}

} // namespace
