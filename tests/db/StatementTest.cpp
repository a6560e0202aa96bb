/*
 * Runs Statement, the dialect's date queries, the multi-row inserter and the recovery after failed
 * writes against a live session from DbTest. A statement is built from a session and a text with
 * named parameters, has its values bound, and then runs through exec() for writes or open() for
 * reads. After open() it stands on the first row, and the reading methods take their values from
 * the current row. Bindings stay in place between runs until they are replaced or cleared, and a
 * failed run returns false with its reason in lastError().
 */
#include "RecordingMessages.h"
#include "TestDatabase.h"

#include "db/Dialect.h"
#include "db/Statement.h"
#include "db/TableInserter.h"
#include "db/WriteRecovery.h"

#include <QDate>

using namespace pos::db;

namespace {

class StatementDb : public DbTest
{
protected:
    // The data layer and pos-admin run as the database owner.
    QString loginStore() const override { return QString(); }
    // Adds one row to the store master with 거래처구분 'M'. Columns and values are paired by position,
    // so both lists must keep the same order and length.
    void addStore(const QString& code, const QString& name)
    {
        insertRow(QStringLiteral("공통거래처마스터"), {"거래처구분", "거래처코드", "거래처명", "단수구분"},
                  {"M", code, name, "0"});
    }
};

TEST_F(StatementDb, KoreanParameterNamesBindAndRead)
{
    Statement ins(session(),
                  QStringLiteral(
                      "INSERT INTO 환경설정 (매장코드, 구분, 설정값1) VALUES (:p_매장코드, :구분, :설정값)"));
    ins.bindText(QStringLiteral("p_매장코드"), QStringLiteral("A1001"));
    ins.bindText(QStringLiteral("구분"), QStringLiteral("02"));
    ins.bindText(QStringLiteral("설정값"), QStringLiteral("롯데백화점 본점"));
    ASSERT_TRUE(ins.exec()) << ins.lastError().toStdString();

    Statement sel(
        session(),
        QStringLiteral(
            "SELECT 설정값1 AS 매장명 FROM 환경설정 WHERE 매장코드 = :p_매장코드 AND 구분 = :구분"));
    sel.bindText(QStringLiteral("p_매장코드"), QStringLiteral("A1001"));
    sel.bindText(QStringLiteral("구분"), QStringLiteral("02"));
    ASSERT_TRUE(sel.open()) << sel.lastError().toStdString();
    ASSERT_EQ(sel.rowCount(), 1);
    EXPECT_EQ(sel.text(QStringLiteral("매장명")), QStringLiteral("롯데백화점 본점"));
    // Columns can be read by their zero-based position as well as by their alias.
    EXPECT_EQ(sel.text(0), QStringLiteral("롯데백화점 본점"));
}

TEST_F(StatementDb, NameUsedTwiceAndColonInsideLiteral)
{
    addStore(QStringLiteral("A1001"), QStringLiteral("본점"));
    addStore(QStringLiteral("A1002"), QStringLiteral("강남"));
    Statement st(session(),
                 QStringLiteral("SELECT 거래처코드, '1:할인' AS 구분표시 FROM 공통거래처마스터 "
                                "WHERE (거래처코드 = :p_Code OR 거래처명 = :p_Code) AND 거래처구분 = 'M'"));
    // One call fills both occurrences of the name. The value matches a store name and no store
    // code, so the single hit proves that the second occurrence was bound too.
    st.bindText(QStringLiteral("p_Code"), QStringLiteral("강남"));
    ASSERT_TRUE(st.open()) << st.lastError().toStdString();
    ASSERT_EQ(st.rowCount(), 1);
    EXPECT_EQ(st.text(QStringLiteral("거래처코드")), QStringLiteral("A1002"));
    EXPECT_EQ(st.text(QStringLiteral("구분표시")), QStringLiteral("1:할인"));
}

TEST_F(StatementDb, EmptyTextIsStoredAsNullAndNullReadsEmptyOrZero)
{
    Statement ins(session(),
                  QStringLiteral("INSERT INTO 공통거래처마스터 (거래처구분, 거래처코드, 거래처명, 진행구분) "
                                 "VALUES ('M', :c, :n, :s)"));
    ins.bindText(QStringLiteral("c"), QStringLiteral("A1001"));
    // A null string here and an empty one in the next line must both arrive as NULL.
    ins.bindText(QStringLiteral("n"), QString());
    ins.bindText(QStringLiteral("s"), QStringLiteral(""));
    ASSERT_TRUE(ins.exec()) << ins.lastError().toStdString();
    EXPECT_EQ(count(QStringLiteral("공통거래처마스터 WHERE 거래처명 IS NULL AND 진행구분 IS NULL")), 1);

    Statement sel(session(), QStringLiteral("SELECT 거래처명, 진행구분, 단수구분 FROM 공통거래처마스터"));
    ASSERT_TRUE(sel.open());
    EXPECT_EQ(sel.text(QStringLiteral("거래처명")), QString());
    // A null QString compares equal to an empty one, so the text check above cannot tell NULL from
    // empty; isNull() can.
    EXPECT_TRUE(sel.isNull(QStringLiteral("거래처명")));
    EXPECT_EQ(sel.integer(QStringLiteral("단수구분")), 0);
    EXPECT_TRUE(sel.decimal(QStringLiteral("진행구분")).isZero());

    // Any column of an empty result reads as empty text or 0.
    Statement none(session(), QStringLiteral("SELECT 거래처명 FROM 공통거래처마스터 WHERE 1 = 0"));
    ASSERT_TRUE(none.open());
    EXPECT_TRUE(none.eof());
    EXPECT_EQ(none.rowCount(), 0);
    EXPECT_EQ(none.text(QStringLiteral("거래처명")), QString());
    EXPECT_EQ(none.integer(0), 0);
}

TEST_F(StatementDb, DecimalsRoundTripExactly)
{
    // Covers the smallest step, negative values, a whole number and an amount with fifteen digits,
    // where a detour through binary floating point could change the last decimals.
    const QStringList values = {"12345678901.2345", "0.0001", "-7272.05", "389000", "33.3333", "-0.5"};
    Statement ins(session(),
                  QStringLiteral("INSERT INTO 고객포인트 (고객번호, 구매일자, 포인트1) VALUES (:n, :d, :v)"));
    for (int i = 0; i < values.size(); ++i) {
        ins.bindText(QStringLiteral("n"), QStringLiteral("C%1").arg(i));
        ins.bindText(QStringLiteral("d"), QStringLiteral("20261215"));
        ins.bindDecimal(QStringLiteral("v"), Fixed4::fromText(values[i]));
        ASSERT_TRUE(ins.exec()) << ins.lastError().toStdString();
    }
    // The order by customer number matches each row to its index in the list. That works while the
    // index has one digit, because C10 would sort before C2.
    Statement sel(session(), QStringLiteral("SELECT 고객번호, 포인트1 FROM 고객포인트 ORDER BY 고객번호"));
    ASSERT_TRUE(sel.open());
    ASSERT_EQ(sel.rowCount(), values.size());
    for (int i = 0; !sel.eof(); sel.next(), ++i) {
        EXPECT_EQ(sel.decimal(QStringLiteral("포인트1")), Fixed4::fromText(values[i]))
            << values[i].toStdString();
        // The text form has to equal the input as well, so 389000 and -0.5 must come back without
        // padding zeros.
        EXPECT_EQ(sel.text(QStringLiteral("포인트1")), values[i]);
    }
    // Sums come back exact too.
    Statement sum(session(),
                  QStringLiteral("SELECT SUM(포인트1) AS 합 FROM 고객포인트 WHERE 고객번호 IN ('C1', 'C2')"));
    ASSERT_TRUE(sum.open());
    // C1 holds 0.0001 and C2 holds -7272.05, which add up to -7272.0499.
    EXPECT_EQ(sum.decimal(QStringLiteral("합")), Fixed4::fromText(QStringLiteral("-7272.0499")));
}

TEST_F(StatementDb, CursorWalksFirstNextAndCounts)
{
    for (const char* code : {"A1001", "A1002", "A1003"})
        addStore(QString::fromLatin1(code), QStringLiteral("매장"));
    Statement st(session(), QStringLiteral("SELECT 거래처코드 FROM 공통거래처마스터 ORDER BY 거래처코드"));
    ASSERT_TRUE(st.open());
    EXPECT_EQ(st.rowCount(), 3);
    QStringList seen;
    for (; !st.eof(); st.next())
        seen << st.text(0);
    EXPECT_EQ(seen, QStringList({"A1001", "A1002", "A1003"}));
    // Stepping on at the end reports false and does no harm: first() can still return to the top
    // of the same result.
    EXPECT_FALSE(st.next());
    ASSERT_TRUE(st.first());
    EXPECT_EQ(st.text(0), QStringLiteral("A1001"));
}

TEST_F(StatementDb, ValuesBoundByPositionFollowTheOrderOfOccurrence)
{
    Statement ins(session(), QStringLiteral("INSERT INTO 고객포인트 (고객번호, 구매일자, 구매매장, 포인트1) "
                                            "VALUES (:a, '20261215', :b, :c)"));
    // Positions count the parameters from 0 and may be bound in any order. The date is a literal
    // and takes no position, so :b is 1 and :c is 2.
    ins.bindDecimalAt(2, Fixed4::fromText(QStringLiteral("-0.0001")));
    ins.bindTextAt(0, QStringLiteral("C1"));
    ASSERT_TRUE(ins.exec()) << ins.lastError().toStdString(); // position 1 never bound: NULL
    EXPECT_EQ(count(QStringLiteral("고객포인트 WHERE 고객번호 = 'C1' AND 구매매장 IS NULL "
                                   "AND 포인트1 = -0.0001")),
              1);

    // A position beyond the text's parameters is refused, not dropped.
    ins.bindTextAt(3, QStringLiteral("x"));
    // Binding to a bad position returns nothing to test, so the mistake surfaces when the
    // statement runs.
    EXPECT_FALSE(ins.exec());
    EXPECT_FALSE(ins.lastError().isEmpty());

    // After clearing, names bind again.
    ins.clearBindings();
    ins.bindText(QStringLiteral("a"), QStringLiteral("C2"));
    ins.bindText(QStringLiteral("b"), QStringLiteral("S0001"));
    ins.bindInt(QStringLiteral("c"), 7);
    ASSERT_TRUE(ins.exec()) << ins.lastError().toStdString();
    EXPECT_EQ(count(QStringLiteral("고객포인트 WHERE 고객번호 = 'C2' AND 포인트1 = 7")), 1);
}

// More rows than one statement carries, twice through the same inserter (its
// statements are kept), with NULLs from empty and missing values.
TEST_F(StatementDb, MultiRowInsertsStoreEveryRowOnceAcrossStatements)
{
    MultiRowInserter insert(session(), QStringLiteral("고객포인트"),
                            {QStringLiteral("고객번호"), QStringLiteral("구매일자"),
                             QStringLiteral("구매매장"), QStringLiteral("포인트1")});
    ASSERT_GT(insert.rowsPerStatement(), 1);
    // Two full statements and three rows more, so each batch also needs a shorter last statement.
    const int rows = insert.rowsPerStatement() * 2 + 3;
    for (int batch = 0; batch < 2; ++batch) {
        ASSERT_TRUE(session().begin());
        for (int i = 0; i < rows; ++i) {
            // The batch number is part of the key, which keeps the second round from repeating the
            // keys of the first.
            const QString no = QStringLiteral("B%1-%2").arg(batch).arg(i, 5, 10, QLatin1Char('0'));
            const QString date = QStringLiteral("20261215");
            // Rows ending in 9 pass two values for four columns, and the columns left over on the
            // right become NULL. Rows ending in 0 pass a null string for the store, which is
            // stored as NULL too.
            if (i % 10 == 9)
                insert.add({no, date}); // store and points missing
            else
                insert.add({no, date, i % 10 == 0 ? QString() : QStringLiteral("S0001"),
                            Fixed4::fromText(QStringLiteral("%1.0001").arg(i))});
        }
        // Sends the rows still pending, so it has to come before the commit for them to belong to
        // this transaction.
        ASSERT_TRUE(insert.flush()) << insert.lastError().toStdString();
        EXPECT_EQ(insert.pending(), 0);
        ASSERT_TRUE(session().commit());
    }
    // The counter runs on over both batches and is not reset by flush().
    EXPECT_EQ(insert.count(), 2 * rows);
    EXPECT_EQ(count(QStringLiteral("고객포인트")), 2 * rows);
    int withoutStore = 0;
    for (int i = 0; i < rows; ++i)
        withoutStore += i % 10 == 0 || i % 10 == 9;
    EXPECT_EQ(count(QStringLiteral("고객포인트 WHERE 구매매장 IS NULL")), 2 * withoutStore);
    // Points are missing in rows 9, 19, 29 and so on, which is rows / 10 in whole numbers: 23 rows
    // contain two of them, 9 and 19.
    EXPECT_EQ(count(QStringLiteral("고객포인트 WHERE 포인트1 IS NULL")), 2 * (rows / 10));
    Statement sel(session(), QStringLiteral("SELECT 포인트1 FROM 고객포인트 WHERE 고객번호 = :n"));
    // Picks the last row of the second batch, which travelled in the short final statement.
    sel.bindText(QStringLiteral("n"), QStringLiteral("B1-%1").arg(rows - 1, 5, 10, QLatin1Char('0')));
    ASSERT_TRUE(sel.open());
    ASSERT_EQ(sel.rowCount(), 1);
    // The last index depends on how many rows a statement carries, so that row may be one without
    // points; both outcomes are covered.
    if ((rows - 1) % 10 != 9)
        EXPECT_EQ(sel.decimal(0), Fixed4::fromText(QStringLiteral("%1.0001").arg(rows - 1)));
    else
        EXPECT_TRUE(sel.isNull(0));
}

TEST_F(StatementDb, UnboundParameterIsAnErrorNotASilentNull)
{
    Statement st(session(),
                 QStringLiteral("SELECT 거래처코드 FROM 공통거래처마스터 WHERE 거래처코드 = :p_Code"));
    // A name that was never bound stops the query and is mentioned in the error, whereas a
    // position left open in a statement bound by position becomes NULL.
    EXPECT_FALSE(st.open());
    EXPECT_TRUE(st.lastError().contains(QStringLiteral("p_Code")));
}

TEST_F(StatementDb, DialectDatesComeFromTheServer)
{
    const Dialect& d = session().dialect();
    Statement today(session(), d.serverDateSelect(QStringLiteral("오늘")));
    ASSERT_TRUE(today.open()) << today.lastError().toStdString();
    const QDate serverToday =
        QDate::fromString(today.text(QStringLiteral("오늘")), QStringLiteral("yyyyMMdd"));
    ASSERT_TRUE(serverToday.isValid()) << today.text(0).toStdString();
    // Server and client may lie on different sides of midnight or in different time zones, so one
    // day of difference is allowed.
    EXPECT_LE(std::abs(serverToday.daysTo(QDate::currentDate())), 1);

    Statement minus(session(),
                    d.serverDateMinusDaysSelect(QStringLiteral("p_Days"), QStringLiteral("마감일자")));
    // Reopens one statement with new values. The expected dates start from the server's day, not
    // the client's, and 400 days back is certain to cross a year boundary.
    for (int days : {0, 7, 400}) {
        minus.bindInt(QStringLiteral("p_Days"), days);
        ASSERT_TRUE(minus.open()) << minus.lastError().toStdString();
        EXPECT_EQ(minus.text(QStringLiteral("마감일자")),
                  serverToday.addDays(-days).toString(QStringLiteral("yyyyMMdd")));
    }
}

TEST_F(StatementDb, FailedInsertIsRolledBackAndTheSessionStaysUsable)
{
    RecordingMessages messages;
    Statement ins(
        session(),
        QStringLiteral(
            "INSERT INTO 공통거래처마스터 (거래처구분, 거래처코드, 거래처명) VALUES ('M', :c, :n)"));
    ASSERT_TRUE(session().begin());
    ins.bindText(QStringLiteral("c"), QStringLiteral("A2001"));
    ins.bindText(QStringLiteral("n"), QStringLiteral("첫 줄"));
    ASSERT_TRUE(ins.exec());
    ins.bindText(QStringLiteral("c"), QStringLiteral("A2001")); // the same key again
    ASSERT_FALSE(ins.exec());
    // Rolls the transaction back and shows the given text as an error. The rollback is needed
    // before further work, because PostgreSQL refuses every command in a transaction after one has
    // failed.
    RecoverFromWriteError(session(), messages, QStringLiteral(" 판매자료 입력중 오류....."));

    ASSERT_EQ(messages.count(), 1);
    EXPECT_EQ(messages.last().kind, QStringLiteral("error"));
    EXPECT_EQ(messages.last().caption, QStringLiteral("Net Work Error"));
    EXPECT_EQ(messages.last().text, QStringLiteral(" 판매자료 입력중 오류....."));
    EXPECT_FALSE(session().inTransaction());
    // The first insert had succeeded, but it shared the transaction and is gone as well.
    EXPECT_EQ(count(QStringLiteral("공통거래처마스터")), 0);

    ASSERT_TRUE(session().begin());
    // The name parameter is not bound again; its earlier value survived both the failed run and
    // the rollback.
    ins.bindText(QStringLiteral("c"), QStringLiteral("A2002"));
    ASSERT_TRUE(ins.exec()) << ins.lastError().toStdString();
    ASSERT_TRUE(session().commit());
    EXPECT_EQ(count(QStringLiteral("공통거래처마스터")), 1);
}

TEST_F(StatementDb, DroppedConnectionIsRecoveredByReconnecting)
{
    if (!isPostgres())
        GTEST_SKIP() << "a dropped server connection needs PostgreSQL";
    RecordingMessages messages;
    Statement pid(session(), QStringLiteral("SELECT pg_backend_pid() AS pid"));
    ASSERT_TRUE(pid.open());
    // The process number must be read while the connection is alive, as it tells the second
    // session which one to end.
    const qint64 backend = pid.integer(0);

    Statement ins(session(),
                  QStringLiteral("INSERT INTO 공통거래처마스터 (거래처구분, 거래처코드) VALUES ('M', :c)"));
    ASSERT_TRUE(session().begin());
    ins.bindText(QStringLiteral("c"), QStringLiteral("A3001"));
    ASSERT_TRUE(ins.exec());

    // The connection is ended from another session, so the query doing it can return its result
    // normally.
    auto killer = openSecondSession();
    Statement kill(*killer, QStringLiteral("SELECT pg_terminate_backend(:pid)"));
    kill.bindInt(QStringLiteral("pid"), backend);
    ASSERT_TRUE(kill.open()) << kill.lastError().toStdString();

    ins.bindText(QStringLiteral("c"), QStringLiteral("A3002"));
    // The client learns of the loss when it next uses the connection, so the failure shows up in
    // this insert.
    EXPECT_FALSE(ins.exec());
    RecoverFromWriteError(session(), messages, QStringLiteral(" 저장이 취소 되었습니다....."));
    EXPECT_EQ(messages.last().caption, QStringLiteral("Net Work Error"));
    ASSERT_TRUE(session().isConnected());

    // The server discards an open transaction when its connection ends, so the row inserted before
    // the drop is not there either.
    EXPECT_EQ(count(QStringLiteral("공통거래처마스터")), 0);
    ASSERT_TRUE(session().begin());
    ins.bindText(QStringLiteral("c"), QStringLiteral("A3003"));
    // This statement was created on the old connection. Server-side prepared statements end with
    // their connection, so it has to be usable on the new one without being rebuilt by the caller.
    ASSERT_TRUE(ins.exec()) << ins.lastError().toStdString();
    ASSERT_TRUE(session().commit());
    EXPECT_EQ(count(QStringLiteral("공통거래처마스터")), 1);
}

} // namespace
