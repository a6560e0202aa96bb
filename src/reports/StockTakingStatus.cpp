/*
 * Lists what a store counted on one date, one sheet row per variant, closed by a total row.
 * build() turns the chosen sale type into a code range, binds it with the store and the date, and
 * sums count and value while it writes the rows. A day without counts is still reported as filled,
 * not as no data.
 */
#include "reports/StockTakingStatus.h"

#include "reports/SheetModel.h"
#include "reports/StockSaleTypes.h"

#include "db/Statement.h"

using namespace pos::db;

namespace pos::reports {

// MAX shows the highest price when the rows of a variant differ in price. The value is summed from
// its own column, so it need not equal count times price.
QString StockTakingStatusReport::statementSql()
{
    return QStringLiteral("SELECT 품번 || '-' || 색상 || '-' || 사이즈 AS 품번, SUM(실사수량) AS 실사수량,\n"
                          "       MAX(판매단가) AS 판매단가, SUM(실사판매금액) AS 실사금액\n"
                          "  FROM 영업재고실사일계\n"
                          " WHERE 거래처코드 = :p_매장코드 AND 실사일자 = :p_실사일자\n"
                          "   AND 판매구분 BETWEEN :p_From구분 AND :p_To구분\n"
                          " GROUP BY 품번 || '-' || 색상 || '-' || 사이즈\n"
                          " ORDER BY 1");
}

void StockTakingStatusReport::setupTemplate(SheetModel& sheet) const
{
    struct Col
    {
        const char* heading;
        double width;
    };
    const Col cols[] = {{"품번", 25}, {"실사수량", 22.9}, {"판매단가", 21.3}, {"실사재고금액", 24.9}};
    sheet.setMaxCol(4);
    sheet.setMaxRow(1);
    for (int c = 1; c <= 4; ++c) {
        sheet.setColumnHeading(c, QString::fromUtf8(cols[c - 1].heading));
        // Adding 0.5 rounds to the nearest unit: 21.3 * 256 = 5452.8 becomes 5453, not 5452.
        sheet.setColumnWidth(c, static_cast<int>(cols[c - 1].width * 256 + 0.5));
    }
    sheet.selectRange(1, 1, SheetModel::kMaxRows, 1);
    sheet.setAlignment(SheetHAlign::Center, false, SheetVAlign::Center, 0);
    sheet.selectRange(1, 2, SheetModel::kMaxRows, 4);
    sheet.setAlignment(SheetHAlign::Right, false, SheetVAlign::Center, 0);
    sheet.setNumberFormat(QStringLiteral("#,##0"));
    sheet.selectRange(1, 1, 1, 1);
}

ReportOutcome StockTakingStatusReport::build(Session& session, const ReportParams& params, SheetModel& sheet)
{
    sheet.reset();
    sheet.requestFocus();
    const SaleTypeRange& saleType = ChosenSaleType(params.choices);
    Statement st(session, statementSql());
    st.bindText(QStringLiteral("p_매장코드"), params.storeCode);
    st.bindText(QStringLiteral("p_실사일자"), params.date);
    st.bindText(QStringLiteral("p_From구분"), QString::fromLatin1(saleType.from));
    st.bindText(QStringLiteral("p_To구분"), QString::fromLatin1(saleType.to));
    if (!st.open())
        return ReportOutcome::failed(st.lastError());
    Fixed4 counted, value;
    int row = 0;
    for (; !st.eof(); st.next()) {
        sheet.setMaxRow(++row);
        sheet.setText(row, 1, st.text(0));
        sheet.setNumber(row, 2, st.decimal(1));
        sheet.setNumber(row, 3, st.decimal(2));
        sheet.setNumber(row, 4, st.decimal(3));
        counted += st.decimal(1);
        value += st.decimal(3);
    }
    // When the query returns nothing this is row 1, and the total row stands alone.
    ++row;
    sheet.setMaxRow(row);
    sheet.totalRow(row);
    sheet.setText(row, 1, QStringLiteral("총계"));
    sheet.setNumber(row, 2, counted);
    // Column 3 gets no total, because a sum of unit prices would mean nothing.
    sheet.setNumber(row, 4, value);
    sheet.setRow(1);
    sheet.finish();
    return ReportOutcome::filled();
}

} // namespace pos::reports
