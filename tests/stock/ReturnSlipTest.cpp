/*
 * Checks the return slip store against a database, from numbering a slip through saving, loading
 * and deleting it. The tests plant order rows directly in the table, call the store, then compare
 * the outcome, the recorded message boxes and the rows left behind. Returns share that table with
 * other work, told apart by 작업구분, where "1" marks a return, so several tests plant rows of kind
 * "0" to see which operations look beyond returns. Messages pile up within a test, hence the
 * clear() between steps whose boxes are counted separately.
 */
#include "ScreenTest.h"

#include "db/Statement.h"
#include "stock/ReturnSlip.h"

#include <QSqlQuery>

using namespace pos::app;
using namespace pos::db;
using namespace pos::stock;

namespace {

// Builds a grid line in the form the screen uses: the quantity is text and may hold thousands
// separators, and saleKind is a code and a label joined by a colon. Only the code reaches the
// table, so "3:균일" is stored as 3.
ReturnLine line(const QString& style, const QString& colour, const QString& size, const QString& qty,
                const QString& saleKind = QStringLiteral("0:정상"))
{
    ReturnLine l;
    l.style = style;
    l.colour = colour;
    l.size = size;
    l.quantity = qty;
    l.saleKind = saleKind;
    l.sizePosition = QStringLiteral("03");
    return l;
}

class ReturnSlipDb : public ScreenTest
{
protected:
    // Inserts one order row without going through the store, so a test can set up states a new
    // slip does not have, such as a processed line or another kind of work. The state goes to
    // 지시구분, where "1" means head office has processed the line.
    void order(const QString& date, const QString& no, const QString& lineNo, const QString& work,
               const QString& state, const QString& qty = QStringLiteral("1"),
               const QString& confirmed = QString(), const QString& confirmedDate = QString(),
               const QString& store = QStringLiteral("A1001"))
    {
        // An empty confirmed text is passed as an empty value instead of going through Fixed4, so
        // a line nobody has confirmed does not look like one confirmed with a quantity of 0.
        insertRow(QStringLiteral("영업출고지시"),
                  {"지시일자", "매장코드", "지시번호", "지시연번", "작업구분", "지시구분", "출고구분",
                   "판매구분", "이동구분", "창고코드", "브랜드", "품번", "색상", "사이즈위치", "사이즈",
                   "지시수량", "출고수량", "출고일자", "입력사번"},
                  {date, store, no, lineNo, work, state, "0", "0", "0", "C0002", "M", "MJ241001", "10", "03",
                   "100", Fixed4::fromText(qty),
                   confirmed.isEmpty() ? SqlValue(QString()) : SqlValue(Fixed4::fromText(confirmed)),
                   confirmedDate, store});
    }

    // Counts the rows of every work kind under the number, so a row that a delete has to leave
    // alone still shows up here.
    int rowsOf(const QString& date, const QString& no)
    {
        return count(
            QStringLiteral("영업출고지시 WHERE 매장코드 = 'A1001' AND 지시일자 = '%1' AND 지시번호 = '%2'")
                .arg(date, no));
    }

    // Gives each stored line as "line product quantity", sorted by line number, so a whole slip is
    // compared in one step and a shifted line number fails the test as surely as a wrong quantity.
    QStringList storedLines(const QString& date, const QString& no)
    {
        Statement st(session(),
                     QStringLiteral("SELECT 지시연번, 품번, 지시수량 FROM 영업출고지시 WHERE 매장코드 = "
                                    "'A1001' AND 지시일자 = :d AND 지시번호 = :n ORDER BY 지시연번"));
        st.bindText("d", date);
        st.bindText("n", no);
        // EXPECT is used because the ASSERT macros return without a value and so do not compile in
        // a function that returns a list.
        EXPECT_TRUE(st.open()) << st.lastError().toStdString();
        QStringList out;
        for (bool more = st.first(); more; more = st.next())
            out << st.text(0) + QLatin1Char(' ') + st.text(1) + QLatin1Char(' ') + st.text(2);
        return out;
    }

