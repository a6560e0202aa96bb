/*
 * Fills sheets with the goods that came into a store or left it, per month or per day.
 * setupTemplate() lays out headings, widths and formats; build() binds store and dates to
 * statementSql(), writes one sheet row per result row and ends with a total row. Both statements
 * combine transfers between stores with head office shipments, and GoodsFlow picks the columns and
 * codes for the direction. build() reads results by position, so a changed SELECT list needs the
 * same change there.
 */
#include "reports/ArrivalReturnReports.h"

#include "reports/SheetModel.h"

#include "db/Statement.h"

using namespace pos::db;

namespace pos::reports {

namespace {

// Chars to the sheet's width units.
int chars(double n)
{
    // Adding 0.5 before the cut rounds to the nearest unit: 26.6 * 256 = 6809.6 gives 6810, 12.7 *
    // 256 = 3251.2 gives 3251.
    return static_cast<int>(n * 256 + 0.5);
}

// The conditions every part shares: a product and a document key.
const char* const kTransferKeys = "m.품번 > ' ' AND m.색상 > ' ' AND m.사이즈위치 > ' '\n"
                                  "       AND m.반출번호 > ' ' AND m.반출연번 > ' '";
// No alias here, as the shipment part reads a single table without one. A null column fails the >
// ' ' comparison too, so such rows drop out.
const char* const kShipmentKeys = "품번 > ' ' AND 색상 > ' ' AND 사이즈위치 > ' '\n"
                                  "       AND 출고번호 > ' ' AND 출고연번 > ' '";

} // namespace

// A transfer is an arrival for the store in 반입매장코드 and a return for the one in 반출매장코드, so the
// direction swaps the own-store and other-store columns and the price. Price times quantity is
// taken per record before summing: 2 pieces at 1000 and 1 at 1500 give 3500. A date yields at most
// three rows: transfers processed, transfers pending, and shipments.
QString MonthlyFlowReport::statementSql(GoodsFlow flow)
{
    const bool in = flow == GoodsFlow::Arrivals;
    // A transfer the receiving store has not taken in yet is still pending
    // ("미처리") for both stores.
    return QStringLiteral(
               "SELECT m.발생일자 AS %1, '이동' AS 구분,\n"
               "       CASE WHEN m.인수증구분 = '1' THEN '자료처리' ELSE '미처리' END AS 처리구분,\n"
               "       SUM(m.이동수량) AS 수량, SUM(m.%2 * m.이동수량) AS 금액\n"
               "  FROM 영업수평이동 m\n"
               " WHERE m.%3 = :p_매장코드 AND m.발생일자 BETWEEN :p_From일자 AND :p_To일자\n"
               "   AND m.%4 > ' '\n"
               "   AND %5\n"
               " GROUP BY m.발생일자, CASE WHEN m.인수증구분 = '1' THEN '자료처리' ELSE '미처리' END\n"
               "UNION ALL\n"
               "SELECT 출고일자, '정상', '자료처리', SUM(출고수량), SUM(현판매단가 * 출고수량)\n"
               "  FROM 영업출고반품\n"
               " WHERE 매장코드 = :p_매장코드 AND 출고일자 BETWEEN :p_From일자 AND :p_To일자\n"
               "   AND 작업구분 = '%6' AND 재매입구분 = '0'\n"
               "   AND %7\n"
               " GROUP BY 출고일자\n"
               " ORDER BY 1, 2, 3")
        .arg(in ? QStringLiteral("입점일자") : QStringLiteral("반품일자"),
             in ? QStringLiteral("반입현판매단가") : QStringLiteral("반출현판매단가"),
             in ? QStringLiteral("반입매장코드") : QStringLiteral("반출매장코드"),
             in ? QStringLiteral("반출매장코드") : QStringLiteral("반입매장코드"),
             QString::fromUtf8(kTransferKeys), in ? QStringLiteral("0") : QStringLiteral("1"),
             QString::fromUtf8(kShipmentKeys));
}

// A text that is not 8 characters long passes through unchanged instead of being cut in the wrong
// places.
QString MonthlyFlowReport::displayDate(const QString& d)
{
    if (d.size() != 8)
        return d;
    return d.left(4) + QLatin1Char('/') + d.mid(4, 2) + QLatin1Char('/') + d.mid(6, 2);
}

void MonthlyFlowReport::setupTemplate(SheetModel& sheet) const
{
    const bool in = m_flow == GoodsFlow::Arrivals;
    struct Col
    {
        const char* heading;
        double width;
    };
    const Col cols[] = {
        {"일자", 20}, {"구분", 12.7}, {"수량", 26}, {in ? "입점금액" : "반품금액", 26.6}, {"처리구분", 10.6}};
    sheet.setMaxCol(5);
    sheet.setMaxRow(1);
    for (int c = 1; c <= 5; ++c) {
        sheet.setColumnHeading(c, QString::fromUtf8(cols[c - 1].heading));
        sheet.setColumnWidth(c, chars(cols[c - 1].width));
    }
    for (int c : {1, 2, 5}) {
        // Alignment and number format act on the range selected just before. It reaches down to
        // kMaxRows, so the rows build() adds later are covered.
        sheet.selectRange(1, c, SheetModel::kMaxRows, c);
        sheet.setAlignment(SheetHAlign::Center, false, SheetVAlign::Center, 0);
    }
    sheet.selectRange(1, 3, SheetModel::kMaxRows, 4);
    sheet.setAlignment(SheetHAlign::Right, false, SheetVAlign::Center, 0);
    sheet.setNumberFormat(QStringLiteral("#,##0"));
    sheet.selectRange(1, 1, 1, 1);
}

ReportOutcome MonthlyFlowReport::build(Session& session, const ReportParams& params, SheetModel& sheet)
{
    sheet.reset();
    sheet.requestFocus();
    // Any day of the month will do: "20261215" gives 202612 and the bounds 20261201 and 20261231.
    // In shorter months 31 is no real day, but as a text bound it still takes in the last one.
    const QString month = params.date.left(6);
    Statement st(session, statementSql(m_flow));
    st.bindText(QStringLiteral("p_매장코드"), params.storeCode);
    st.bindText(QStringLiteral("p_From일자"), month + QStringLiteral("01"));
    st.bindText(QStringLiteral("p_To일자"), month + QStringLiteral("31"));
    if (!st.open())
        return ReportOutcome::failed(st.lastError());
    Fixed4 quantity, amount;
    int row = 0;
    for (; !st.eof(); st.next()) {
        sheet.setMaxRow(++row);
        sheet.setText(row, 1, displayDate(st.text(0)));
        sheet.setText(row, 2, st.text(1));
        sheet.setNumber(row, 3, st.decimal(3));
        sheet.setNumber(row, 4, st.decimal(4));
        sheet.setText(row, 5, st.text(2));
        quantity += st.decimal(3);
        amount += st.decimal(4);
    }
    // The total follows the data directly, or stands on row 1 when the month has none. It includes
    // pending transfers as well as processed ones.
    ++row;
    sheet.setMaxRow(row);
    sheet.totalRow(row);
    sheet.setText(row, 1, QStringLiteral("총계"));
    sheet.setNumber(row, 3, quantity);
    sheet.setNumber(row, 4, amount);
    sheet.setRow(1);
    sheet.finish();
    return ReportOutcome::filled();
}

// The prefix in %1 completes the column names, for example 반입공급단가, so rate and prices are those of
// the reported side. They belong to the grouping: a product moved at two prices on one day gives
// two rows. The inner join supplies the other store's name, so a transfer whose other store has no
// 'M' entry in 공통거래처마스터 is left out. Shipments carry a blank there to keep both parts at nine
// columns.
QString DailyFlowReport::statementSql(GoodsFlow flow)
{
    const bool in = flow == GoodsFlow::Arrivals;
    const QString side = in ? QStringLiteral("반입") : QStringLiteral("반출");
    // Transfers first, then head office; within each by product and price.
    return QStringLiteral(
               "SELECT m.품번 || '-' || m.색상 || '-' || m.사이즈 AS 품번, '수평이동' AS 입점구분,\n"
               "       m.%1매장수수료율 AS 수수료율, m.%1공급단가 AS 공급단가, m.%1현판매단가 AS 판매단가,\n"
               "       SUM(m.이동수량) AS 수량, SUM(m.%1공급단가 * m.이동수량) AS 공급금액,\n"
               "       SUM(m.%1현판매단가 * m.이동수량) AS 판매금액, p.거래처약명 AS 이동매장\n"
               "  FROM 영업수평이동 m\n"
               "  JOIN 공통거래처마스터 p ON p.거래처구분 = 'M' AND p.거래처코드 = m.%3\n"
               " WHERE m.%2 = :p_매장코드 AND m.발생일자 = :p_판매일자 AND m.%3 > ' '\n"
               "   AND %4\n"
               " GROUP BY m.품번, m.색상, m.사이즈, m.%1매장수수료율, m.%1공급단가, m.%1현판매단가,\n"
               "          p.거래처약명\n"
               "UNION ALL\n"
               "SELECT 품번 || '-' || 색상 || '-' || 사이즈, '입점', 매장수수료율, 공급단가, 현판매단가,\n"
               "       SUM(출고수량), SUM(공급단가 * 출고수량), SUM(현판매단가 * 출고수량), ' '\n"
               "  FROM 영업출고반품\n"
               " WHERE 매장코드 = :p_매장코드 AND 출고일자 = :p_판매일자\n"
               "   AND 작업구분 = '%5' AND 재매입구분 = '0'\n"
               "   AND %6\n"
               " GROUP BY 품번, 색상, 사이즈, 매장수수료율, 공급단가, 현판매단가\n"
               " ORDER BY 2, 1, 5, 4, 3, 9")
        .arg(side, in ? QStringLiteral("반입매장코드") : QStringLiteral("반출매장코드"),
             in ? QStringLiteral("반출매장코드") : QStringLiteral("반입매장코드"),
             QString::fromUtf8(kTransferKeys), in ? QStringLiteral("0") : QStringLiteral("1"),
             QString::fromUtf8(kShipmentKeys));
}

void DailyFlowReport::setupTemplate(SheetModel& sheet) const
{
    struct Col
    {
        const char* heading;
        double width;
    };
    const Col cols[] = {{"품번", 16},     {"구분", 10},       {"수량", 7.4},
                        {"수수료", 7.4},  {"공급단가", 11},   {"공급금액", 12.7},
                        {"판매단가", 11}, {"판매금액", 12.7}, {"이동매장", 10.7}};
    sheet.setMaxCol(9);
    sheet.setMaxRow(1);
    for (int c = 1; c <= 9; ++c) {
        sheet.setColumnHeading(c, QString::fromUtf8(cols[c - 1].heading));
        sheet.setColumnWidth(c, chars(cols[c - 1].width));
    }
    sheet.selectRange(1, 2, SheetModel::kMaxRows, 2);
    sheet.setAlignment(SheetHAlign::Center, false, SheetVAlign::Center, 0);
    sheet.selectRange(1, 3, SheetModel::kMaxRows, 8);
    sheet.setAlignment(SheetHAlign::Right, false, SheetVAlign::Center, 0);
    sheet.setNumberFormat(QStringLiteral("#,##0"));
    sheet.selectRange(1, 1, 1, 1);
}

ReportOutcome DailyFlowReport::build(Session& session, const ReportParams& params, SheetModel& sheet)
{
    sheet.reset();
    Statement st(session, statementSql(m_flow));
    st.bindText(QStringLiteral("p_매장코드"), params.storeCode);
    st.bindText(QStringLiteral("p_판매일자"), params.date);
    if (!st.open())
        return ReportOutcome::failed(st.lastError());
    // Result columns: 품번, 입점구분, 수수료율, 공급단가, 판매단가, 수량,
    // 공급금액, 판매금액, 이동매장. The sheet starts on row 2.
    Fixed4 quantity, supply, sale;
    // The increment before use puts the first record on row 2: three records take rows 2 to 4 and
    // the total row 5, while an empty day has its total on row 2.
    int row = 1;
    for (; !st.eof(); st.next()) {
        sheet.setMaxRow(++row);
        sheet.setText(row, 1, st.text(0));
        sheet.setText(row, 2, st.text(1));
        // Sheet and result order differ: quantity is result column 5 but sheet column 3, and each
        // amount is placed beside its unit price.
        sheet.setNumber(row, 3, st.decimal(5));
        sheet.setNumber(row, 4, st.decimal(2));
        sheet.setNumber(row, 5, st.decimal(3));
        sheet.setNumber(row, 6, st.decimal(6));
        sheet.setNumber(row, 7, st.decimal(4));
        sheet.setNumber(row, 8, st.decimal(7));
        sheet.setText(row, 9, st.text(8));
        quantity += st.decimal(5);
        supply += st.decimal(6);
        sale += st.decimal(7);
    }
    ++row;
    sheet.setMaxRow(row);
    sheet.totalRow(row);
    sheet.setText(row, 1, QStringLiteral("총계"));
    // Only quantity and the two amounts are added up; a sum of rates or unit prices would mean
    // nothing.
    sheet.setNumber(row, 3, quantity);
    sheet.setNumber(row, 6, supply);
    sheet.setNumber(row, 8, sale);
    return ReportOutcome::filled();
}

} // namespace pos::reports
