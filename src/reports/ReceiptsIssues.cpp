/*
 * Builds a month's stock movement sheet for one store from a single SQL statement: an opening row
 * of carried-over stock, a row for each day with movements, and a total row. Two helpers write the
 * statement's CASE sums; build() binds the store, dates and sale-type range, then walks the rows
 * in date order, keeping a running stock in quantity and amount. The statement's ordering, column
 * positions and signs have to stay in step with that loop.
 */
#include "reports/ReceiptsIssues.h"

#include "reports/SheetModel.h"
#include "reports/StockSaleTypes.h"

#include "db/Statement.h"
#include "db/StatementTrace.h"

using namespace pos::db;

namespace pos::reports {

namespace {

constexpr int kCols = 11;
// Each quantity stands beside its amount here, while the statement returns all quantities first;
// the order arrays in build() translate between the two.
const char* const kHeadings[kCols] = {"일자",     "입점수량", "입점금액", "반품수량", "반품금액", "판매수량",
                                      "판매금액", "기타수량", "기타금액", "재고수량", "재고금액"};

// The stock a row of the store totals adds (+) or takes away (−).
QString stockSum(const QString& column)
{
    // COALESCE turns the NULL of a sum over no rows into 0. Codes and signs must agree with
    // movementSums: arrivals less returns, sales and other movements has to equal this sum, or the
    // running stock drifts from the carried-over one.
    return QStringLiteral(
               "COALESCE(SUM(CASE WHEN 누계구분 IN ('A', 'B', 'C', 'D', 'E', 'F', 'G') THEN %1 "
               "WHEN 누계구분 IN ('K', 'L', 'M', 'N', 'O', 'P', 'Q', '9') THEN -%1 ELSE 0 END), 0)")
        .arg(column);
}

// The four movement sums of the day rows over one column: arrivals, returns,
// sales net of refunds, and the other movements as the stock loses them.
QString movementSums(const QString& column)
{
    // Each code counts in one sum only. With 10 under O and 3 under E, sales are 7; with 4 under L
    // and 6 under B, other movements are -2, a net gain to the stock.
    return QStringLiteral(
               "SUM(CASE WHEN 누계구분 IN ('A', 'D') THEN %1 ELSE 0 END),\n"
               "           SUM(CASE WHEN 누계구분 IN ('K', 'N') THEN %1 ELSE 0 END),\n"
               "           SUM(CASE WHEN 누계구분 = 'O' THEN %1 WHEN 누계구분 = 'E' THEN -%1 ELSE 0 END),\n"
               "           SUM(CASE WHEN 누계구분 IN ('9', 'L', 'M', 'P', 'Q') THEN %1\n"
               "                    WHEN 누계구분 IN ('B', 'C', 'F', 'G') THEN -%1 ELSE 0 END)")
        .arg(column);
}

} // namespace

// The carried-over stock is worked backwards: the 'ZZZZ' totals less everything dated from :p_시작일자
// on, with no upper date, so movements after the reference date come off too. Totals of 120 and a
// net 20 since then give two "00000000" rows, 120 and -20, which the outer GROUP BY merges into
// 100.
QString ReceiptsIssuesReport::statementSql()
{
    // The carried-over parts are sums without grouping: they give their
    // "00000000" row even in a store without totals, so the sheet always
    // starts with the carried-over stock.
    return QStringLiteral(
               "SELECT 일자, SUM(입점량) AS 입점량, SUM(반품량) AS 반품량, SUM(판매량) AS 판매량,\n"
               "       SUM(조정량) AS 조정량, SUM(재고량) AS 재고량, SUM(입점금액) AS 입점금액,\n"
               "       SUM(반품금액) AS 반품금액, SUM(판매금액) AS 판매금액, SUM(조정금액) AS 조정금액,\n"
               "       SUM(재고금액) AS 재고금액\n"
               "  FROM (\n"
               "    SELECT '00000000' AS 일자, 0 AS 입점량, 0 AS 반품량, 0 AS 판매량, 0 AS 조정량,\n"
               "           %1 AS 재고량, 0 AS 입점금액, 0 AS 반품금액, 0 AS 판매금액, 0 AS 조정금액,\n"
               "           %2 AS 재고금액\n"
               "      FROM 영업매장년계\n"
               "     WHERE 매장코드 = :p_매장코드 AND 발생년 = 'ZZZZ' AND 누계구분 > ' '\n"
               "       AND 판매구분 BETWEEN :p_From구분 AND :p_To구분\n"
               "    UNION ALL\n"
               "    SELECT 발생일자,\n"
               "           %3,\n"
               "           0,\n"
               "           %4,\n"
               "           0\n"
               "      FROM 영업매장일계\n"
               "     WHERE 매장코드 = :p_매장코드 AND 발생일자 BETWEEN :p_시작일자 AND :p_기준일자\n"
               "       AND 누계구분 > ' ' AND 판매구분 BETWEEN :p_From구분 AND :p_To구분\n"
               "     GROUP BY 발생일자\n"
               "    UNION ALL\n"
               "    SELECT '00000000', 0, 0, 0, 0, -%1, 0, 0, 0, 0, -%2\n"
               "      FROM 영업매장일계\n"
               "     WHERE 매장코드 = :p_매장코드 AND 발생일자 >= :p_시작일자\n"
               "       AND 누계구분 > ' ' AND 판매구분 BETWEEN :p_From구분 AND :p_To구분\n"
               "  ) t\n"
               " GROUP BY 일자\n"
               " ORDER BY 일자")
        .arg(stockSum(QStringLiteral("수량")), stockSum(QStringLiteral("판매금액")),
             movementSums(QStringLiteral("수량")), movementSums(QStringLiteral("판매금액")));
}

void ReceiptsIssuesReport::setupTemplate(SheetModel& sheet) const
{
    sheet.setMaxCol(kCols);
    sheet.setMaxRow(1);
    for (int c = 1; c <= kCols; ++c) {
        sheet.setColumnHeading(c, QString::fromUtf8(kHeadings[c - 1]));
        sheet.setColumnWidth(c, (c == 1 ? 12 : 11) * 256);
    }
    sheet.selectRange(1, 1, SheetModel::kMaxRows, 1);
    sheet.setAlignment(SheetHAlign::Center, false, SheetVAlign::Center, 0);
    sheet.selectRange(1, 2, SheetModel::kMaxRows, kCols);
    sheet.setNumberFormat(QStringLiteral("#,##0"));
    sheet.selectRange(1, 1, 1, 1);
}

ReportOutcome ReceiptsIssuesReport::build(Session& session, const ReportParams& params, SheetModel& sheet)
{
    sheet.reset();
    const SaleTypeRange& saleType = ChosenSaleType(params.choices);
    const QString sql = statementSql();
    // Written before the statement is opened, so the text is kept even when the database refuses
    // it.
    if (params.trace)
        params.trace->write(kTraceFile, sql);
    Statement st(session, sql);
    st.bindText(QStringLiteral("p_매장코드"), params.storeCode);
    st.bindText(QStringLiteral("p_시작일자"), params.date.left(6) + QStringLiteral("01"));
    st.bindText(QStringLiteral("p_기준일자"), params.date);
    st.bindText(QStringLiteral("p_From구분"), QString::fromLatin1(saleType.from));
    st.bindText(QStringLiteral("p_To구분"), QString::fromLatin1(saleType.to));
    if (!st.open())
        return ReportOutcome::failed(st.lastError());

    // Result columns: 일자, then the movement quantities, the stock quantity,
    // the movement amounts and the stock amount.
    enum
    {
        // These are the zero-based positions in the outer SELECT and also the indexes into sums; a
        // column added or moved there must be changed here too.
        Day,
        InQty,
        ReturnQty,
        SaleQty,
        OtherQty,
        StockQty,
        InAmt,
        ReturnAmt,
        SaleAmt,
        OtherAmt,
        StockAmt
    };
    Fixed4 stock, stockValue;
    Fixed4 sums[11];
    int row = 0;
    for (; !st.eof(); st.next()) {
        sheet.setMaxRow(++row);
        const QString day = st.text(Day);
        // Sorts before any real date, so the opening stock is set before the first day row changes
        // it.
        if (day == QLatin1String("00000000")) {
            sheet.setText(row, 1, QStringLiteral("전월이월"));
            stock = st.decimal(StockQty);
            stockValue = st.decimal(StockAmt);
        } else {
            sheet.setText(row, 1, day);
        }
        // Columns B to I: arrivals, returns, sales, then the other movements
        // with their sign turned, so that a net increase reads positive.
        const int order[8] = {InQty, InAmt, ReturnQty, ReturnAmt, SaleQty, SaleAmt, OtherQty, OtherAmt};
        for (int i = 0; i < 8; ++i) {
            const Fixed4 v = st.decimal(order[i]);
            sums[order[i]] += v;
            sheet.setNumber(row, 2 + i, i >= 6 ? -v : v);
        }
        // Other movements are positive when the stock loses them, so they are subtracted here
        // although shown negated. From 100, with 20 in, 5 returned, 30 sold and 2 lost, the row
        // shows -2 and a stock of 83.
        stock += st.decimal(InQty) - st.decimal(ReturnQty) - st.decimal(SaleQty) - st.decimal(OtherQty);
        stockValue += st.decimal(InAmt) - st.decimal(ReturnAmt) - st.decimal(SaleAmt) - st.decimal(OtherAmt);
        sheet.setNumber(row, 10, stock);
        sheet.setNumber(row, 11, stockValue);
    }

    ++row;
    sheet.setMaxRow(row);
    sheet.totalRow(row);
    sheet.setText(row, 1, QStringLiteral("총계"));
    const int order[8] = {InQty, InAmt, ReturnQty, ReturnAmt, SaleQty, SaleAmt, OtherQty, OtherAmt};
    for (int i = 0; i < 8; ++i)
        sheet.setNumber(row, 2 + i, i >= 6 ? -sums[order[i]] : sums[order[i]]);
    // The stock columns repeat the last running value; unlike movements, daily stocks cannot be
    // added up.
    sheet.setNumber(row, 10, stock);
    sheet.setNumber(row, 11, stockValue);

    sheet.selectRange(1, 2, sheet.maxRow(), sheet.maxCol());
    sheet.setAlignment(SheetHAlign::Right, false, SheetVAlign::Center, 0);
    sheet.setNumberFormat(QStringLiteral("#,##0"));
    FitWidthsToCellsAndHeadings(sheet, 1, 1, sheet.maxRow(), sheet.maxCol());
    sheet.finish();
    // There is no NoData outcome: the opening row comes back even for a store without movements,
    // so the sheet is never empty.
    return ReportOutcome::filled();
}

} // namespace pos::reports
