/*
 * Reads item, price and customer data for the sales screen and stores a finished slip in 영업판매.
 * ItemLookup supplies the price rows that SaleSlip::addLine turns into a line, and NextSlipNumber
 * proposes a number without reserving it. SalePosting::post checks the slip, then has insertAll
 * write its lines in one transaction; if the number turns out to be taken, it asks for the next
 * one and tries again. Read functions report failure through ok, so an empty result with ok true
 * means nothing was found.
 */
#include "sales/SalesData.h"

#include "app/RegistrationLimit.h"
#include "app/SessionContext.h"
#include "db/AmountRules.h"
#include "db/Messages.h"
#include "db/Session.h"
#include "db/StatementTrace.h"
#include "db/TableInserter.h"
#include "db/WriteRecovery.h"

#include <QDateTime>
#include <QThread>

#include <random>

using namespace pos::db;
using namespace pos::app;

namespace pos::sales {

namespace {

// 42 becomes 0042. Four digits is a minimum width, so 12345 is not cut.
QString no4(qint64 n)
{
    return QStringLiteral("%1").arg(n, 4, 10, QLatin1Char('0'));
}

// Callers that do not need the message may pass null.
void setError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

} // namespace

// Both statements live as long as the lookup and are bound afresh on each call. The price period
// includes its first and last day. The descending category order puts the lowest code last, and
// addLine takes the current price and the first price from that last row.
ItemLookup::ItemLookup(Session& session, const StatementTrace& trace)
    : m_trace(trace),
      m_detail(session, QStringLiteral("SELECT 사이즈위치, 브랜드 FROM 영업작지디테일 "
                                       "WHERE 품번 = :p_품번 AND 색상 = :p_색상 AND 사이즈 = :p_사이즈")),
      m_prices(session, QStringLiteral(
                            "SELECT 판매구분, 매장수수료율, 중간수수료율, 할인율, 최초판매단가, 현판매단가, "
                            "품번, 색상, 균일품번, 균일색상 FROM 영업제품단가 "
                            "WHERE 품번 = :p_품번 AND 색상 = :p_색상 AND 매장코드 = :p_매장코드 "
                            "AND 가격적용시작일 <= :p_Date AND 가격적용종료일 >= :p_Date "
                            "ORDER BY 판매구분 DESC"))
{}

// A failed query sets ok to false and m_error; a missing item leaves ok true with found false.
// Only the first row is read.
ItemLookup::Detail ItemLookup::detail(const QString& style, const QString& colour, const QString& size,
                                      bool* ok)
{
    Detail d;
    m_detail.bindText(QStringLiteral("p_품번"), style);
    m_detail.bindText(QStringLiteral("p_색상"), colour);
    m_detail.bindText(QStringLiteral("p_사이즈"), size);
    *ok = m_detail.open();
    if (!*ok) {
        m_error = m_detail.lastError();
        return d;
    }
    if (!m_detail.eof()) {
        d.found = true;
        d.sizePosition = m_detail.text(QStringLiteral("사이즈위치"));
        d.brand = m_detail.text(QStringLiteral("브랜드"));
    }
    return d;
}

QList<SalePriceRow> ItemLookup::prices(const QString& store, const QString& style, const QString& colour,
                                       const QString& date, bool* ok)
{
    QList<SalePriceRow> rows;
    m_prices.bindText(QStringLiteral("p_품번"), style);
    m_prices.bindText(QStringLiteral("p_색상"), colour);
    m_prices.bindText(QStringLiteral("p_매장코드"), store);
    m_prices.bindText(QStringLiteral("p_Date"), date);
    // Traced before opening, so a statement that then fails is in the trace too.
    m_trace.write(QStringLiteral("POS.SQL"), m_prices.sql());
    *ok = m_prices.open();
    if (!*ok) {
        m_error = m_prices.lastError();
        return rows;
    }
    // Each row becomes one SalePriceRow in query order, which must be kept for addLine. An unknown
    // category code gives an empty categoryText, and addLine then treats the row as non-discount.
    for (; !m_prices.eof(); m_prices.next()) {
        SalePriceRow p;
        p.categoryText = SaleCategoryText(m_prices.text(QStringLiteral("판매구분")));
        p.storeRate = m_prices.decimal(QStringLiteral("매장수수료율"));
        p.middleRate = m_prices.decimal(QStringLiteral("중간수수료율"));
        p.discountRate = m_prices.decimal(QStringLiteral("할인율"));
        p.firstPrice = m_prices.decimal(QStringLiteral("최초판매단가"));
        p.currentPrice = m_prices.decimal(QStringLiteral("현판매단가"));
        p.style = m_prices.text(QStringLiteral("품번"));
        p.colour = m_prices.text(QStringLiteral("색상"));
        p.uniformStyle = m_prices.text(QStringLiteral("균일품번"));
        p.uniformColour = m_prices.text(QStringLiteral("균일색상"));
        rows.append(p);
    }
    return rows;
}

// Adds one to the highest number stored for the store and day: 0041 gives 0042. Two counters
// asking at the same time can get the same answer, which post() settles when it writes.
QString NextSlipNumber(Session& session, const QString& store, const QString& date, bool* ok, QString* error)
{
    Statement st(session, QStringLiteral("SELECT MAX(판매번호) AS 전표번호 FROM 영업판매 "
                                         "WHERE 판매일자 = :p_Date AND 매장코드 = :p_Maejang"));
    st.bindText(QStringLiteral("p_Date"), date);
    st.bindText(QStringLiteral("p_Maejang"), store);
    *ok = st.open();
    if (!*ok) {
        setError(error, st.lastError());
        return QString();
    }
    // MAX without GROUP BY returns a row even when the day has no sales, so eof is not tested. A
    // value that does not read as a number counts as 0, which makes the first slip 0001.
    bool isNumber = false;
    const qint64 highest = st.text(QStringLiteral("전표번호")).trimmed().toLongLong(&isNumber);
    return no4((isNumber ? highest : 0) + 1);
}

// An empty prefix becomes the pattern "%" and lists the store's customers by name. An empty list
// is a failure only when ok is false.
QList<CustomerRow> SearchCustomers(Session& session, const QString& store, const QString& prefix, bool* ok,
                                   QString* error)
{
    Statement st(session,
                 QStringLiteral("SELECT 고객코드 AS 고객번호, 성명 AS 고객명, 자택전화번호 AS 전화번호, "
                                "자택주소1 || 자택주소2 AS 주소, 생년월일 FROM 공통고객정보 "
                                "WHERE 성명 LIKE :p_Name AND 주거래처매장 = :p_Store "
                                "ORDER BY 성명, 고객코드"));
    // The typed text is a prefix: LIKE's own wildcards in it are taken literally.
    QString pattern = prefix.trimmed();
    pattern.replace(QLatin1Char('%'), QString()).replace(QLatin1Char('_'), QString());
    st.bindText(QStringLiteral("p_Name"), pattern + QLatin1Char('%'));
    st.bindText(QStringLiteral("p_Store"), store);
    QList<CustomerRow> rows;
    *ok = st.open();
    if (!*ok) {
        setError(error, st.lastError());
        return rows;
    }
    for (; !st.eof(); st.next()) {
        // Names that merely contain a wildcard character the clerk typed are filtered here.
        const QString name = st.text(QStringLiteral("고객명"));
        if (!name.startsWith(prefix.trimmed()))
            continue;
        rows.append({st.text(QStringLiteral("고객번호")), name, st.text(QStringLiteral("전화번호")),
                     st.text(QStringLiteral("주소")), st.text(QStringLiteral("생년월일"))});
    }
    return rows;
}

// The balance is summed from the movements up to and including the date: 구매구분 0 adds, 1 subtracts
// and other codes count nothing. A 0 row of 500 and a 1 row of 200 give 300.
Fixed4 CustomerPoints(Session& session, const QString& customer, const QString& date, bool* ok,
                      QString* error)
{
    Statement st(session,
                 QStringLiteral("SELECT SUM(CASE WHEN 구매구분 = '0' THEN 포인트1 "
                                "WHEN 구매구분 = '1' THEN -포인트1 ELSE 0 END) AS 포인트 "
                                "FROM 고객포인트 WHERE 고객번호 = :p_고객번호 AND 구매일자 <= :p_구매일자"));
    st.bindText(QStringLiteral("p_고객번호"), customer);
    st.bindText(QStringLiteral("p_구매일자"), date);
    *ok = st.open();
    if (!*ok) {
        setError(error, st.lastError());
        return {};
    }
    return st.money(QStringLiteral("포인트"));
}

// This order is shared by the generated SQL, the inserter and the value list built in insertAll.
// 입력일 is left out because it is handed over separately as an extra column.
const QStringList& SaleInsertColumns()
{
    static const QStringList columns = {
        "판매일자",     "매장코드",      "판매번호",   "판매연번",     "작업구분",     "입력구분",
        "판매구분",     "판매유형",      "배달구분",   "배달유형",     "재매입구분",   "브랜드",
        "품번",         "색상",          "사이즈위치", "사이즈",       "마춤사이즈",   "인수증구분",
        "단수구분",     "부가세구분",    "부가세처리", "매장수수료율", "중간수수료율", "할인율",
        "최초판매단가", "현판매단가",    "판매수량",   "에누리",       "실판매단가",   "공급단가",
        "공급금액",     "부가세",        "실판매금액", "중간관리금액", "납기예정일",   "고객코드",
        "전표일자",     "전표번호",      "전표연번",   "출고일자",     "출고번호",     "출고연번",
        "처리일자",     "입력사번",      "할인구분",   "적립포인트",   "적립금액",     "사용포인트",
        "사용금액",     "포인트적용코드"};
    return columns;
}

// Each column gets a named parameter built from its own name, with a lower-case prefix for 작업구분.
// nowExpr goes in as SQL text, not as a bound value, so it must be a valid SQL expression.
QString SaleInsertSql(const QString& nowExpr)
{
    QStringList values;
    for (const QString& c : SaleInsertColumns())
        values << (c == QStringLiteral("작업구분") ? QStringLiteral(":p_작업구분")
                                                   : QStringLiteral(":P_") + c);
    return QStringLiteral("INSERT INTO 영업판매 (%1, 입력일) VALUES (%2, %3)")
        .arg(SaleInsertColumns().join(QStringLiteral(", ")), values.join(QStringLiteral(", ")), nowExpr);
}

// The inserter is a member and is used again for each attempt and each slip, so its count runs on
// from one to the next.
SalePosting::SalePosting(Session& session, const SessionContext& context, Messages& messages)
    : m_session(session), m_context(context), m_messages(messages),
      m_insert(session, QStringLiteral("영업판매"), SaleInsertColumns(), {QStringLiteral("입력일")})
{}

// A query that fails also gives false, so insertAll then reports Failed instead of Conflict and
// post() does not try another number.
bool SalePosting::numberTaken(const QString& slipNumber)
{
    Statement st(m_session,
                 QStringLiteral("SELECT COUNT(*) AS n FROM 영업판매 "
                                "WHERE 판매일자 = :p_Date AND 매장코드 = :p_Maejang AND 판매번호 = :p_No"));
    st.bindText(QStringLiteral("p_Date"), m_context.WorkDate);
    st.bindText(QStringLiteral("p_Maejang"), m_context.StoreCode);
    st.bindText(QStringLiteral("p_No"), slipNumber);
    return st.open() && st.integer(0) > 0;
}

// Runs one attempt inside a transaction and sorts the outcome: Ok, Conflict when the number is
// found in use after a failed write, or Failed for anything else. Only Conflict makes post() go
// round again.
SalePosting::Attempt SalePosting::insertAll(const SaleSlip& slip, const QString& customerCode,
                                            const QString& slipNumber)
{
    if (!m_session.begin()) {
        m_lastError = m_session.lastError();
        return Attempt::Failed;
    }
    // Every line goes to the server in one statement: one round trip for the slip.
    MultiRowInserter& insert = m_insert;
    // Remembered so that the rows of this slip can be told from those the inserter counted
    // earlier.
    const qint64 storedBefore = insert.count();
    // Runs over the entry row too; rows without a style are skipped.
    for (int row = 1; row < slip.rowCount(); ++row) {
        if (!slip.rowHasLine(row))
            continue;
        // Refund lines are negative in the grid but stored as positive figures, with 작업구분 1
        // marking them: quantity -2 and amount -90,000 are written as 2 and 90,000.
        auto num = [&](int col) { return Fixed4::fromText(slip.cell(row, col)).abs(); };
        const Fixed4 a = num(SaleSlip::ActualAmount);
        const Fixed4 s = num(SaleSlip::SaleAmount);
        const Fixed4 q = num(SaleSlip::Quantity);
        // The line's present category decides which commission rates apply, so a discount typed on
        // a normal line switches it to the discount group's rates.
        const bool discountGroup = slip.cell(row, SaleSlip::Category).left(1) == QLatin1String("1");
        const Fixed4 rs = num(discountGroup ? SaleSlip::DiscountStoreRate : SaleSlip::NormalStoreRate);
        const Fixed4 rm = num(discountGroup ? SaleSlip::DiscountMiddleRate : SaleSlip::NormalMiddleRate);
        const SaleLineFigures f =
            ComputeSaleLineFigures(a, q, rs, rm, m_context.tax.부가세구분, m_context.tax.단수구분);
        const QString saleType = slip.cell(row, SaleSlip::SaleType).left(1);
        const bool tailored = saleType == QLatin1String("1");

        // Maps a column name to its place in the value list; built once, on the first line posted.
        static const QHash<QString, int> index = [] {
            QHash<QString, int> h;
            for (int i = 0; i < SaleInsertColumns().size(); ++i)
                h.insert(SaleInsertColumns()[i], i);
            return h;
        }();
        // Columns that no call below sets are sent with this initial value.
        QList<SqlValue> values(SaleInsertColumns().size(), SqlValue(QString()));
        // The names passed here and to number must match SaleInsertColumns exactly: QHash::value
        // gives 0 for an unknown key, and the value would land in 판매일자.
        auto text = [&values](const char* column, const QString& value) {
            values[index.value(QString::fromUtf8(column))] = SqlValue(value);
        };
        auto number = [&values](const char* column, Fixed4 value) {
            values[index.value(QString::fromUtf8(column))] = SqlValue(value);
        };
        text("판매일자", m_context.WorkDate);
        text("매장코드", m_context.StoreCode);
        text("판매번호", slipNumber);
        // The line number is the grid row, so it agrees with the number shown on the slip.
        text("판매연번", no4(row));
        text("작업구분", slip.isRefund(row) ? QStringLiteral("1") : QStringLiteral("0"));
        text("입력구분", QStringLiteral("0"));
        text("판매구분", slip.cell(row, SaleSlip::Category).left(1));
        text("판매유형", saleType);
        text("배달구분", QStringLiteral("0"));
        // Delivery type, tailoring size and due date are written only for sale type 1; for other
        // types they go out blank even if the cells still hold text.
        text("배달유형", tailored ? slip.cell(row, SaleSlip::DeliveryType) : QString());
        text("재매입구분", QStringLiteral("0"));
        text("브랜드", slip.cell(row, SaleSlip::Brand));
        text("품번", slip.cell(row, SaleSlip::Style));
        text("색상", slip.cell(row, SaleSlip::Colour));
        text("사이즈위치", slip.cell(row, SaleSlip::SizePosition));
        text("사이즈", slip.cell(row, SaleSlip::Size));
        text("마춤사이즈", tailored ? slip.cell(row, SaleSlip::TailorSize) : QString());
        text("인수증구분", QStringLiteral("0"));
        text("단수구분", m_context.tax.단수구분);
        text("부가세구분", m_context.tax.부가세구분);
        text("부가세처리", m_context.tax.부가세처리);
        number("매장수수료율", rs);
        number("중간수수료율", rm);
        // This is the rate shown on the line, including one typed by hand, not the rate of the
        // price group.
        number("할인율", Fixed4::fromText(slip.cell(row, SaleSlip::Dc)));
        number("최초판매단가", Fixed4::fromText(slip.cell(row, SaleSlip::LastFirstPrice)).roundedValue());
        // Recovers the unit price from the line total: 100,000 / 2 = 50,000. post() has already
        // refused a line with quantity 0, so the division has a non-zero divisor.
        number("현판매단가", s / q);
        number("판매수량", q);
        // Both figures are without sign here, so 50,000 sold for 45,000 gives 5,000 on sales and
        // refunds alike.
        number("에누리", s - a);
        number("실판매단가", f.unitActualPrice);
        number("공급단가", f.unitSupplyPrice);
        number("공급금액", f.supplyAmount);
        number("부가세", f.vat);
        number("실판매금액", a);
        number("중간관리금액", f.middleAmount);
        text("납기예정일", tailored ? slip.cell(row, SaleSlip::DeliveryDate) : QString());
        text("고객코드", customerCode.trimmed());
        text("처리일자", m_context.WorkDate);
        text("입력사번", m_context.StoreCode);
        insert.add(std::move(values));
    }
    // The rollback comes before numberTaken, so the check runs outside the failed transaction and
    // does not count this attempt's own rows. The error text is saved first.
    if (!insert.flush()) {
        m_lastError = insert.lastError();
        m_session.rollback();
        return numberTaken(slipNumber) ? Attempt::Conflict : Attempt::Failed;
    }
    // Reported as Failed without looking for a conflict, so post() does not write the slip again
    // under another number after an uncertain commit.
    if (!m_session.commit()) {
        m_lastError = m_session.lastError();
        return Attempt::Failed;
    }
    m_rowsWritten = static_cast<int>(insert.count() - storedBefore);
    return Attempt::Ok;
}

// slipNumber must not be null: it brings in the first number to try and, after Posted, holds the
// number really stored. Refused and NothingToPost are decided before anything is written.
SalePosting::Result SalePosting::post(const SaleSlip& slip, const QString& customerCode, QString* slipNumber)
{
    // Cleared first so that a refused or failed post does not show the row count of the previous
    // slip.
    m_rowsWritten = 0;
    if (!CheckRegistrationLimit(m_context.WorkDate, m_context, m_messages))
        return Result::Refused;
    if (!slip.hasLine())
        return Result::NothingToPost;
    // Checked for the whole slip before writing, because insertAll divides by the quantity. The
    // message names the first such row.
    for (int row = 1; row < slip.rowCount(); ++row) {
        if (slip.rowHasLine(row) && Fixed4::fromText(slip.cell(row, SaleSlip::Quantity)).isZero()) {
            m_messages.warning(
                QStringLiteral("%1번 줄의 수량이 0입니다. 수량을 입력하거나 줄을 삭제한 뒤 다시 "
                               "판매처리하세요.")
                    .arg(row),
                QStringLiteral("입력오류"));
            return Result::Refused;
        }
    }
    // A number another counter took meanwhile is given up for the next free
    // one. Each round loses only to a slip that was really stored. Counters
    // that keep colliding wait a little, longer each time and by a random
    // amount, so that one of them does not lose every round to the others.
    std::mt19937 jitter(static_cast<std::mt19937::result_type>(QDateTime::currentMSecsSinceEpoch()) ^
                        static_cast<std::mt19937::result_type>(reinterpret_cast<quintptr>(this)));
    // The limit of 100 rounds ends a run of endless collisions, which then goes to the same error
    // handling as a failed write.
    for (int round = 0; round < 100; ++round) {
        const Attempt a = insertAll(slip, customerCode, *slipNumber);
        if (a == Attempt::Ok)
            return Result::Posted;
        if (a == Attempt::Failed)
            break;
        // The first collision is retried at once. After that the upper limit of the wait is 10,
        // 20, 40 and 80 ms, then stays at 100, since 5 << 5 = 160 is capped. The sleep blocks the
        // calling thread.
        if (round > 0) {
            const int ceiling = std::min(100, 5 << std::min(round, 5));
            QThread::msleep(
                static_cast<unsigned long>(std::uniform_int_distribution<int>(1, ceiling)(jitter)));
        }
        bool ok = false;
        // Read again from the table rather than adding one, since other counters may have stored
        // several slips meanwhile.
        const QString next = NextSlipNumber(m_session, m_context.StoreCode, m_context.WorkDate, &ok);
        if (!ok)
            break;
        *slipNumber = next;
    }
    // Reached after a failed attempt, a failed number query or the last round; a successful post
    // has already returned.
    RecoverFromWriteError(m_session, m_messages, QStringLiteral(" 판매자료 입력중 오류....."));
    return Result::Failed;
}

} // namespace pos::sales
