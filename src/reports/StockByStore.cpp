/*
 * Fills a sheet with the stock of one style and colour, a row per warehouse or store and a column
 * per size. build() cuts the product box into the two keys and reads the style's sizes first,
 * because their number decides the text of the stock statement, the positions bound to it and the
 * place of its total. setupTemplate() lays out the three fixed columns, while openingColumns() and
 * build() add the size columns from column 4 on. A statement that cannot be opened ends the work
 * with its error.
 */
#include "reports/StockByStore.h"

#include "reports/SheetModel.h"
#include "reports/StockSaleTypes.h"

#include "db/Statement.h"
#include "db/StatementTrace.h"

using namespace pos::db;
using namespace pos::app;

namespace pos::reports {

namespace {

// In 1/256 of a character, so 1500 is a little under six characters.
constexpr int kSizeWidth = 1500;

// Gives "03" for 3. The placeholder names in the statement, the names used for binding and the
// bound positions all come from here, which keeps them matching.
QString twoDigits(int n)
{
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

// Size headings from a statement of (사이즈위치, 사이즈): the p-th size heads
// column 3 + p. Returns the number of sizes.
int sizeColumns(Statement& st, SheetModel& sheet)
{
    int p = 0;
    for (; !st.eof(); st.next()) {
        ++p;
        const int col = 3 + p;
        // The first size lands in column 4, right after the total. Without sizes the sheet keeps
        // the columns it had.
        sheet.setMaxCol(col);
        sheet.setColumnWidth(col, kSizeWidth);
        sheet.setColumnHeading(col, st.text(1));
    }
    return p;
}

bool readLayout(Session& session, const QString& store, BarcodeLayout* layout, QString* error)
{
    Statement st(session, QStringLiteral("SELECT 구분, 설정값1 FROM 환경설정\n"
                                         " WHERE 매장코드 = :p_매장코드 AND 구분 IN ('07', '08')"));
    st.bindText(QStringLiteral("p_매장코드"), store);
    if (!st.open()) {
        *error = st.lastError();
        return false;
    }
    // A setting that has no row leaves its part of the layout as the caller passed it in.
    for (; !st.eof(); st.next()) {
        if (st.text(0) == QLatin1String("07"))
            ParseLayoutSetting(st.text(1), &layout->styleStart, &layout->styleLength);
        else
            ParseLayoutSetting(st.text(1), &layout->colourStart, &layout->colourLength);
    }
    return true;
}

} // namespace

QString StockByStoreReport::sizesSql()
{
    return QStringLiteral("SELECT s.사이즈위치, s.사이즈\n"
                          "  FROM 영업사이즈구분 s\n"
                          "  JOIN 영업작지마스터 m ON m.사이즈구분 = s.사이즈구분\n"
                          " WHERE m.품번 = :p_Style AND m.차수 = '01'\n"
                          " ORDER BY s.사이즈위치");
}

// Has the same two columns in the same order as sizesSql(), because sizeColumns() reads the result
// of either.
QString StockByStoreReport::openingSizesSql()
{
    return QStringLiteral("SELECT 사이즈위치, 사이즈 FROM 영업사이즈구분\n"
                          " WHERE 사이즈구분 = 'ZZ'\n"
                          " ORDER BY 사이즈위치");
}

// With 2 sizes the result has 재고량01 and 재고량02 at columns 4 and 5 and the total at 6, counted from
// 0; with none the total is at 4. The total takes in every position, also one that has no column
// of its own. The inner joins drop a colour without a 'CR' code and a warehouse or store without a
// master row.
QString StockByStoreReport::stockSql(int sizes)
{
    QString perSize;
    for (int p = 1; p <= sizes; ++p)
        perSize += QStringLiteral(
                       "       SUM(CASE WHEN t.사이즈위치 = :p_위치%1 THEN t.재고 ELSE 0 END) AS 재고량%1,\n")
                       .arg(twoDigits(p));
    // Warehouses first (순서 '0'), then the other stores, each by code.
    return QStringLiteral(
               "SELECT t.매장코드, t.매장명, t.색상, c.코드명,\n"
               "%1"
               "       SUM(t.재고) AS 재고합계\n"
               "  FROM 공통기초코드 c\n"
               "  JOIN (\n"
               "    SELECT '0' AS 순서, y.거래처코드 AS 매장코드, p.거래처약명 AS 매장명, y.색상, y.사이즈,\n"
               "           y.사이즈위치,\n"
               "           SUM(CASE WHEN y.누계구분 IN ('B', 'C', 'D', 'E') THEN y.수량\n"
               "                    WHEN y.누계구분 IN ('K', 'L', 'M', 'N', '9') THEN -y.수량 ELSE 0 END) AS "
               "재고\n"
               "      FROM 영업창고년계 y\n"
               "      JOIN 공통거래처마스터 p ON p.거래처구분 = 'C' AND p.거래처코드 = y.거래처코드\n"
               "     WHERE y.품번 = :p_Style AND y.색상 = :p_Color AND y.발생년 = 'ZZZZ'\n"
               "       AND y.누계구분 > ' ' AND y.거래처구분 = 'C' AND y.거래처코드 > ' '\n"
               "       AND y.판매구분 BETWEEN '0' AND '5'\n"
               "     GROUP BY y.거래처코드, p.거래처약명, y.색상, y.사이즈, y.사이즈위치\n"
               "    UNION ALL\n"
               "    SELECT '1', y.매장코드, p.거래처약명, y.색상, y.사이즈, y.사이즈위치,\n"
               "           SUM(CASE WHEN y.누계구분 IN ('A', 'B', 'C', 'D', 'E', 'F', 'G') THEN y.수량\n"
               "                    WHEN y.누계구분 IN ('K', 'L', 'M', 'N', 'O', 'P', 'Q', '9') THEN "
               "-y.수량\n"
               "                    ELSE 0 END)\n"
               "      FROM 영업매장년계수량 y\n"
               "      JOIN 공통거래처마스터 p ON p.거래처구분 = 'M' AND p.거래처코드 = y.매장코드\n"
               "     WHERE y.품번 = :p_Style AND y.색상 = :p_Color AND y.발생년 = 'ZZZZ'\n"
               "       AND y.누계구분 > ' ' AND y.매장코드 > ' ' AND y.매장코드 <> :p_매장코드\n"
               "       AND y.판매구분 BETWEEN :p_From구분 AND :p_To구분\n"
               "     GROUP BY y.매장코드, p.거래처약명, y.색상, y.사이즈, y.사이즈위치\n"
               "  ) t ON c.구분 = 'CR' AND c.코드 = t.색상\n"
               " GROUP BY t.순서, t.매장코드, t.매장명, t.색상, c.코드명\n"
               " ORDER BY t.순서, t.매장코드")
        .arg(perSize);
}

// With a style length of 8, "AB12" becomes "AB12" and four blanks, and a longer text is cut after
// its eighth character.
QString StockByStoreReport::styleKey(const QString& box, const BarcodeLayout& layout)
{
    return box.left(layout.styleLength).leftJustified(layout.styleLength, QLatin1Char(' '));
}

// The colour's place counts from 1 and mid() from 0: with start 9 and length 2, "ABCD1234BK" gives
// "BK". A start below 1 or a text that ends too early gives blanks only.
QString StockByStoreReport::colourKey(const QString& box, const BarcodeLayout& layout)
{
    const QString piece =
        layout.colourStart >= 1 ? box.mid(layout.colourStart - 1, layout.colourLength) : QString();
    return piece.leftJustified(layout.colourLength, QLatin1Char(' '));
}

void StockByStoreReport::setupTemplate(SheetModel& sheet) const
{
    sheet.setMaxRow(1);
    sheet.setMaxCol(3);
    const char* const headings[] = {"매 장", "색 상", "합 계"};
    const int widths[] = {16, 14, 10};
    for (int c = 1; c <= 3; ++c) {
        sheet.setColumnHeading(c, QString::fromUtf8(headings[c - 1]));
        sheet.setColumnWidth(c, widths[c - 1] * 256);
    }
    // The range runs to the last possible row and column because the number of sizes and stores is
    // not known yet. It starts at the total, so the size columns share its format.
    sheet.selectRange(1, 3, SheetModel::kMaxRows, SheetModel::kMaxCols);
    sheet.setAlignment(SheetHAlign::Right, false, SheetVAlign::Center, 0);
    sheet.setNumberFormat(QStringLiteral("#,##0"));
    sheet.selectRange(1, 1, 1, 1);
}

// Works on the sheet as it stands, without a reset and without adding rows. No sizes at all still
// counts as success.
ReportOutcome StockByStoreReport::openingColumns(Session& session, SheetModel& sheet) const
{
    Statement st(session, openingSizesSql());
    if (!st.open())
        return ReportOutcome::failed(st.lastError());
    sizeColumns(st, sheet);
    return ReportOutcome::filled();
}

ReportOutcome StockByStoreReport::build(Session& session, const ReportParams& params, SheetModel& sheet)
{
    sheet.reset();
    BarcodeLayout layout;
    if (m_layout) {
        layout = *m_layout;
    } else {
        QString error;
        if (!readLayout(session, params.storeCode, &layout, &error))
            return ReportOutcome::failed(error);
    }
    const QString box = params.options.value(kProductOption);
    const QString style = styleKey(box, layout);
    const QString colour = colourKey(box, layout);

    Statement sizes(session, sizesSql());
    sizes.bindText(QStringLiteral("p_Style"), style);
    if (!sizes.open())
        return ReportOutcome::failed(sizes.lastError());
    // The p-th size heads the column that sums position p, so headings and figures line up only
    // while the positions run 01, 02 and on without a gap.
    const int n = sizeColumns(sizes, sheet);

    const SaleTypeRange& saleType = ChosenSaleType(params.choices);
    const QString sql = stockSql(n);
    // Written before the statement is opened, so that the text of one that fails is traced as
    // well.
    if (params.trace)
        params.trace->write(kTraceFile, sql);
    Statement st(session, sql);
    st.bindText(QStringLiteral("p_Style"), style);
    st.bindText(QStringLiteral("p_Color"), colour);
    st.bindText(QStringLiteral("p_매장코드"), params.storeCode);
    st.bindText(QStringLiteral("p_From구분"), QString::fromLatin1(saleType.from));
    st.bindText(QStringLiteral("p_To구분"), QString::fromLatin1(saleType.to));
    // One value for each placeholder that stockSql(n) wrote; the count must be the same n.
    for (int p = 1; p <= n; ++p)
        st.bindText(QStringLiteral("p_위치") + twoDigits(p), twoDigits(p));
    if (!st.open())
        return ReportOutcome::failed(st.lastError());
    // Result columns: code, 매장명, 색상, 코드명, 재고량01..N, 재고합계.
    int row = 0;
    for (; !st.eof(); st.next()) {
        sheet.setMaxRow(++row);
        sheet.setText(row, 1, st.text(1));
        sheet.setText(row, 2, st.text(2) + QLatin1Char(':') + st.text(3));
        // The total stands last in the result but third on the sheet. With n = 3 the sizes are at
        // result columns 4 to 6 and the total at 7.
        sheet.setNumber(row, 3, st.decimal(4 + n));
        for (int p = 1; p <= n; ++p)
            sheet.setNumber(row, 3 + p, st.decimal(3 + p));
    }
    sheet.finish();
    // A style without stock rows also ends here, with its size headings and no rows.
    return ReportOutcome::filled();
}

} // namespace pos::reports
