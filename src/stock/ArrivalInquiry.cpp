/*
 * Reads a store's arrivals from one table at two levels: a month's slips with their sums, and the
 * lines of a single slip. The date and number of a slip from the first query are the key for the
 * second. Both readers empty the list first and return false with the error text when the query
 * cannot be opened; no matching rows is a success with an empty list.
 */
#include "stock/ArrivalInquiry.h"

#include "db/Session.h"
#include "db/Statement.h"

using namespace pos::db;

namespace pos::stock {

// "20240215" gives "20240231". This is a bound for text comparison, not a date to be parsed.
QString ArrivalMonthEnd(const QString& date)
{
    return date.left(6) + QStringLiteral("31");
}

// The start date also fixes the month, so a range never runs into the next one: "20240215" reads
// the 15th to the end of February. Sales are multiplied per row before summing: 2 at 100 and 3 at
// 50 give 350. The tests against ' ' drop NULL as well as blank keys, as a comparison with NULL is
// not true.
bool ReadArrivalSlips(Session& session, const QString& store, const QString& fromDate,
                      QList<ArrivalSlip>* out, QString* error)
{
    out->clear();
    Statement st(session,
                 QStringLiteral("SELECT 출고일자, 출고번호, SUM(출고수량) AS 수량, SUM(공급금액) AS 공급액, "
                                "SUM(출고수량 * 현판매단가) AS 판매액 "
                                "FROM 영업출고반품 "
                                "WHERE 출고일자 BETWEEN :p_FDate AND :p_TDate "
                                "AND 매장코드 = :p_Maejang AND 작업구분 = '0' "
                                "AND 출고번호 > ' ' AND 출고연번 > ' ' AND 품번 > ' ' AND 색상 > ' ' "
                                "AND 사이즈위치 > ' ' AND 재매입구분 = '0' "
                                "GROUP BY 출고일자, 출고번호 "
                                "ORDER BY 출고일자, 출고번호"));
    st.bindText(QStringLiteral("p_FDate"), fromDate);
    st.bindText(QStringLiteral("p_TDate"), ArrivalMonthEnd(fromDate));
    st.bindText(QStringLiteral("p_Maejang"), store);
    if (!st.open()) {
        *error = st.lastError();
        return false;
    }
    for (bool more = st.first(); more; more = st.next())
        out->append({st.text(QStringLiteral("출고일자")), st.text(QStringLiteral("출고번호")),
                     st.decimal(QStringLiteral("수량")), st.decimal(QStringLiteral("공급액")),
                     st.decimal(QStringLiteral("판매액"))});
    return true;
}

// Date, store and number together select the slip. Because line numbers have a fixed width,
// sorting them as text gives number order: "0002" comes before "0010".
bool ReadArrivalLines(Session& session, const QString& store, const QString& date, const QString& number,
                      QList<ArrivalLine>* out, QString* error)
{
    out->clear();
    // Line numbers are four-digit text: above "0000" is above 0, and blanks
    // fall below it as well.
    Statement st(session,
                 QStringLiteral("SELECT 품번, 색상, 사이즈, 출고수량, 현판매단가 AS 판매단가, "
                                "매장수수료율 AS 수수료, 공급단가, 공급금액 "
                                "FROM 영업출고반품 "
                                "WHERE 출고일자 = :p_Date AND 매장코드 = :p_Maejang AND 작업구분 = '0' "
                                "AND 출고번호 = :p_No AND 출고연번 > '0000' "
                                "AND 품번 > ' ' AND 색상 > ' ' AND 사이즈위치 > ' ' AND 재매입구분 = '0' "
                                "ORDER BY 출고연번"));
    st.bindText(QStringLiteral("p_Date"), date);
    st.bindText(QStringLiteral("p_Maejang"), store);
    st.bindText(QStringLiteral("p_No"), number);
    if (!st.open()) {
        *error = st.lastError();
        return false;
    }
    for (bool more = st.first(); more; more = st.next())
        out->append({st.text(QStringLiteral("품번")), st.text(QStringLiteral("색상")),
                     st.text(QStringLiteral("사이즈")), st.decimal(QStringLiteral("출고수량")),
                     st.decimal(QStringLiteral("판매단가")), st.decimal(QStringLiteral("수수료")),
                     st.decimal(QStringLiteral("공급단가")), st.decimal(QStringLiteral("공급금액"))});
    return true;
}

// Adds up the quantity and the stored supply amount; prices and commission rates are per line and
// are not summed.
ArrivalTotals SumArrivalLines(const QList<ArrivalLine>& lines)
{
    ArrivalTotals t;
    for (const ArrivalLine& l : lines) {
        t.quantity += l.quantity;
        t.supplyAmount += l.supplyAmount;
    }
    return t;
}

} // namespace pos::stock
