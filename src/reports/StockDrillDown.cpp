/*
 * Builds the reports that open up one style and colour of a store's stock: the ledger, arrivals,
 * returns and sales. They share build(), which empties the sheet, binds the keys, runs the
 * report's statement, writes one sheet row per record and closes with a total row. Each report
 * supplies its statement, its columns and the sums that fillRow() gathers and fillTotal() writes
 * out. The statements are pieced together from the text helpers at the top, so that all of them
 * limit the period, style and colour in the same way.
 */
#include "reports/StockDrillDown.h"

#include "reports/SheetModel.h"
#include "reports/StockStatus.h"

#include "db/Statement.h"
#include "db/StatementTrace.h"

using namespace pos::db;

namespace pos::reports {

namespace {

constexpr int A = 1, B = 2, C = 3, D = 4, E = 5, F = 6, G = 7;

// The history runs from 1990 up to the stock status's reference date.
QString period(const QString& column)
{
    // Dates are compared as text, which sorts rightly because the year comes first. The lower
    // bound is exclusive and also keeps out blank dates. The column may be a whole expression, as
    // transfers() passes one.
    return QStringLiteral("%1 > '19900101' AND %1 <= :p_기준일자").arg(column);
}

// With `sizePosition` the condition takes the one size bound as :p_사이즈위치; without it, every size
// whose position is not blank. The prefix is the table alias with its dot, or empty. A report's
// choice here must agree with its withSizePosition(), which decides whether build() binds that
// parameter.
QString variant(const QString& prefix, bool sizePosition)
{
    return QStringLiteral("%1품번 LIKE :p_품번 AND %1색상 = :p_색상 AND %1사이즈위치 %2")
        .arg(prefix, sizePosition ? QStringLiteral("= :p_사이즈위치") : QStringLiteral("> ' '"));
}

// Transfers of the store in (`in`) or out, each joined to the other store's
// short name. Goods sent leave the sender's stock on the transfer date; they
// reach the receiver's once received, on the day they were (as the books
// count them: the stock status and this history agree).
QString transfers(bool in, bool sizePosition, const QString& figures, const QString& groupExtra)
{
    // The same table serves both directions: for goods coming in, the store is the receiver and
    // the other store the sender; for goods going out, the reverse.
    const QString own = in ? QStringLiteral("반입매장코드") : QStringLiteral("반출매장코드");
    const QString other = in ? QStringLiteral("반출매장코드") : QStringLiteral("반입매장코드");
    // NULLIF turns a blank receipt date into NULL, so that COALESCE falls back to the transfer
    // date.
    const QString date = in ? QStringLiteral("COALESCE(NULLIF(TRIM(t.반입일자), ''), t.발생일자)")
                            : QStringLiteral("t.발생일자");
    // The date stands as a full expression in SELECT, WHERE and GROUP BY, so all three work with
    // the same day. The texts go in through a single arg() call, which fills all places in one
    // pass and leaves inserted text alone.
    return QStringLiteral("SELECT %7 AS 일자, t.%1 AS 매장, p.거래처약명 AS 매장명, %2\n"
                          "  FROM 영업수평이동 t\n"
                          "  JOIN 공통거래처마스터 p ON p.거래처코드 = t.%1 AND p.거래처구분 = 'M'\n"
                          " WHERE t.%3 = :p_매장코드 AND t.%1 > ' '%8\n"
                          "   AND %4\n"
                          "   AND %5\n"
                          "   AND t.반출번호 > ' ' AND t.반출연번 > ' '\n"
                          " GROUP BY %7, t.%1, p.거래처약명%6")
        .arg(other, figures, own, variant(QStringLiteral("t."), sizePosition), period(date), groupExtra, date,
             in ? QStringLiteral(" AND t.인수증구분 = '1'") : QString());
}

// Kind '0' adds, '1' takes away and others count as nothing: 3 sold and 1 brought back give 2.
QString signedQuantity()
{
    return QStringLiteral("CASE 작업구분 WHEN '0' THEN 판매수량 WHEN '1' THEN -(판매수량) ELSE 0 END");
}

// Arrivals (`returns` false) or returns of one style and colour, all sizes.
QString movementSql(bool returns)
{
    // Colour and size as one text, such as BK-95. Without COALESCE a missing size would make the
    // whole text NULL. The place for the prefix is filled twice below, with the alias for
    // transfers and with nothing for 영업출고반품.
    const QString product = QStringLiteral("%1색상 || '-' || COALESCE(%1사이즈, '')");
    const QString t = QStringLiteral("t.");
    // Arrivals join transfers in with head-office deliveries, returns join transfers out with
    // goods sent back. UNION matches columns by position, so both halves must keep the order that
    // fillRow() reads, and ORDER BY counts positions too: date, kind, product, store.
    return QStringLiteral("%1\n"
                          "UNION ALL\n"
                          "SELECT 출고일자, ' ', ' ', '정상', %2, SUM(출고수량), SUM(현판매단가 * 출고수량)\n"
                          "  FROM 영업출고반품\n"
                          " WHERE 매장코드 = :p_매장코드 AND 작업구분 = '%3' AND 재매입구분 = '0'\n"
                          "   AND %4\n"
                          "   AND %5\n"
                          "   AND 출고번호 > ' ' AND 출고연번 > ' '\n"
                          " GROUP BY 출고일자, 색상, 사이즈\n"
                          " ORDER BY 1, 4, 5, 2")
        .arg(transfers(!returns, false,
                       QStringLiteral("'이동' AS 구분, %1 AS 품번, SUM(t.이동수량) AS 수량, "
                                      "SUM(t.반입현판매단가 * t.이동수량) AS 금액")
                           .arg(product.arg(t)),
                       QStringLiteral(", t.색상, t.사이즈")),
             product.arg(QString()), returns ? QStringLiteral("1") : QStringLiteral("0"),
             variant(QString(), false), period(QStringLiteral("출고일자")));
}

} // namespace

// Trimmed once here, so that blanks around an option reach neither the bound values nor the
// product text in the rows.
DrillDownKeys DrillDownKeys::fromParams(const ReportParams& params)
{
    DrillDownKeys k;
    k.style = params.options.value(kStyle).trimmed();
    k.colour = params.options.value(kColour).trimmed();
    k.size = params.options.value(kSize).trimmed();
    k.sizePosition = params.options.value(kSizePosition).trimmed();
    return k;
}

// The code is read as a number, so "1", " 1" and "01" all give the same text. Codes that are
// empty, not numeric or outside 0 to 4 give an empty text.
QString DrillDownSaleKindText(const QString& code)
{
    bool isNumber = false;
    const int kind = code.trimmed().toInt(&isNumber);
    if (!isNumber)
        return {};
    switch (kind) {
    case 0:
        return QStringLiteral("0:정상");
    case 1:
        return QStringLiteral("1:할인");
    case 2:
        return QStringLiteral("2:가격인하");
    case 3:
        return QStringLiteral("3:균일");
    case 4:
        return QStringLiteral("4:기타");
    default:
        return {};
    }
}

// StockDrillDownReport ------------------------------------------------------------

void StockDrillDownReport::layOut(SheetModel& sheet, std::initializer_list<Column> columns, int firstNumber,
                                  int lastNumber) const
{
    int col = 0;
    for (const Column& c : columns) {
        ++col;
        sheet.setColumnHeading(col, QString::fromUtf8(c.heading));
        // Widths are given in characters and stored in 1/256 of one, with the fraction cut off: 14
        // becomes 3584 and 16.6 becomes 4249.
        sheet.setColumnWidth(col, static_cast<int>(c.width * 256));
    }
    sheet.setMaxCol(col);
    // Formats apply to the selected range. It runs to the last possible row, because the number of
    // records is not known here.
    sheet.selectRange(1, firstNumber, SheetModel::kMaxRows, lastNumber);
    sheet.setAlignment(SheetHAlign::Right, false, SheetVAlign::Center, 0);
    sheet.setNumberFormat(QStringLiteral("#,##0"));
    // Puts the selection back to the first cell, so that the number columns do not stay selected.
    sheet.selectRange(1, A, 1, A);
}

ReportOutcome StockDrillDownReport::build(Session& session, const ReportParams& params, SheetModel& sheet)
{
    sheet.reset();
    // fillRow() only adds to the sums, so a second build with the same object would otherwise
    // start from the old totals.
    clearSums();
    const DrillDownKeys keys = DrillDownKeys::fromParams(params);
    Statement st(session, sql());
    // Written before the statement is opened, so that one that fails is in the trace as well.
    if (params.trace && !traceFile().isEmpty())
        params.trace->write(traceFile(), st.sql());
    st.bindText(QStringLiteral("p_매장코드"), params.storeCode);
    st.bindText(QStringLiteral("p_기준일자"), params.date);
    st.bindText(QStringLiteral("p_품번"), StylePrefixPattern(keys.style));
    st.bindText(QStringLiteral("p_색상"), keys.colour);
    // Only statements that ask for a single size contain this parameter.
    if (withSizePosition())
        st.bindText(QStringLiteral("p_사이즈위치"), keys.sizePosition);
    if (!st.open())
        return ReportOutcome::failed(st.lastError());
    // Without records the sheet stays reset and gets no total row.
    if (st.eof())
        return ReportOutcome::noData();
    int n = 0;
    for (; !st.eof(); st.next()) {
        ++n;
        // The sheet grows by one row before that row is filled.
        sheet.setMaxRow(n);
        fillRow(st, keys, sheet, n);
    }
    // The total takes one more row: 12 records put it in row 13.
    sheet.setMaxRow(n + 1);
    sheet.totalRow(n + 1);
    sheet.setText(n + 1, A, QStringLiteral("총계"));
    fillTotal(sheet, n + 1);
    sheet.finish();
    // The drill-down leaves the focus where it was.
    sheet.takeFocusRequest();
    return ReportOutcome::filled();
}

// 제품원장 ------------------------------------------------------------------------

QString ProductLedgerReport::ledgerSql()
{
    // Every branch of the union delivers these four figures in this order, filling its own and
    // giving 0 for the rest.
    const QString quantities = QStringLiteral("%1 AS 입점, %2 AS 반품, %3 AS 판매, %4 AS 조정");
    const QString zero = QStringLiteral("0");
    // The outer SUM joins the branches by day and partner: 5 pieces received from a store and 2
    // sent to it on one day become one line with 5 and 2. Head office, customers and adjustments
    // have no partner store and get fixed codes, which keep their lines apart. The first branch
    // names the columns for all the others.
    return QStringLiteral(
               "SELECT 일자, 매장, 매장명, SUM(입점) AS 입점, SUM(반품) AS 반품, SUM(판매) AS 판매,\n"
               "       SUM(조정) AS 조정\n"
               "  FROM (\n"
               "%1\n"
               "UNION ALL\n"
               "%2\n"
               "UNION ALL\n"
               "SELECT 출고일자, 'C0000', '본사',\n"
               "       SUM(CASE 작업구분 WHEN '0' THEN 출고수량 ELSE 0 END),\n"
               "       SUM(CASE 작업구분 WHEN '1' THEN 출고수량 ELSE 0 END), 0, 0\n"
               "  FROM 영업출고반품\n"
               " WHERE 매장코드 = :p_매장코드 AND 작업구분 IN ('0', '1') AND 재매입구분 = '0'\n"
               "   AND %3\n"
               "   AND %4\n"
               "   AND 출고번호 > ' ' AND 출고연번 > ' '\n"
               " GROUP BY 출고일자\n"
               "UNION ALL\n"
               "SELECT 판매일자, 'A0000', '고객', 0, 0, SUM(%5), 0\n"
               "  FROM 영업판매\n"
               " WHERE 매장코드 = :p_매장코드\n"
               "   AND %3\n"
               "   AND %6\n"
               "   AND 판매번호 > ' ' AND 판매연번 > ' '\n"
               " GROUP BY 판매일자\n"
               "UNION ALL\n"
               "SELECT 실사일자, 'Z0000', '조정', 0, 0, 0, SUM(조정수량)\n"
               "  FROM 영업재고실사누계\n"
               " WHERE 거래처구분 = 'M' AND 거래처코드 = :p_매장코드 AND 확정여부 = '1'\n"
               "   AND %3\n"
               "   AND %7\n"
               " GROUP BY 실사일자\n"
               "  ) u\n"
               " GROUP BY 일자, 매장, 매장명\n"
               " ORDER BY 일자, 매장, 매장명")
        .arg(transfers(true, true, quantities.arg(QStringLiteral("SUM(t.이동수량)"), zero, zero, zero), {}),
             transfers(false, true, quantities.arg(zero, QStringLiteral("SUM(t.이동수량)"), zero, zero), {}),
             variant(QString(), true), period(QStringLiteral("출고일자")), signedQuantity(),
             period(QStringLiteral("판매일자")), period(QStringLiteral("실사일자")));
}

void ProductLedgerReport::setupTemplate(SheetModel& sheet) const
{
    layOut(sheet,
           {{"일자", 14},
            {"매장", 14},
            {"입점", 14},
            {"반품", 14},
            {"판매", 14},
            {"조정", 14},
            {"재고", 14},
            {"구매고객", 14}},
           C, G);
}

// The balance starts from zero because the ledger covers the whole history and not just a part of
// it.
void ProductLedgerReport::clearSums()
{
    for (Fixed4& s : m_sums)
        s = {};
    m_stock = {};
}

void ProductLedgerReport::fillRow(const Statement& st, const DrillDownKeys&, SheetModel& sheet, int row)
{
    sheet.setText(row, A, st.text(0));
    // Field 1, the partner's code, is passed over; the statement needs it for grouping and order.
    sheet.setText(row, B, st.text(2));
    for (int i = 0; i < 4; ++i) {
        const Fixed4 v = st.decimal(3 + i);
        sheet.setNumber(row, C + i, v);
        m_sums[i] += v;
        // The running stock: arrivals in, returns, sales and adjustments out.
        m_stock += i == 0 ? v : -v;
    }
    sheet.setNumber(row, G, m_stock);
}

void ProductLedgerReport::fillTotal(SheetModel& sheet, int row)
{
    for (int i = 0; i < 4; ++i)
        sheet.setNumber(row, C + i, m_sums[i]);
    // The closing balance after the last row, not a sum of the column above.
    sheet.setNumber(row, G, m_stock);
}

// 입점현황, 반품현황 ---------------------------------------------------------------

QString StockArrivalsReport::arrivalsSql()
{
    return movementSql(false);
}

QString StockReturnsReport::returnsSql()
{
    return movementSql(true);
}

// Both kinds have the same columns in the same order, so one fillRow() serves them; only the
// widths differ.
void StockMovementDrillDown::setupTemplate(SheetModel& sheet) const
{
    if (m_returns)
        layOut(sheet,
               {{"일자", 14},
                {"구분", 14},
                {"품번", 21},
                {"수량", 14},
                {"금액", 16},
                {"매장", 16.6},
                {"구매고객", 14}},
               D, E);
    else
        layOut(sheet,
               {{"일자", 14},
                {"구분", 14},
                {"품번", 21.7},
                {"수량", 14},
                {"금액", 14},
                {"매장", 18.6},
                {"구매고객", 14}},
               D, E);
}

void StockMovementDrillDown::clearSums()
{
    m_quantity = {};
    m_amount = {};
}

void StockMovementDrillDown::fillRow(const Statement& st, const DrillDownKeys& keys, SheetModel& sheet,
                                     int row)
{
    // 일자, 매장, 매장명, 구분, 품번, 수량, 금액
    sheet.setText(row, A, st.text(0));
    sheet.setText(row, B, st.text(3));
    // The statement gives only colour and size; the style in front is the one asked for, so AB12
    // and BK-95 make AB12-BK-95.
    sheet.setText(row, C, keys.style + QLatin1Char('-') + st.text(4));
    sheet.setNumber(row, D, st.decimal(5));
    sheet.setNumber(row, E, st.decimal(6));
    // The other store's name for a transfer, a blank for head-office goods.
    sheet.setText(row, F, st.text(2));
    m_quantity += st.decimal(5);
    m_amount += st.decimal(6);
}

void StockMovementDrillDown::fillTotal(SheetModel& sheet, int row)
{
    sheet.setNumber(row, D, m_quantity);
    sheet.setNumber(row, E, m_amount);
}

// 판매현황 -------------------------------------------------------------------------

QString StockSalesReport::salesSql()
{
    // Quantity and both amounts take their sign from the same kind, so a return lowers all three.
    // Grouping by sale kind gives a product sold both at the normal price and at a discount two
    // lines for the day.
    const QString q = signedQuantity();
    return QStringLiteral(
               "SELECT 판매일자 AS 일자, 색상 || '-' || COALESCE(사이즈, '') AS 품번, 판매구분 AS 구분,\n"
               "       SUM(%1) AS 수량,\n"
               "       SUM(CASE 작업구분 WHEN '0' THEN 판매수량 * 현판매단가\n"
               "                        WHEN '1' THEN -(판매수량 * 현판매단가) ELSE 0 END) AS 판매금액,\n"
               "       SUM(CASE 작업구분 WHEN '0' THEN 실판매금액\n"
               "                        WHEN '1' THEN -(실판매금액) ELSE 0 END) AS 실판매금액\n"
               "  FROM 영업판매\n"
               " WHERE 매장코드 = :p_매장코드\n"
               "   AND %2\n"
               "   AND %3\n"
               "   AND 판매번호 > ' ' AND 판매연번 > ' '\n"
               " GROUP BY 판매일자, 색상, 사이즈, 판매구분\n"
               " ORDER BY 판매일자, 색상, 사이즈, 판매구분")
        .arg(q, variant(QString(), false), period(QStringLiteral("판매일자")));
}

void StockSalesReport::setupTemplate(SheetModel& sheet) const
{
    layOut(sheet,
           {{"일자", 14},
            {"구분", 14},
            {"품번", 21.4},
            {"수량", 14},
            {"판매금액", 14},
            {"실판매금액", 14},
            {"구매고객", 14}},
           D, F);
}

void StockSalesReport::clearSums()
{
    for (Fixed4& s : m_sums)
        s = {};
}

void StockSalesReport::fillRow(const Statement& st, const DrillDownKeys& keys, SheetModel& sheet, int row)
{
    sheet.setText(row, A, st.text(0));
    // The statement delivers product before kind, the sheet shows kind before product, hence
    // fields 2 and 1 in reverse.
    sheet.setText(row, B, DrillDownSaleKindText(st.text(2)));
    sheet.setText(row, C, keys.style + QLatin1Char('-') + st.text(1));
    // Fields 3 to 5 go to columns D to F, and each is added to the sum of the same place for the
    // total row.
    for (int i = 0; i < 3; ++i) {
        sheet.setNumber(row, D + i, st.decimal(3 + i));
        m_sums[i] += st.decimal(3 + i);
    }
}

void StockSalesReport::fillTotal(SheetModel& sheet, int row)
{
    for (int i = 0; i < 3; ++i)
        sheet.setNumber(row, D + i, m_sums[i]);
}

} // namespace pos::reports
