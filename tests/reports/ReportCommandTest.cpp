// `pos-admin report`: the same builder without a display, its files and its
// one-line errors.
#include "SettlementFixture.h"

#include "reports/ReportCommand.h"

#include <QFile>
#include <QTemporaryDir>

using namespace pos::db;
using namespace pos::app;
using namespace pos::reports;

namespace {

// Runs the report command in-process and judges it by its exit code, the text on its two streams
// and the files it leaves. args() supplies a complete command line, the tests alter one part of
// it, and run() executes it into m_out and m_err. Exit 0 means the file was written, 1 that the
// store, the output file or the database failed, and 2 that the arguments were refused.
class ReportCommandTest : public SettlementTest
{
protected:
    // Both buffers are emptied first because the tests match the start of m_err and count its
    // newlines; text left from an earlier call would spoil both checks.
    int run(const QStringList& args)
    {
        m_out.clear();
        m_err.clear();
        QTextStream out(&m_out);
        QTextStream err(&m_err);
        ensureStoreRow(QStringLiteral("A1001"));
        return RunReportCommandLine(args, session(), out, err);
    }
    // Tests edit this list by position, so the order is fixed: 0 is the report id, 3 and 4 are
    // --store and its value, 7 and 8 are --out and its value. Inserting an argument shifts those
    // edits.
    QStringList args(const QString& out, const QString& date = kDay) const
    {
        return {QStringLiteral("POS2010R"),
                QStringLiteral("--db"),
                QStringLiteral("ignored"),
                QStringLiteral("--store"),
                QStringLiteral("A1001"),
                QStringLiteral("--date"),
                date,
                QStringLiteral("--out"),
                out};
    }
    QString m_out;
    QString m_err;
    QTemporaryDir m_dir;
};

TEST_F(ReportCommandTest, WritesTheSameSheetAsTheScreen)
{
    loadFullDay();
    const QString csv = m_dir.filePath(QStringLiteral("settlement.csv"));
    QStringList a = args(csv);
    a[0] = QStringLiteral("pos2010r"); // ids are not case-sensitive
    ASSERT_EQ(run(a), 0) << m_err.toStdString();
    QFile f(csv);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The CSV is compared byte for byte, so encoding and line ends count as well as the cells.
    EXPECT_EQ(f.readAll(), golden(QStringLiteral("POS2010R_20261215.csv")));
    EXPECT_TRUE(m_out.contains(csv));

    for (const char* name : {"settlement.xlsx", "settlement.pdf"}) {
        const QString path = m_dir.filePath(QString::fromLatin1(name));
        EXPECT_EQ(run(args(path)), 0) << name << ": " << m_err.toStdString();
        // QFile::size() gives 0 for a file that does not exist, so this also proves the file was
        // written. The content of these two formats is not compared.
        EXPECT_GT(QFile(path).size(), 1000) << name;
    }
}

TEST_F(ReportCommandTest, BadInputIsOneLineAndExitTwo)
{
    const QString out = m_dir.filePath(QStringLiteral("x.csv"));
    struct Case
    {
        QStringList args;
        const char* message;
    };
    QStringList noStore = args(out);
    // Removes the flag together with its value; dropping one alone would test a different mistake.
    noStore.remove(3, 2);
    QStringList noOut = args(out);
    noOut.remove(7, 2);
    QStringList unknown = args(out);
    unknown[0] = QStringLiteral("POS9999R");
    // Messages are prefixes, so a text may stop before a part that varies, such as the list of
    // known ids. The dates fail in different ways: 20261345 has eight digits but month 13, 2026121
    // has seven digits, and 2026-12-15 has separators.
    const Case cases[] = {
        {{}, "보고서 ID 가 필요합니다"},
        {{QStringLiteral("--store"), QStringLiteral("A1001")}, "보고서 ID 가 필요합니다"},
        {unknown, "알 수 없는 보고서입니다: POS9999R (POS2010R"},
        {noStore, "--store 매장코드가 필요합니다"},
        {args(out, QStringLiteral("20261345")), "날짜가 올바르지 않습니다: 20261345"},
        {args(out, QStringLiteral("2026121")), "날짜가 올바르지 않습니다: 2026121"},
        {args(out, QStringLiteral("2026-12-15")), "날짜가 올바르지 않습니다"},
        {noOut, "--out 파일이 필요합니다"},
        {args(m_dir.filePath(QStringLiteral("x.txt"))), "파일 형식은 .csv, .xlsx, .pdf 중 하나여야 합니다"},
        {args(out) << QStringLiteral("--option") << QStringLiteral("그룹"),
         "--option 은 이름=값 으로 주세요: 그룹"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(QLatin1Char(' ')).toStdString());
        EXPECT_EQ(run(c.args), 2);
        EXPECT_TRUE(m_err.startsWith(QString::fromUtf8(c.message))) << m_err.toStdString();
        EXPECT_EQ(m_err.count(QLatin1Char('\n')), 1) << "one line";
    }
    // The cases that name a CSV share this path, so one check after the loop covers them.
    EXPECT_FALSE(QFile::exists(out));
}

TEST_F(ReportCommandTest, AStoreThatDoesNotExistIsRefusedWithoutAFile)
{
    loadFullDay();
    const QString out = m_dir.filePath(QStringLiteral("x.csv"));
    QStringList a = args(out);
    a[4] = QStringLiteral("Z9999");
    // As head office runs it, on the owner's login (a store's login is
    // refused another store's code before anything is read).
    QTextStream o(&m_out);
    // A QTextStream on a QString appends straight to it, so m_err can be read below while the
    // stream is still open.
    QTextStream e(&m_err);
    EXPECT_EQ(RunReportCommandLine(a, adminSession(), o, e), 1);
    EXPECT_TRUE(m_err.startsWith(QStringLiteral("매장이 없습니다: Z9999"))) << m_err.toStdString();
    EXPECT_EQ(m_err.count(QLatin1Char('\n')), 1) << "one line";
    EXPECT_FALSE(QFile::exists(out));
}

TEST_F(ReportCommandTest, FileAndDatabaseFailuresExitOne)
{
    // The folder "missing" is never created, so the file cannot be opened for writing.
    const QString unwritable = m_dir.filePath(QStringLiteral("missing/x.csv"));
    EXPECT_EQ(run(args(unwritable)), 1);
    EXPECT_TRUE(m_err.startsWith(QStringLiteral("파일을 쓸 수 없습니다: ") + unwritable))
        << m_err.toStdString();

    // Dropped after the first run, which needs a working database to show the file error rather
    // than a report error.
    execSql(QStringLiteral("DROP TABLE 영업출고반품"));
    const QString out = m_dir.filePath(QStringLiteral("x.csv"));
    EXPECT_EQ(run(args(out)), 1);
    EXPECT_TRUE(m_err.startsWith(QStringLiteral("보고서를 만들지 못했습니다: "))) << m_err.toStdString();
    EXPECT_FALSE(QFile::exists(out));
}

} // namespace
