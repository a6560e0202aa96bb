/*
 * Keeps the lines of a return slip in memory and stores them as rows of 영업출고지시. A scan is turned
 * into a line by BookScannedProduct(), then AddScannedLine() merges it or places it at the end of
 * the list. On saving, StorableReturnLines() filters and numbers the lines, and the store replaces
 * the slip's old rows with them. Saving and deleting follow one order inside a transaction: begin,
 * check that the slip is still open, delete, insert when saving, commit. Failures in those steps
 * leave through fail(), while refusals are reported to the clerk first.
 */
#include "stock/ReturnSlip.h"

#include "app/AppServices.h"
#include "app/RegistrationLimit.h"
#include "db/Statement.h"
#include "db/TableInserter.h"
#include "db/WriteRecovery.h"
#include "stock/StockText.h"

using namespace pos::db;
using namespace pos::app;

namespace pos::stock {

namespace {

const QString kSaveCancelled = QStringLiteral(" 저장이 취소 되었습니다.....");
const QString kProcessed = QStringLiteral(" 본사에서 마감처리 되었습니다...");

} // namespace

// The warehouse is not looked at, so a line holding nothing but a warehouse code still counts as
// blank.
bool ReturnLine::isBlank() const
{
    return style.isEmpty() && colour.isEmpty() && size.isEmpty() && quantity.isEmpty() &&
           confirmedQuantity.isEmpty() && confirmedDate.isEmpty() && saleKind.isEmpty() &&
           sizePosition.isEmpty();
}

// Only the length after trimming counts: "0012" passes, "12  " does not. Whether the characters
// are digits is not checked.
bool IsSlipNumberComplete(const QString& text)
{
    return text.trimmed().size() >= 4;
}

// The line is booked under the style and colour of the price row, not those scanned. If style A is
// priced under uniform style B, the line becomes B with size "00" at position "01", as A's sizes
// do not carry over. With the same style on both sides, the scanned size is kept.
ReturnLine BookScannedProduct(const ProductRow& product, const PriceRow& price)
{
    ReturnLine l;
    l.style = price.uniformStyle;
    l.colour = price.uniformColour;
    if (price.uniformStyle != product.style) {
        l.size = QStringLiteral("00");
        l.sizePosition = QStringLiteral("01");
    } else {
        l.size = product.size;
        l.sizePosition = TwoDigitPosition(product.sizePosition);
    }
    l.quantity = QStringLiteral("1");
    l.saleKind = price.saleKindLabel;
    return l;
}

// Searches from the end, so of several equal lines the latest one is raised. Style, colour and
// size must match exactly; -1 means none did.
int FindMergeLine(const QList<ReturnLine>& lines, const QString& style, const QString& colour,
                  const QString& size)
{
    for (int i = static_cast<int>(lines.size()) - 1; i >= 0; --i) {
        const ReturnLine& l = lines[i];
        if (l.hasStyle() && l.style == style && l.colour == colour && l.size == size)
            return i;
    }
    return -1;
}

// After a new line is placed the list ends in a blank line, ready for the next entry. A merge only
// raises the quantity of the found line and leaves the list's length and the confirmed fields
// alone.
ScanPlacement AddScannedLine(QList<ReturnLine>& lines, const ReturnLine& booked)
{
    ScanPlacement p;
    const int merge = FindMergeLine(lines, booked.style, booked.colour, booked.size);
    if (merge >= 0) {
        lines[merge].quantity = RaisedQuantity(lines[merge].quantity);
        p.index = merge;
        p.merged = true;
        return p;
    }
    // A line the clerk has started typing at the end is kept: the scan goes
    // into a fresh entry line after it.
    if (lines.isEmpty() || !lines.last().isBlank())
        lines.append(ReturnLine());
    // With [A, blank] the scan fills index 1 and a new blank follows. With [A, half-typed] a blank
    // was just added, so it fills index 2 and the list ends with four lines. An empty list ends
    // with two.
    p.index = static_cast<int>(lines.size()) - 1;
    lines[p.index] = booked;
    lines[p.index].confirmedQuantity.clear();
    lines[p.index].confirmedDate.clear();
    lines.append(ReturnLine());
    return p;
}

Fixed4 ReturnQuantityTotal(const QList<ReturnLine>& lines)
{
    Fixed4 total;
    for (const ReturnLine& l : lines)
        if (l.hasStyle())
            total += CellNumber(l.quantity);
    return total;
}

// Each line is numbered by its place in the list, not among the stored ones: if the second of
// three lines is skipped, the others keep numbers 1 and 3.
QList<StoredReturnLine> StorableReturnLines(const QList<ReturnLine>& lines)
{
    QList<StoredReturnLine> out;
    for (int i = 0; i < lines.size(); ++i) {
        const ReturnLine& l = lines[i];
        if (!l.hasStyle())
            continue;
        // Text that is no number and zero are left out without a message; a negative quantity is
        // not filtered here.
        const std::optional<qint64> q = ParseWholeNumberLoose(l.quantity);
        if (!q || *q == 0)
            continue;
        out.append({FourDigits(i + 1), *q, l});
    }
    return out;
}

bool ReturnSlipStore::nextNumber(const QString& date, QString* number, QString* error)
{
    // No filter on 작업구분: rows of other kinds share the numbering, so their numbers must count too,
    // or a new return would land on one of them. On a day without rows, MAX gives nothing
    // readable, which counts as 0, so the first number is 1.
    Statement st(m_services.session, QStringLiteral("SELECT MAX(지시번호) AS 지시번호 FROM 영업출고지시 "
                                                    "WHERE 매장코드 = :p_Code AND 지시일자 = :p_Date"));
    st.bindText(QStringLiteral("p_Code"), m_services.context.StoreCode);
    st.bindText(QStringLiteral("p_Date"), date);
    if (!st.open()) {
        *error = st.lastError();
        return false;
    }
    *number = FourDigits(ParseWholeNumber(st.text(0)).value_or(0) + 1);
    return true;
}

bool ReturnSlipStore::load(const QString& date, const QString& number, QList<ReturnLine>* lines,
                           QString* error)
{
    // Emptied before the query, so a failed load leaves no lines of the slip shown before.
    lines->clear();
    // 지시연번 only sets the order and is not kept in the line. If a slip stored with numbers 1 and 3
    // is loaded and that list is saved again, its lines become 1 and 2.
    Statement st(m_services.session, QStringLiteral("SELECT * FROM 영업출고지시 "
                                                    "WHERE 매장코드 = :p_Code AND 지시일자 = :p_Date "
                                                    "AND 지시번호 = :p_No AND 작업구분 = '1' "
                                                    "ORDER BY 지시연번"));
    st.bindText(QStringLiteral("p_Code"), m_services.context.StoreCode);
    st.bindText(QStringLiteral("p_Date"), date);
    st.bindText(QStringLiteral("p_No"), FourDigits(number));
    m_services.trace.write(QStringLiteral("POS.SQL"), st.sql());
    if (!st.open()) {
        *error = st.lastError();
        return false;
    }
    const QString amount = QStringLiteral("#,##0");
    for (bool more = st.first(); more; more = st.next()) {
        ReturnLine l;
        l.style = st.text(QStringLiteral("품번"));
        l.colour = st.text(QStringLiteral("색상"));
        l.size = st.text(QStringLiteral("사이즈"));
        l.quantity = st.decimal(QStringLiteral("지시수량")).format(amount);
        // NULL and zero are kept apart: nothing confirmed yet shows as an empty cell, a confirmed
        // zero as "0".
        l.confirmedQuantity = st.isNull(QStringLiteral("출고수량"))
                                  ? QString()
                                  : st.decimal(QStringLiteral("출고수량")).format(amount);
        l.confirmedDate = st.text(QStringLiteral("출고일자"));
        l.saleKind = SaleKindLabel(st.text(QStringLiteral("판매구분")));
        l.sizePosition = TwoDigitPosition(st.text(QStringLiteral("사이즈위치")));
        l.warehouse = st.text(QStringLiteral("창고코드"));
        lines->append(l);
    }
    return true;
}

// MAX makes one row enough: states '0', '0', '1' give '1'. A number without rows gives '0' through
// COALESCE, so a new slip counts as open. A failed query returns false with no text, and the
// callers then go to fail().
bool ReturnSlipStore::processingState(const QString& date, const QString& number, bool returnsOnly,
                                      QString* state)
{
    Statement check(m_services.session,
                    QStringLiteral("SELECT COALESCE(MAX(지시구분), '0') AS 지시구분 FROM 영업출고지시 "
                                   "WHERE 매장코드 = :p_Code AND 지시일자 = :p_Date AND 지시번호 = :p_No%1")
                        .arg(returnsOnly ? QStringLiteral(" AND 작업구분 = '1'") : QString()));
    check.bindText(QStringLiteral("p_Code"), m_services.context.StoreCode);
    check.bindText(QStringLiteral("p_Date"), date);
    check.bindText(QStringLiteral("p_No"), number);
    if (!check.open())
        return false;
    *state = check.text(0);
    return true;
}

// Runs inside the transaction its caller began, so the rows are gone for good only after the
// caller's commit.
bool ReturnSlipStore::deleteReturnRows(const QString& date, const QString& number)
{
    Statement remove(m_services.session,
                     QStringLiteral("DELETE FROM 영업출고지시 "
                                    "WHERE 매장코드 = :p_Code AND 지시일자 = :p_Date AND 지시번호 = :p_No "
                                    "AND 작업구분 = '1'"));
    remove.bindText(QStringLiteral("p_Code"), m_services.context.StoreCode);
    remove.bindText(QStringLiteral("p_Date"), date);
    remove.bindText(QStringLiteral("p_No"), number);
    return remove.exec();
}

// Returns the outcome so that each failing step can end with a single "return fail()".
CommandOutcome ReturnSlipStore::fail()
{
    RecoverFromWriteError(m_services.session, m_services.messages, kSaveCancelled);
    return CommandOutcome::Failed;
}

CommandOutcome ReturnSlipStore::save(const QString& date, const QString& number, const QString& warehouse,
                                     const QList<ReturnLine>& lines)
{
    Messages& messages = m_services.messages;
    // Both checks come before begin(), so refusing here leaves no transaction to end.
    if (!CheckRegistrationLimit(date, m_services.context, messages))
        return CommandOutcome::Refused;
    if (!IsSlipNumberComplete(number)) {
        messages.warning(QStringLiteral("전표번호를 확인해주세요."), QStringLiteral("제품정보 오류"));
        return CommandOutcome::Refused;
    }
    Session& session = m_services.session;
    const QString store = m_services.context.StoreCode;
    // The same padded number is used for the check, the delete and the insert, so all three
    // address the same slip.
    const QString no = FourDigits(number);
    if (!session.begin())
        return fail();

    // Head office may have taken the slip in; any row of the number that is
    // no longer open locks it.
    QString state;
    if (!processingState(date, no, false, &state))
        return fail();
    if (state != QLatin1String("0")) {
        // The transaction is ended before the message, so it is not held open while the clerk
        // reads.
        session.rollback();
        messages.warning(kProcessed, QStringLiteral("수정불가"));
        return CommandOutcome::Refused;
    }

    // Only the store's own return rows are replaced; rows of other kinds that
    // share the number belong to head office.
    if (!deleteReturnRows(date, no))
        return fail();

    // Every line reaches the server in one statement.
    MultiRowInserter insert(session, QStringLiteral("영업출고지시"),
                            {"지시일자", "매장코드", "지시번호", "지시연번", "작업구분", "지시구분",
                             "출고구분", "판매구분", "이동구분", "창고코드", "브랜드", "품번", "색상",
                             "사이즈위치", "사이즈", "지시수량", "입력사번"},
                            {QStringLiteral("입력일")});
    // The values must stay in the order of the column list above. "1" in 작업구분 is what load() and
    // the delete filter on, and "0" in 지시구분 is what processingState() reads as open. 브랜드 is the
    // first character of the style, the warehouse is the slip's and not the line's, and 입력사번
    // receives the store code.
    for (const StoredReturnLine& s : StorableReturnLines(lines))
        insert.add({date, store, no, s.lineNumber, "1", "0", "0", SaleKindCode(s.line.saleKind), "0",
                    warehouse, s.line.style.left(1), s.line.style, s.line.colour, s.line.sizePosition,
                    s.line.size, Fixed4::fromInt(s.quantity), store});
    if (!insert.flush())
        return fail();
    // Until this point the delete and the insert are both pending, so a failure in between does
    // not cost the slip its old rows.
    if (!session.commit())
        return fail();
    return CommandOutcome::Done;
}

CommandOutcome ReturnSlipStore::remove(const QString& date, const QString& number)
{
    Messages& messages = m_services.messages;
    // Asked before the transaction begins, so nothing is locked while the clerk decides.
    if (!messages.ask(QStringLiteral("데이타를 삭제하시겠습니까?(Y/N)"), QStringLiteral("삭제 여부")))
        return CommandOutcome::Cancelled;
    Session& session = m_services.session;
    const QString no = FourDigits(number);
    if (!session.begin())
        return fail();
    QString state;
    // Only return rows are checked, because only they are deleted; save() looks at every row of
    // the number instead.
    if (!processingState(date, no, true, &state))
        return fail();
    if (state != QLatin1String("0")) {
        session.rollback();
        messages.warning(kProcessed, QStringLiteral("삭제불가"));
        return CommandOutcome::Refused;
    }
    if (!deleteReturnRows(date, no))
        return fail();
    if (!session.commit())
        return fail();
    return CommandOutcome::Done;
}

} // namespace pos::stock
