/*
 * Fills the one-page daily settlement of a store from two statements: sales and payments go into
 * the upper block, stock movement into the lower one. The template sets labels, formats and
 * borders, and the build writes just the figures into the cells beside those labels, so label rows
 * and figure rows have to stay in step. Both statements take the store and the day as parameters.
 * Refunds are signed in SQL, while the totals and the closing stock are added up in the build as
 * the rows are read.
 */
#include "reports/DailySettlement.h"

#include "reports/SheetModel.h"

#include "db/Fixed4.h"
#include "db/Statement.h"

using namespace pos::db;

namespace pos::reports {

namespace {

// Sheet columns count from 1. Quantities go in B and E, amounts in the column to the right of
// them.
constexpr int A = 1, B = 2, C = 3, D = 4, E = 5, F = 6;
constexpr int kRows = 15;
const QString kFont = QStringLiteral("굴림체");

struct Label
{
    int row;
    int col;
    const char* text;
};

// Row 10 has no label: it is the gap between the sales block, rows 1 to 9, and the stock block,
// rows 11 to 15.
const Label kLabels[] = {
    {1, A, "구분"},      {1, B, "수량"},      {1, C, "금액"},      {1, D, "구분"},      {1, E, "수량"},
    {1, F, "금액"},      {2, A, "정상판매"},  {2, D, "현금"},      {3, A, "교환"},      {3, D, "카드매출"},
    {4, A, "총매출액"},  {4, D, "외상매출"},  {5, A, "할인액"},    {5, D, "기타"},      {6, A, "순매출액"},
    {7, A, "에누리"},    {8, A, "실판매액"},  {9, A, "외상입금"},  {11, A, "전일재고"}, {12, A, "매장입점"},
    {12, D, "본사반품"}, {13, A, "이동입점"}, {13, D, "이동반품"}, {14, A, "재매입"},   {14, D, "당일판매"},
    {15, A, "재고조정"}, {15, D, "당일재고"},
};

// Where each stock class goes and whether it adds to the closing stock.
struct MovementCell
{
    // Compared with the first column of the movement statement, which is one character long.
    char cls;
    int row;
    // The amount goes one column further right, so this has to be B or E.
    int quantityCol;
    int sign;
};

// The adjustment is subtracted because the opening stock also counts class '9' as negative: an
// adjustment of 3 lowers the closing stock by 3. A class without an entry here is neither shown
// nor counted.
const MovementCell kMovement[] = {
    {'0', 11, B, +1}, // opening stock
    {'1', 12, B, +1}, // arrivals from head office
    {'2', 12, E, -1}, // returns to head office
    {'3', 13, B, +1}, // transfers in and re-purchase issues
    {'4', 13, E, -1}, // transfers out and re-purchase returns
    {'5', 14, E, -1}, // the day's sales
    {'7', 15, B, -1}, // adjustment
};

// Signed by work type: sales count up, refunds down, anything else not at all.
QString signedByWork(const QString& expr)
{
    // The parentheses negate the whole expression, so a product can be passed in. A refund of 2
    // pieces at 10000 gives -20000.
    return QStringLiteral("CASE 작업구분 WHEN '0' THEN %1 WHEN '1' THEN -(%1) ELSE 0 END").arg(expr);
}

// Signed by movement class as the store's stock counts it.
QString signedByClass(const QString& column)
{
    // The minus stands directly before the text, so pass a plain column name. COALESCE makes the
    // result 0 for a store without rows.
    return QStringLiteral(
               "COALESCE(SUM(CASE WHEN 누계구분 IN ('A', 'B', 'C', 'D', 'E', 'F', 'G') THEN %1 "
               "WHEN 누계구분 IN ('K', 'L', 'M', 'N', 'O', 'P', 'Q', '9') THEN -%1 ELSE 0 END), 0)")
        .arg(column);
}

} // namespace

QString DailySettlementReport::salesAndPaymentsSql()
{
    // Gross less net equals the discount for sales and refunds alike. Two pieces at 10000 sold for
    // 18000 give 20000, 2000 and 18000; their refund gives -20000, -2000 and -18000. The payment
    // half pads its unused columns with 0 so that both halves of the union have the same shape,
    // and puts its amount in the fourth column.
    return QStringLiteral("SELECT '1' AS 구분, 작업구분 AS 종류,\n"
                          "       SUM(%1) AS 수량,\n"
                          "       SUM(%2) AS 총매출,\n"
                          "       SUM(CASE 작업구분 WHEN '0' THEN 판매수량 * 현판매단가 - 실판매금액\n"
                          "                        WHEN '1' THEN -(판매수량 * 현판매단가) + 실판매금액\n"
                          "                        ELSE 0 END) AS 할인,\n"
                          "       SUM(%3) AS 순매출\n"
                          "  FROM 영업판매\n"
                          " WHERE 판매일자 = :p_일자\n"
                          "   AND 매장코드 = :p_매장코드\n"
                          " GROUP BY 작업구분\n"
                          "UNION ALL\n"
                          "SELECT '2', 결재구분, 0, SUM(결재금액), 0, 0\n"
                          "  FROM 판매결재\n"
                          " WHERE 매장코드 = :p_매장코드\n"
                          "   AND 판매일자 = :p_일자\n"
                          " GROUP BY 결재구분")
        .arg(signedByWork(QStringLiteral("판매수량")), signedByWork(QStringLiteral("판매수량 * 현판매단가")),
             signedByWork(QStringLiteral("실판매금액")));
}

// Opening stock is worked backwards: the total of the 'ZZZZ' rows less the daily movement dated on
// or after the day. With a total of 100 and a net 30 since that morning, the day opened with 70.
// Both parts carry class '0' and the outer grouping adds them up, as it does for transfers and
// re-purchases in classes '3' and '4'. UNION ALL matters, since a plain UNION would drop one of
// two equal rows before the sum. The WHERE clause leaves re-purchase returns as the one case for
// ELSE.
QString DailySettlementReport::stockMovementSql()
{
    // The ungrouped parts yield their class even when no row matched; their
    // sums are then NULL, which COALESCE and the outer SUM turn into 0.
    return QStringLiteral(
               "SELECT 구분, SUM(수량) AS 수량, SUM(금액) AS 금액\n"
               "  FROM (\n"
               "    SELECT '0' AS 구분, %1 AS 수량, %2 AS 금액\n"
               "      FROM 영업매장년계\n"
               "     WHERE 발생년 = 'ZZZZ' AND 누계구분 > ' ' AND 매장코드 = :p_매장코드\n"
               "       AND 판매구분 BETWEEN '0' AND '5'\n"
               "    UNION ALL\n"
               "    SELECT '0', -%1, -%2\n"
               "      FROM 영업매장일계\n"
               "     WHERE 발생일자 >= :p_일자 AND 누계구분 > ' ' AND 매장코드 = :p_매장코드\n"
               "       AND 판매구분 BETWEEN '0' AND '5'\n"
               "    UNION ALL\n"
               "    SELECT CASE WHEN 재매입구분 = '0' AND 작업구분 = '0' THEN '1'\n"
               "                WHEN 재매입구분 = '0' AND 작업구분 = '1' THEN '2'\n"
               "                WHEN 재매입구분 = '1' AND 작업구분 = '0' THEN '3'\n"
               "                ELSE '4' END,\n"
               "           SUM(출고수량), SUM(현판매단가 * 출고수량)\n"
               "      FROM 영업출고반품\n"
               "     WHERE 출고일자 = :p_일자 AND 매장코드 = :p_매장코드\n"
               "       AND 작업구분 IN ('0', '1') AND 출고번호 > ' ' AND 출고연번 > ' '\n"
               "       AND 재매입구분 IN ('0', '1')\n"
               "     GROUP BY 재매입구분, 작업구분\n"
               "    UNION ALL\n"
               "    SELECT '3', COALESCE(SUM(이동수량), 0), COALESCE(SUM(이동수량 * 반입현판매단가), 0)\n"
               "      FROM 영업수평이동\n"
               "     WHERE 발생일자 = :p_일자 AND 반출매장코드 > ' ' AND 반입매장코드 = :p_매장코드\n"
               "    UNION ALL\n"
               "    SELECT '4', COALESCE(SUM(이동수량), 0), COALESCE(SUM(이동수량 * 반출현판매단가), 0)\n"
               "      FROM 영업수평이동\n"
               "     WHERE 발생일자 = :p_일자 AND 반입매장코드 > ' ' AND 반출매장코드 = :p_매장코드\n"
               "    UNION ALL\n"
               "    SELECT '5', COALESCE(SUM(%3), 0), COALESCE(SUM(%4), 0)\n"
               "      FROM 영업판매\n"
               "     WHERE 판매일자 = :p_일자 AND 매장코드 = :p_매장코드\n"
               "       AND 판매번호 > ' ' AND 판매연번 > ' '\n"
               "    UNION ALL\n"
               "    SELECT '7', COALESCE(SUM(수량), 0), COALESCE(SUM(판매금액), 0)\n"
               "      FROM 영업매장일계\n"
               "     WHERE 발생일자 = :p_일자 AND 누계구분 = '9' AND 매장코드 = :p_매장코드\n"
               "       AND 판매구분 BETWEEN '0' AND '5'\n"
               "  ) t\n"
               " GROUP BY 구분\n"
               " ORDER BY 구분")
        .arg(signedByClass(QStringLiteral("수량")), signedByClass(QStringLiteral("판매금액")),
             signedByWork(QStringLiteral("판매수량")), signedByWork(QStringLiteral("실판매금액")));
}

void DailySettlementReport::setupTemplate(SheetModel& sheet) const
{
    sheet.setMaxRow(kRows);
    sheet.setMaxCol(F);
    for (int c = A; c <= F; ++c)
        sheet.setColumnWidth(c, 17 * 256);
    for (const Label& l : kLabels)
        sheet.setText(l.row, l.col, QString::fromUtf8(l.text));

    sheet.selectRange(1, A, kRows, F);
    sheet.setFont(kFont, 10, true, false, false, false, 0, false, false);
    // Label cells centred: the heading row and the two label columns.
    for (const SheetRange& r :
         {SheetRange{1, A, 1, F}, SheetRange{2, A, kRows, A}, SheetRange{2, D, kRows, D}}) {
        sheet.selectRange(r.row1, r.col1, r.row2, r.col2);
        sheet.setAlignment(SheetHAlign::Center, false, SheetVAlign::Center, 0);
    }
    for (const SheetRange& r : {SheetRange{2, B, kRows, C}, SheetRange{2, E, kRows, F}}) {
        sheet.selectRange(r.row1, r.col1, r.row2, r.col2);
        sheet.setNumberFormat(QStringLiteral("#,##0"));
    }
    // The two blocks: thin lines inside, a frame round each, the heading row shaded.
    const quint32 grey = 0x808080;
    for (const SheetRange& r : {SheetRange{1, A, 9, F}, SheetRange{11, A, kRows, F}}) {
        sheet.selectRange(r.row1, r.col1, r.row2, r.col2);
        sheet.setBorder(2, 1, 1, 1, 1, SheetModel::kLeave, 0, grey, grey, grey, grey);
    }
    sheet.selectRange(1, A, 1, F);
    // kLeave keeps the lines drawn above while the heading row gets its shading.
    sheet.setBorder(SheetModel::kLeave, SheetModel::kLeave, SheetModel::kLeave, SheetModel::kLeave, 2, 1, 0,
                    0, 0, 0, 0);
    sheet.selectRange(1, A, 1, A);
}

ReportOutcome DailySettlementReport::build(Session& session, const ReportParams& params, SheetModel& sheet)
{
    // The loops below write just the cells they have rows for, so figures of an earlier inquiry
    // would otherwise stay on the sheet.
    for (int r = 2; r <= kRows; ++r)
        for (int c : {B, C, E, F})
            sheet.setText(r, c, QString());

    Statement sales(session, salesAndPaymentsSql());
    sales.bindText(QStringLiteral("p_매장코드"), params.storeCode);
    sales.bindText(QStringLiteral("p_일자"), params.date);
    if (!sales.open())
        return ReportOutcome::failed(sales.lastError());
    Fixed4 quantity, gross, discount, net;
    for (; !sales.eof(); sales.next()) {
        const QString cls = sales.text(0);
        const QString kind = sales.text(1);
        if (cls == QLatin1String("1")) {
            const int row = kind == QLatin1String("0") ? 2 : 3;
            sheet.setNumber(row, B, sales.decimal(2));
            sheet.setNumber(row, C, sales.decimal(3));
            // Refund rows arrive already negative, so plain addition nets them: 5 sold and 1
            // returned give 4.
            quantity += sales.decimal(2);
            gross += sales.decimal(3);
            discount += sales.decimal(4);
            net += sales.decimal(5);
        } else if (cls == QLatin1String("2") && kind.size() == 1 && kind[0] >= u'0' && kind[0] <= u'3') {
            // Cash, card, credit and other; unknown payment kinds are left out.
            sheet.setNumber(2 + (kind[0].unicode() - u'0'), F, sales.decimal(3));
        }
    }
    // Written after the loop, so these cells are set even on a day without sales.
    sheet.setNumber(4, B, quantity);
    sheet.setNumber(4, C, gross);
    sheet.setNumber(5, C, discount);
    sheet.setNumber(6, C, net);
    sheet.setNumber(8, C, net);
    // The upper block is complete here. If the stock statement then fails, the build returns with
    // that block filled and the lower figures empty.
    sheet.redraw();

    Statement movement(session, stockMovementSql());
    movement.bindText(QStringLiteral("p_매장코드"), params.storeCode);
    movement.bindText(QStringLiteral("p_일자"), params.date);
    if (!movement.open())
        return ReportOutcome::failed(movement.lastError());
    Fixed4 stockQuantity, stockAmount;
    for (; !movement.eof(); movement.next()) {
        const QString cls = movement.text(0);
        for (const MovementCell& m : kMovement) {
            if (cls.size() != 1 || cls[0] != QLatin1Char(m.cls))
                continue;
            const Fixed4 q = movement.decimal(1);
            const Fixed4 a = movement.decimal(2);
            sheet.setNumber(m.row, m.quantityCol, q);
            sheet.setNumber(m.row, m.quantityCol + 1, a);
            // The closing stock builds up from the opening stock: 100 at opening, 20 arrived, 5
            // returned and 10 sold give 105.
            stockQuantity += m.sign > 0 ? q : -q;
            stockAmount += m.sign > 0 ? a : -a;
        }
    }
    // Row 15 holds the adjustment on the left and the closing stock on the right, which is
    // complete once the last class has been read.
    sheet.setNumber(15, E, stockQuantity);
    sheet.setNumber(15, F, stockAmount);
    sheet.finish();
    return ReportOutcome::filled();
}

} // namespace pos::reports
