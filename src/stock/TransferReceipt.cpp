/*
 * Takes goods sent by other stores into the signed-on store, and undoes such a receipt, by working
 * on the transfer rows the sender wrote. A month's slips are listed first, then the lines of one
 * sender's day, and such lines are what registerReceipt marks as received. Both writes open a
 * transaction, lock the sender's day and then compare or re-read the rows, because what the clerk
 * saw may be old by then. Database errors during a write go through fail(), while a row that no
 * longer matches ends in a rollback and a warning.
 */
#include "stock/TransferReceipt.h"

#include "app/AppServices.h"
#include "app/RegistrationLimit.h"
#include "db/Messages.h"
#include "db/Statement.h"
#include "db/WriteRecovery.h"

#include <QStringList>

using namespace pos::db;
using namespace pos::app;

namespace pos::stock {

namespace {

// Maps the mode to the value of 인수증구분 that both list queries filter on: "0" while a row is still
// to be received, "1" once registerReceipt has set it. cancelReceipt puts the "0" back, so a
// cancelled slip turns up under Pending again.
QString stateOf(ReceiptMode mode)
{
    return mode == ReceiptMode::Pending ? QStringLiteral("0") : QStringLiteral("1");
}

// Rows that belong to a stored transfer line: a sender, a product and both numbers.
const char* const kCompleteLine = "AND r.반출매장코드 > ' ' AND r.품번 > ' ' AND r.색상 > ' ' "
                                  "AND r.사이즈위치 > ' ' AND r.반출번호 > ' ' AND r.반출연번 > ' ' ";

} // namespace

// Cuts year and month off a yyyyMMdd text: "20240215" gives "20240201" to "20240231". The upper
// end need not be a real day, because it is bound as text and merely has to sort no earlier than
// the month's last date.
MonthRange MonthOf(const QString& date)
{
    const QString month = date.left(6);
    return {month + QStringLiteral("01"), month + QStringLiteral("31")};
}

// Groups the rows by date, sender and slip number, so the three sums cover one slip. The sale
// amount is summed row by row: 2 pieces at 10,000 and 1 at 5,000 give 25,000. On failure the list
// stays empty, as it is cleared before the query runs.
bool TransferReceiptStore::listSlips(const QString& monthDate, ReceiptMode mode, QList<IncomingSlip>* slips,
                                     QString* error)
{
    slips->clear();
    Statement st(
        m_services.session,
        QStringLiteral("SELECT r.발생일자, r.반출매장코드, r.반출번호, g.거래처약명, "
                       "SUM(r.이동수량) AS 수량, SUM(r.반출공급금액) AS 공급금액, "
                       "SUM(r.이동수량 * r.반출현판매단가) AS 판매금액 "
                       "FROM 영업수평이동 r "
                       "JOIN 공통거래처마스터 g ON g.거래처구분 = 'M' AND g.거래처코드 = r.반출매장코드 "
                       "WHERE r.발생일자 BETWEEN :p_From일자 AND :p_To일자 "
                       "AND r.반입매장코드 = :p_매장코드 AND r.인수증구분 = :p_State ") +
            QString::fromUtf8(kCompleteLine) +
            QStringLiteral("GROUP BY r.발생일자, r.반출매장코드, r.반출번호, g.거래처약명 "
                           "ORDER BY r.발생일자, r.반출매장코드, r.반출번호"));
    const MonthRange month = MonthOf(monthDate);
    st.bindText(QStringLiteral("p_From일자"), month.from);
    st.bindText(QStringLiteral("p_To일자"), month.to);
    st.bindText(QStringLiteral("p_매장코드"), m_services.context.StoreCode);
    st.bindText(QStringLiteral("p_State"), stateOf(mode));
    if (!st.open()) {
        *error = st.lastError();
        return false;
    }
    // The column numbers follow the SELECT list, so the two must change together. An empty result
    // is a success with no slips.
    for (bool more = st.first(); more; more = st.next()) {
        IncomingSlip s;
        s.date = st.text(0);
        s.sender = st.text(1);
        s.number = st.text(2);
        s.senderName = st.text(3);
        s.quantity = st.decimal(4);
        s.supplyAmount = st.decimal(5);
        s.saleAmount = st.decimal(6);
        slips->append(s);
    }
    return true;
}

// Reads a sender's whole day, which can span several slips; the sort order keeps the lines of a
// slip together. Both joins are inner, so a line shows up only with a master row for its sender
// and a '01' row for its style. The quantity and price read here matter later, as registerReceipt
// compares them with the stored row.
bool TransferReceiptStore::openSlip(const QString& date, const QString& sender, ReceiptMode mode,
                                    QList<IncomingLine>* lines, QString* error)
{
    lines->clear();
    Statement st(
        m_services.session,
        QStringLiteral("SELECT r.품번, r.색상, r.사이즈위치, r.사이즈, r.이동수량, r.반출현판매단가, "
                       "r.반출공급단가, r.반출공급금액, r.반출매장코드, g.거래처약명 AS 매장명, "
                       "r.발생일자, r.반출번호, r.반출연번, m.사이즈구분 "
                       "FROM 영업수평이동 r "
                       "JOIN 공통거래처마스터 g ON g.거래처구분 = 'M' AND g.거래처코드 = r.반출매장코드 "
                       "JOIN 영업작지마스터 m ON m.품번 = r.품번 AND m.차수 = '01' "
                       "WHERE r.발생일자 = :p_반출일자 AND r.반출매장코드 = :p_반출매장 "
                       "AND r.반입매장코드 = :p_반입매장 AND r.인수증구분 = :p_State ") +
            QString::fromUtf8(kCompleteLine) + QStringLiteral("ORDER BY r.반출번호, r.반출연번"));
    st.bindText(QStringLiteral("p_반출일자"), date);
    st.bindText(QStringLiteral("p_반출매장"), sender);
    st.bindText(QStringLiteral("p_반입매장"), m_services.context.StoreCode);
    st.bindText(QStringLiteral("p_State"), stateOf(mode));
    if (!st.open()) {
        *error = st.lastError();
        return false;
    }
    for (bool more = st.first(); more; more = st.next()) {
        IncomingLine l;
        l.style = st.text(0);
        l.colour = st.text(1);
        l.sizePosition = st.text(2);
        l.size = st.text(3);
        l.quantity = st.decimal(4);
        l.price = st.decimal(5);
        l.supplyPrice = st.decimal(6);
        l.supplyAmount = st.decimal(7);
        l.sender = st.text(8);
        l.senderName = st.text(9);
        // Date, sender, slip number and line number travel with the line because registerReceipt
        // finds the stored row by them.
        l.date = st.text(10);
        l.sendNo = st.text(11);
        l.sendSeq = st.text(12);
        l.sizeGroup = st.text(13);
        lines->append(l);
    }
    return true;
}

// Common way out for database errors: it hands the session to RecoverFromWriteError and returns
// Failed. cancelReceipt also uses it for a failed read before its transaction has begun.
CommandOutcome TransferReceiptStore::fail()
{
    RecoverFromWriteError(m_services.session, m_services.messages,
                          QStringLiteral(" 저장이 취소 되었습니다....."));
    return CommandOutcome::Failed;
}

// Goes over the lines twice, first to lock and then to update. The updates are checked one by one
// but stand or fall together, since a single mismatch rolls back those already made. Lines with a
// blank style are skipped in both passes.
CommandOutcome TransferReceiptStore::registerReceipt(const QList<IncomingLine>& lines,
                                                     const QString& receiptDate)
{
    Session& session = m_services.session;
    if (!session.begin())
        return fail();
    // First every row of the sending store's day is locked.
    QStringList locked;
    // One lock per date and sender is enough: three lines from senders A, A and B on one day call
    // lockSendersDay twice.
    for (const IncomingLine& l : lines) {
        const QString key = l.date + QLatin1Char('|') + l.sender;
        if (l.style.trimmed().isEmpty() || locked.contains(key))
            continue;
        locked << key;
        if (!lockSendersDay(l.date, l.sender))
            return fail();
    }
    // Each line receives exactly its own row, only while it is still open and
    // only as the clerk saw it: a row the sending store deleted or changed
    // meanwhile is not found, and then nothing of the receipt is kept.
    Statement update(
        session, QStringLiteral("UPDATE 영업수평이동 SET 인수증구분 = '1', 반입일자 = :p_Date "
                                "WHERE 발생일자 = :p_FMOVE AND 반출매장코드 = :p_FMAEJANG "
                                "AND 반입매장코드 = :p_TMAEJANG AND 품번 = :p_Style AND 색상 = :p_Color "
                                "AND 사이즈위치 = :p_Size AND 반출번호 = :p_FNO AND 반출연번 = :p_FSEQ "
                                "AND 이동수량 = :p_Qty AND 반출현판매단가 = :p_Price AND 인수증구분 = '0'"));
    for (const IncomingLine& l : lines) {
        if (l.style.trimmed().isEmpty())
            continue;
        update.bindText(QStringLiteral("p_Date"), receiptDate);
        update.bindText(QStringLiteral("p_FMOVE"), l.date);
        update.bindText(QStringLiteral("p_FMAEJANG"), l.sender);
        update.bindText(QStringLiteral("p_TMAEJANG"), m_services.context.StoreCode);
        update.bindText(QStringLiteral("p_Style"), l.style);
        update.bindText(QStringLiteral("p_Color"), l.colour);
        update.bindText(QStringLiteral("p_Size"), l.sizePosition);
        update.bindText(QStringLiteral("p_FNO"), l.sendNo);
        update.bindText(QStringLiteral("p_FSEQ"), l.sendSeq);
        update.bindDecimal(QStringLiteral("p_Qty"), l.quantity);
        update.bindDecimal(QStringLiteral("p_Price"), l.price);
        if (!update.exec())
            return fail();
        // Zero rows means the stored row is gone or differs in a compared value. That is no
        // database error, so it does not go through fail(). The rollback comes before the warning,
        // so no locks are held while the clerk reads it.
        if (update.rowsAffected() != 1) {
            session.rollback();
            m_services.messages.warning(
                QStringLiteral("반출매장에서 자료가 변경되었습니다. 다시 조회 하십시요."),
                QStringLiteral("등록불가"));
            return CommandOutcome::Refused;
        }
    }
    if (!session.commit())
        return fail();
    return CommandOutcome::Done;
}

// Must run inside a transaction, since the locks last until its commit or rollback. A day without
// rows also returns true; the callers notice that from their own update or count.
bool TransferReceiptStore::lockSendersDay(const QString& date, const QString& sender)
{
    // On the server the rows are locked in slip order, the order the
    // sender's delete locks them in, so that the two cannot deadlock (and
    // the books see no change); SQLite's writer lock is taken by an update
    // that changes nothing.
    const bool server = m_services.session.dialect().kind() == Dialect::Kind::PostgreSQL;
    Statement lock(m_services.session,
                   server ? QStringLiteral("SELECT 1 FROM 영업수평이동 "
                                           "WHERE 발생일자 = :p_FMOVE AND 반출매장코드 = :p_FMAEJANG "
                                           "AND 반입매장코드 = :p_TMAEJANG "
                                           "ORDER BY 반출번호, 반출연번, 반입매장코드 FOR UPDATE")
                          : QStringLiteral("UPDATE 영업수평이동 SET 인수증구분 = 인수증구분 "
                                           "WHERE 발생일자 = :p_FMOVE AND 반출매장코드 = :p_FMAEJANG "
                                           "AND 반입매장코드 = :p_TMAEJANG"));
    lock.bindText(QStringLiteral("p_FMOVE"), date);
    lock.bindText(QStringLiteral("p_FMAEJANG"), sender);
    lock.bindText(QStringLiteral("p_TMAEJANG"), m_services.context.StoreCode);
    // The SELECT yields rows and needs open(), the UPDATE yields none and runs with exec().
    return server ? lock.open() : lock.exec();
}

// Takes the count and the minimum in one query, so both describe the same state. An aggregate
// without GROUP BY returns one row even when nothing matches, so the values are read without a
// test for rows. If one line was received on 20240305 and another of a slip of 20240301 lacks its
// receipt date, the earliest date is 20240301.
bool TransferReceiptStore::receivedLines(const IncomingSlip& slip, int* count, QString* earliest)
{
    Statement st(m_services.session,
                 QStringLiteral("SELECT COUNT(*), MIN(COALESCE(반입일자, 발생일자)) FROM 영업수평이동 "
                                "WHERE 발생일자 = :p_반출일자 AND 반출매장코드 = :p_반출매장 "
                                "AND 반입매장코드 = :p_반입매장 AND 반출번호 = :p_반출번호 "
                                "AND 인수증구분 = '1'"));
    st.bindText(QStringLiteral("p_반출일자"), slip.date);
    st.bindText(QStringLiteral("p_반출매장"), slip.sender);
    st.bindText(QStringLiteral("p_반입매장"), m_services.context.StoreCode);
    st.bindText(QStringLiteral("p_반출번호"), slip.number);
    if (!st.open())
        return false;
    *count = static_cast<int>(st.integer(0));
    *earliest = st.text(1);
    return true;
}

// Checks twice, before the question and again under the lock. The first check spares the clerk a
// question whose answer could not be carried out, the second one decides. No transaction is opened
// here before the answer, so an unanswered question holds no locks of this method.
CommandOutcome TransferReceiptStore::cancelReceipt(const IncomingSlip& slip)
{
    Session& session = m_services.session;
    Messages& messages = m_services.messages;
    // Shared by both checks. It does not touch the transaction, so the second check has to roll
    // back before calling it.
    const auto gone = [&messages] {
        messages.warning(QStringLiteral("반입이 이미 취소된 전표입니다. 다시 조회 하십시요."),
                         QStringLiteral("삭제 불가"));
        return CommandOutcome::Refused;
    };
    // A receipt dated before the closing date stays, as a sale or a transfer
    // out of that date does.
    int received = 0;
    QString earliest;
    if (!receivedLines(slip, &received, &earliest))
        return fail();
    if (received == 0)
        return gone();
    if (!CheckRegistrationLimit(earliest, m_services.context, messages))
        return CommandOutcome::Refused;
    if (!messages.ask(QStringLiteral("반출일자 %1 %2 전표번호 %3 의 반입을 취소하시겠습니까?")
                          .arg(slip.date, slip.senderName, slip.number),
                      QStringLiteral("삭제 여부")))
        return CommandOutcome::Cancelled;

    if (!session.begin() || !lockSendersDay(slip.date, slip.sender))
        return fail();
    // Read again under the lock: another counter may have cancelled the
    // receipt, or cancelled and received it again on another date, while the
    // question was open.
    if (!receivedLines(slip, &received, &earliest))
        return fail();
    if (received == 0) {
        session.rollback();
        return gone();
    }
    if (!CheckRegistrationLimit(earliest, m_services.context, messages)) {
        session.rollback();
        return CommandOutcome::Refused;
    }
    // The flag in the WHERE clause leaves lines of the slip that are still open untouched. The
    // receipt date is emptied together with the flag, so no open row keeps one. The count just
    // read under the lock has shown that there is something to cancel.
    Statement update(session, QStringLiteral("UPDATE 영업수평이동 SET 인수증구분 = '0', 반입일자 = NULL "
                                             "WHERE 발생일자 = :p_반출일자 AND 반출매장코드 = :p_반출매장 "
                                             "AND 반입매장코드 = :p_반입매장 AND 반출번호 = :p_반출번호 "
                                             "AND 인수증구분 = '1'"));
    update.bindText(QStringLiteral("p_반출일자"), slip.date);
    update.bindText(QStringLiteral("p_반출매장"), slip.sender);
    update.bindText(QStringLiteral("p_반입매장"), m_services.context.StoreCode);
    update.bindText(QStringLiteral("p_반출번호"), slip.number);
    if (!update.exec() || !session.commit())
        return fail();
    return CommandOutcome::Done;
}

} // namespace pos::stock