    ReturnSlipStore store() { return ReturnSlipStore(services()); }
};

TEST_F(ReturnSlipDb, NextNumberRunsOverEveryWorkKindOfTheStoreAndDate)
{
    ReturnSlipStore s = store();
    QString number;
    QString error;
    ASSERT_TRUE(s.nextNumber("20261215", &number, &error)) << error.toStdString();
    EXPECT_EQ(number, QStringLiteral("0001"));
    // The highest number of this store and date is 0004, on a row of kind "0", so the proposal is
    // 0005. Counting returns only would give 0003, which can collide later. The 0009 of store
    // A1002 and the 0007 of the day before must not raise it.
    order("20261215", "0002", "0001", "1", "0");
    order("20261215", "0004", "0001", "0", "0");
    order("20261215", "0009", "0001", "1", "0", "1", "", "", "A1002");
    order("20261214", "0007", "0001", "1", "0");
    ASSERT_TRUE(s.nextNumber("20261215", &number, &error));
    EXPECT_EQ(number, QStringLiteral("0005"));
}

TEST_F(ReturnSlipDb, SaveStoresTheLinesUnderTheirGridPositions)
{
    ReturnSlipStore s = store();
    // Only the first and third lines carry a quantity. The line with 0 and the blank one are
    // skipped, but the third keeps its grid position, so the stored numbers are 0001 and 0003 with
    // a gap. "1,000" has to lose its separator on the way.
    const QList<ReturnLine> lines = {line("MJ241001", "10", "100", "2"), line("MS241101", "50", "095", "0"),
                                     line("MT240000", "00", "00", "1,000", "3:균일"), ReturnLine()};
    ASSERT_EQ(s.save("20261215", "0003", "C0002", lines), CommandOutcome::Done)
        << messages().texts().join("|").toStdString();
    EXPECT_TRUE(messages().empty());
    EXPECT_EQ(storedLines("20261215", "0003"), (QStringList{"0001 MJ241001 2", "0003 MT240000 1000"}));

    // The line number alone is enough to pick the row, because the slip just saved is the only one
    // in the table.
    Statement st(session(), QStringLiteral("SELECT * FROM 영업출고지시 WHERE 지시연번 = '0003'"));
    ASSERT_TRUE(st.open());
    EXPECT_EQ(st.text(QStringLiteral("매장코드")), QStringLiteral("A1001"));
    EXPECT_EQ(st.text(QStringLiteral("작업구분")), QStringLiteral("1"));
    EXPECT_EQ(st.text(QStringLiteral("지시구분")), QStringLiteral("0"));
    EXPECT_EQ(st.text(QStringLiteral("출고구분")), QStringLiteral("0"));
    EXPECT_EQ(st.text(QStringLiteral("이동구분")), QStringLiteral("0"));
    EXPECT_EQ(st.text(QStringLiteral("판매구분")), QStringLiteral("3"));
    EXPECT_EQ(st.text(QStringLiteral("창고코드")), QStringLiteral("C0002"));
    EXPECT_EQ(st.text(QStringLiteral("브랜드")), QStringLiteral("M"));
    EXPECT_EQ(st.text(QStringLiteral("색상")), QStringLiteral("00"));
    EXPECT_EQ(st.text(QStringLiteral("사이즈")), QStringLiteral("00"));
    EXPECT_EQ(st.text(QStringLiteral("사이즈위치")), QStringLiteral("03"));
    EXPECT_EQ(st.text(QStringLiteral("입력사번")), QStringLiteral("A1001"));
    EXPECT_FALSE(st.isNull(QStringLiteral("입력일")));
    EXPECT_TRUE(st.isNull(QStringLiteral("출고수량")));

    // Saving again replaces the slip.
    ASSERT_EQ(s.save("20261215", "0003", "C0001", {line("MK241301", "20", "100", "1")}),
              CommandOutcome::Done);
    EXPECT_EQ(storedLines("20261215", "0003"), QStringList{"0001 MK241301 1"});
}

TEST_F(ReturnSlipDb, ProcessedSlipIsRefusedForSaveAndDelete)
{
    order("20261215", "0001", "0001", "1", "0", "2");
    order("20261215", "0001", "0002", "1", "1", "1", "1", "20261215");
    ReturnSlipStore s = store();
    EXPECT_EQ(s.save("20261215", "0001", "C0002", {line("MK241301", "20", "100", "5")}),
              CommandOutcome::Refused);
    ASSERT_EQ(messages().count(), 1);
    EXPECT_EQ(messages().last().kind, QStringLiteral("warning"));
    EXPECT_EQ(messages().last().text, QStringLiteral(" 본사에서 마감처리 되었습니다..."));
    EXPECT_EQ(messages().last().caption, QStringLiteral("수정불가"));

    messages().clear();
    EXPECT_EQ(s.remove("20261215", "0001"), CommandOutcome::Refused);
    // Delete asks first and checks afterwards, so the question is the first box and the refusal
    // the second. Save asks nothing and shows the refusal alone.
    ASSERT_EQ(messages().count(), 2);
    EXPECT_EQ(messages().boxes()[0].text, QStringLiteral("데이타를 삭제하시겠습니까?(Y/N)"));
    EXPECT_EQ(messages().boxes()[0].caption, QStringLiteral("삭제 여부"));
    EXPECT_EQ(messages().last().text, QStringLiteral(" 본사에서 마감처리 되었습니다..."));
    EXPECT_EQ(messages().last().caption, QStringLiteral("삭제불가"));
    EXPECT_EQ(storedLines("20261215", "0001"), (QStringList{"0001 MJ241001 2", "0002 MJ241001 1"}));
    // A refusal has to end the transaction too, or later work on this session would run inside it
    // and be lost with a rollback.
    EXPECT_FALSE(session().inTransaction());
}

TEST_F(ReturnSlipDb, SaveLooksAtEveryKindForProcessingDeleteOnlyAtReturns)
{
    // Head office processed another kind of row under the number.
    order("20261215", "0002", "0001", "0", "1");
    ReturnSlipStore s = store();
    EXPECT_EQ(s.save("20261215", "0002", "C0002", {line("MK241301", "20", "100", "1")}),
              CommandOutcome::Refused);
    EXPECT_EQ(messages().last().caption, QStringLiteral("수정불가"));
    messages().clear();
    // Delete checks and removes rows of kind "1" only. There are none under this number, so it
    // ends as Done and the processed row of kind "0" stays.
    EXPECT_EQ(s.remove("20261215", "0002"), CommandOutcome::Done);
    EXPECT_EQ(rowsOf("20261215", "0002"), 1);
}

TEST_F(ReturnSlipDb, ClosingDateRefusesSaveButNotDelete)
{
    // The closing date in these tests is 20261208, so this slip lies one day before it: save
    // refuses the date, while delete does not look at it.
    order("20261207", "0001", "0001", "1", "0");
    ReturnSlipStore s = store();
    EXPECT_EQ(s.save("20261207", "0001", "C0002", {line("MK241301", "20", "100", "1")}),
              CommandOutcome::Refused);
    EXPECT_EQ(messages().last().text, QStringLiteral("등록제한기간입니다......"));
    EXPECT_EQ(messages().last().caption, QStringLiteral("Net Work Error"));
    EXPECT_EQ(rowsOf("20261207", "0001"), 1);
    // The closing date itself is still open.
    EXPECT_EQ(s.save("20261208", "0001", "C0002", {line("MK241301", "20", "100", "1")}),
              CommandOutcome::Done);

    messages().clear();
    EXPECT_EQ(s.remove("20261207", "0001"), CommandOutcome::Done);
    EXPECT_EQ(rowsOf("20261207", "0001"), 0);
}

TEST_F(ReturnSlipDb, DeleteAsksAndANumberWithoutRowsEndsQuietly)
{
    order("20261215", "0001", "0001", "1", "0");
    ReturnSlipStore s = store();
    messages().answer(false);
    EXPECT_EQ(s.remove("20261215", "0001"), CommandOutcome::Cancelled);
    EXPECT_EQ(rowsOf("20261215", "0001"), 1);
    messages().clear();
    EXPECT_EQ(s.remove("20261215", "0005"), CommandOutcome::Done);
    EXPECT_EQ(messages().count(), 1); // only the question
}

TEST_F(ReturnSlipDb, ShortSlipNumberIsRefusedBeforeAnythingIsWritten)
{
    ReturnSlipStore s = store();
    // The empty number is turned down ahead of the delete and the inserts, so the count over the
    // whole table stays at 0.
    EXPECT_EQ(s.save("20261215", "", "C0002", {line("MK241301", "20", "100", "1")}), CommandOutcome::Refused);
    EXPECT_EQ(messages().last().text, QStringLiteral("전표번호를 확인해주세요."));
    EXPECT_EQ(count(QStringLiteral("영업출고지시")), 0);
}

TEST_F(ReturnSlipDb, FailedSaveRollsBackEverything)
{
    // A head-office row of another kind holds line 0001 of the number: the
    // insert of the first line is refused as a duplicate key.
    order("20261215", "0003", "0001", "0", "0", "4");
    order("20261215", "0003", "0002", "1", "0", "5");
    ReturnSlipStore s = store();
    EXPECT_EQ(s.save("20261215", "0003", "C0002", {line("MK241301", "20", "100", "1")}),
              CommandOutcome::Failed);
    ASSERT_EQ(messages().count(), 1);
    EXPECT_EQ(messages().last().kind, QStringLiteral("error"));
    EXPECT_EQ(messages().last().text, QStringLiteral(" 저장이 취소 되었습니다....."));
    EXPECT_EQ(messages().last().caption, QStringLiteral("Net Work Error"));
    // The deleted return line is back and the other kind untouched.
    EXPECT_EQ(storedLines("20261215", "0003"), (QStringList{"0001 MJ241001 4", "0002 MJ241001 5"}));
    // The session was connected again and works.
    EXPECT_TRUE(session().isConnected());
    EXPECT_EQ(s.save("20261215", "0004", "C0002", {line("MK241301", "20", "100", "1")}),
              CommandOutcome::Done);
}

TEST_F(ReturnSlipDb, DroppedConnectionDuringSaveIsRecovered)
{
    if (!isPostgres())
        GTEST_SKIP() << "needs a server connection to drop";
    order("20261215", "0001", "0001", "1", "0", "2");
    // Armed only after order(), whose own insert writes to the same table and would otherwise be
    // the write that loses the connection.
    dropConnectionAtNextWrite(QStringLiteral("영업출고지시"));

    ReturnSlipStore s = store();
    EXPECT_EQ(s.save("20261215", "0001", "C0002", {line("MK241301", "20", "100", "1")}),
              CommandOutcome::Failed);
    EXPECT_EQ(messages().last().text, QStringLiteral(" 저장이 취소 되었습니다....."));
    EXPECT_EQ(storedLines("20261215", "0001"), QStringList{"0001 MJ241001 2"});
    messages().clear();
    // The same store object repeats the same call, so a retry after the loss needs no new store
    // and still replaces the old line.
    EXPECT_EQ(s.save("20261215", "0001", "C0002", {line("MK241301", "20", "100", "1")}),
              CommandOutcome::Done);
    EXPECT_EQ(storedLines("20261215", "0001"), QStringList{"0001 MK241301 1"});
}

TEST_F(ReturnSlipDb, LoadShowsConfirmedFiguresAndKeepsTheStatementText)
{
    order("20261215", "0001", "0002", "1", "1", "3", "2", "20261216");
    order("20261215", "0001", "0001", "1", "0", "1000");
    order("20261215", "0001", "0003", "0", "0", "9");
    ReturnSlipStore s = store();
    QList<ReturnLine> lines;
    QString error;
    // Load finds the slip stored as "0001" although it is given "1".
    ASSERT_TRUE(s.load("20261215", "1", &lines, &error)) << error.toStdString();
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0].quantity, QStringLiteral("1,000"));
    EXPECT_TRUE(lines[0].confirmedQuantity.isEmpty());
    EXPECT_TRUE(lines[0].confirmedDate.isEmpty());
    EXPECT_EQ(lines[1].quantity, QStringLiteral("3"));
    EXPECT_EQ(lines[1].confirmedQuantity, QStringLiteral("2"));
    EXPECT_EQ(lines[1].confirmedDate, QStringLiteral("20261216"));
    EXPECT_EQ(lines[1].saleKind, QStringLiteral("0:정상"));
    EXPECT_EQ(lines[1].sizePosition, QStringLiteral("03"));
    EXPECT_EQ(lines[1].warehouse, QStringLiteral("C0002"));
    const QString text = traceFile(QStringLiteral("POS.SQL"));
    EXPECT_TRUE(text.contains(QStringLiteral("FROM 영업출고지시"))) << text.toStdString();
    // The trace holds the statement with its parameter names, not the bound values: the
    // placeholder has to appear and the store code must not.
    EXPECT_TRUE(text.contains(QStringLiteral(":p_No")));
    EXPECT_FALSE(text.contains(QStringLiteral("A1001")));
}

} // namespace
