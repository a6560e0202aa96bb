/*
 * Turns running stock rows and dated movements into stock per variant as of a reference date, then
 * fills a sheet and a per-size chart. stockSql unites one SELECT per table part, each giving the
 * same nine figures, and sums them by variant; parts holding later movements enter with a minus
 * sign. build binds store, date and style pattern, copies the result rows to the sheet while
 * adding up the totals and the chart's sizes, and closes with the total row. The outer SELECT's
 * column order and the column numbers read in build must change together.
 */
#include "reports/StockStatus.h"

#include "reports/SheetModel.h"

#include "app/SessionContext.h"

#include "db/Books.h"
#include "db/Fixed4.h"
#include "db/Statement.h"
#include "db/StatementTrace.h"

#include <QMap>

#include <algorithm>

using namespace pos::db;
using namespace pos::app;

namespace pos::reports {

namespace {

constexpr int A = 1, B = 2, H = 8, I = 9;
// Re-orders share a style's first 8 characters.
constexpr int kMergedStyleLength = 8;

// One united part: its table, its own conditions and the expressions of its
// nine figures (four of the store, four of the other stores, head office).
struct StockPart
{
    const char* table;
    const char* where;
    bool negate; // a day table: movements after the reference date are taken back out
    enum Figures
    {
        Store,       // the store's four movement sums
        OtherStores, // the other stores' four movement sums
        HeadOffice,  // head office's stock
        Chain,       // the chain's running stock, as the other stores' arrivals
        OwnStock     // the store's running stock, taken out of the chain's
    } figures;
};

// The date test is strict, so movements on the reference date itself stay counted. With running
// sales of 10, of which 3 came after the date, the first part gives 10 and the second -3, leaving
// 7.
const StockPart kOwnParts[] = {
    {"영업매장년계", "발생년 = 'ZZZZ' AND 매장코드 = :p_매장코드", false, StockPart::Store},
    {"영업매장일계", "발생일자 > :p_기준일자 AND 매장코드 = :p_매장코드", true, StockPart::Store},
};
// Other stores' quantities come through the views without their amounts:
// their running rows, aggregated over the whole chain...
const StockPart kOtherStoresParts[] = {
    {"영업매장년계수량", "발생년 = 'ZZZZ' AND 매장코드 <> :p_매장코드", false, StockPart::OtherStores},
};
// ... or, where the books keep the chain's running stock, that minus the
// store's own: what the store's rows cost, however many stores the chain has.
const StockPart kChainParts[] = {
    {"영업전매장누계", "1 = 1", false, StockPart::Chain},
    {"영업매장년계", "발생년 = 'ZZZZ' AND 매장코드 = :p_매장코드", true, StockPart::OwnStock},
};
// These parts follow either source of the other stores' running stock. With a chain stock of 50,
// an own stock of 12 and other stores' later movements netting 3, the result is 50 - 12 - 3 = 35.
// The store's own later movements need no part here, since its whole running stock is already
// subtracted.
const StockPart kOtherParts[] = {
    {"영업매장일계수량", "발생일자 > :p_기준일자 AND 매장코드 <> :p_매장코드", true, StockPart::OtherStores},
    {"영업창고년계", "발생년 = 'ZZZZ' AND 거래처구분 = 'C'", false, StockPart::HeadOffice},
    {"영업창고일계", "발생일자 > :p_기준일자 AND 거래처구분 = 'C'", true, StockPart::HeadOffice},
};

QString sum(const QString& caseExpr, bool negate)
{
    return negate ? QStringLiteral("-SUM(%1)").arg(caseExpr) : QStringLiteral("SUM(%1)").arg(caseExpr);
}

// The sheet takes widths in 1/256 of a character and the cast drops the fraction: 16.5 becomes
// 4224, 13.6 becomes 3481.
void heading(SheetModel& sheet, int col, const char* text, double width)
{
    sheet.setColumnHeading(col, QString::fromUtf8(text));
    sheet.setColumnWidth(col, static_cast<int>(width * 256));
}

} // namespace

// Blanks are removed from a copy of each choice, so params stays as it was. `item` is compared as
// given and must therefore be passed without blanks.
bool Chosen(const ReportParams& params, const QString& item)
{
    for (QString c : params.choices)
        if (c.remove(QLatin1Char(' ')) == item)
            return true;
    return false;
}

// " AB_1% " becomes "AB1%", and an empty prefix becomes "%", which puts no limit on the style.
// Case is left alone; build upper-cases the text beforehand.
QString StylePrefixPattern(const QString& prefix)
{
    QString p = prefix.trimmed();
    p.remove(QLatin1Char('%')).remove(QLatin1Char('_'));
    return p + QLatin1Char('%');
}

// Cuts by position, not by searching for hyphens, so the style and colour must have their full
// layout lengths. With lengths 8, 2 and 2, "ABCDEFGH-01-95" gives the style from 0, the colour
// from 9 and the size from 12. A text that ends early yields empty parts.
StockRowKeys CutStockRowKey(const QString& text, const BarcodeLayout& layout, bool reordersMerged)
{
    // The style part is as long as the layout's style, or its first 8
    // characters when re-orders are merged; a hyphen follows each part.
    const int styleLength =
        reordersMerged ? std::min(layout.styleLength, kMergedStyleLength) : layout.styleLength;
    StockRowKeys keys;
    keys.style = text.left(styleLength);
    keys.colour = text.mid(styleLength + 1, layout.colourLength);
    keys.size = text.mid(styleLength + layout.colourLength + 2, layout.sizeLength);
    return keys;
}

QString StockStatusReport::stockSql(bool reordersMerged, bool inStockOnly, bool chainTotal)
{
    // This expression is both selected and grouped by in each part, so merged re-orders fall into
    // one row already there. The length must match the one CutStockRowKey uses.
    const QString style = reordersMerged ? QStringLiteral("SUBSTR(품번, 1, %1)").arg(kMergedStyleLength)
                                         : QStringLiteral("품번");
    const QString arrivals = QStringLiteral("CASE WHEN 누계구분 IN ('A', 'D') THEN 수량 ELSE 0 END");
    const QString returns = QStringLiteral("CASE WHEN 누계구분 IN ('K', 'N') THEN 수량 ELSE 0 END");
    const QString sales = QStringLiteral("CASE 누계구분 WHEN 'O' THEN 수량 WHEN 'E' THEN -수량 ELSE 0 END");
    const QString adjustments = QStringLiteral("CASE WHEN 누계구분 IN ('9', 'L', 'M', 'P', 'Q') THEN 수량 "
                                               "WHEN 누계구분 IN ('B', 'C', 'F', 'G') THEN -수량 ELSE 0 END");
    // Must stay equal to arrivals - returns - sales - adjustments as written above, code by code.
    // 'E', for example, lowers sales and so raises stock. If a code moves in one place only, the
    // two ways of getting the other stores' stock drift apart.
    const QString stock =
        QStringLiteral("CASE WHEN 누계구분 IN ('A', 'B', 'C', 'D', 'E', 'F', 'G') THEN 수량 "
                       "WHEN 누계구분 IN ('K', 'L', 'M', 'N', 'O', 'P', 'Q', '9') THEN -수량 "
                       "ELSE 0 END");
    const QString headOffice =
        QStringLiteral("CASE WHEN 누계구분 IN ('B', 'C', 'D', 'E', '1', '2', '3') THEN 수량 "
                       "WHEN 누계구분 IN ('K', 'L', 'M', 'N', '9', '5', '6', '7') THEN -수량 ELSE 0 END");
    QList<StockPart> chosen(std::begin(kOwnParts), std::end(kOwnParts));
    if (chainTotal)
        chosen.append(QList<StockPart>(std::begin(kChainParts), std::end(kChainParts)));
    else
        chosen.append(QList<StockPart>(std::begin(kOtherStoresParts), std::end(kOtherStoresParts)));
    chosen.append(QList<StockPart>(std::begin(kOtherParts), std::end(kOtherParts)));
    QStringList parts;
    for (const StockPart& part : std::as_const(chosen)) {
        // Figures a part does not supply stay 0, so the united SELECTs have matching columns and
        // the outer sums are unaffected.
        QStringList figures(9, QStringLiteral("0"));
        switch (part.figures) {
        case StockPart::Store:
        case StockPart::OtherStores: {
            const int at = part.figures == StockPart::Store ? 0 : 4;
            figures[at] = sum(arrivals, part.negate);
            figures[at + 1] = sum(returns, part.negate);
            figures[at + 2] = sum(sales, part.negate);
            figures[at + 3] = sum(adjustments, part.negate);
            break;
        }
        case StockPart::HeadOffice:
            figures[8] = sum(headOffice, part.negate);
            break;
        case StockPart::Chain:
            figures[4] = sum(QStringLiteral("수량"), part.negate);
            break;
        case StockPart::OwnStock:
            // Goes in the same slot as the chain's stock. Its part is negated, so the outer sum
            // yields chain minus own.
            figures[4] = sum(stock, part.negate);
            break;
        }
        // The chain's running stock has no movement classes.
        const QString classes =
            part.figures == StockPart::Chain ? QString() : QStringLiteral(" AND 누계구분 > ' '");
        // The first arg call fills %1 to %9, the second the lowest ones still open, %10 to %13.
        // The second also scans the text already inserted, so no figure expression may contain a
        // percent sign followed by a digit.
        parts << QStringLiteral("    SELECT %1 AS 스타일, 색상, 사이즈, 사이즈위치,\n"
                                "           %2 AS 입점, %3 AS 반품, %4 AS 판매, %5 AS 조정,\n"
                                "           %6 AS 입점2, %7 AS 반품2, %8 AS 판매2, %9 AS 조정2, %10 AS 본사\n"
                                "      FROM %11\n"
                                "     WHERE %12\n"
                                "       AND 판매구분 BETWEEN '0' AND '4'%13\n"
                                "       AND 품번 LIKE :p_품번\n"
                                "     GROUP BY %1, 색상, 사이즈, 사이즈위치")
                     .arg(style, figures[0], figures[1], figures[2], figures[3], figures[4], figures[5],
                          figures[6], figures[7])
                     .arg(figures[8], QString::fromUtf8(part.table), QString::fromUtf8(part.where), classes);
    }
    // Used for both the stock column and the HAVING test, so the filter judges the figure shown.
    // Negative stock passes it; only zero is dropped. The parts are joined by UNION ALL because a
    // plain UNION would lose rows that happen to be identical.
    const QString storeStock = QStringLiteral("SUM(입점 - 반품 - 판매 - 조정)");
    return QStringLiteral(
               "SELECT 스타일 || '-' || COALESCE(색상, '') || '-' || COALESCE(사이즈, '') AS 품번,\n"
               "       사이즈위치, SUM(입점) AS 입점, SUM(반품) AS 반품, SUM(판매) AS 판매,\n"
               "       SUM(조정) AS 조정, %1 AS 재고,\n"
               "       SUM(입점2 - 반품2 - 판매2 - 조정2) AS 타재고, SUM(본사) AS 본사,\n"
               "       스타일, 사이즈\n"
               "  FROM (\n%2\n"
               "  ) t\n"
               " GROUP BY 스타일, 색상, 사이즈, 사이즈위치\n"
               "%3"
               " ORDER BY 스타일, 색상, 사이즈위치, 사이즈")
        .arg(storeStock, parts.join(QStringLiteral("\n    UNION ALL\n")),
             inStockOnly ? QStringLiteral("HAVING %1 <> 0\n").arg(storeStock) : QString());
}

// MAX settles on one name where a style has several, keeping the list at one row per style.
QString StockStatusReport::styleLookupSql()
{
    return QStringLiteral("SELECT 품번, MAX(품번명) AS 품번명\n"
                          "  FROM 영업작지마스터\n"
                          " WHERE 품번 LIKE :p_품번\n"
                          " GROUP BY 품번\n"
                          " ORDER BY 품번");
}

void StockStatusReport::setupTemplate(SheetModel& sheet) const
{
    sheet.setMaxCol(I);
    heading(sheet, 1, "품번", 16.5);
    heading(sheet, 2, "입점", 11);
    heading(sheet, 3, "반품", 11.4);
    heading(sheet, 4, "판매", 11);
    heading(sheet, 5, "조정", 11.1);
    heading(sheet, 6, "매장재고", 10.4);
    heading(sheet, 7, "타매장재고", 13.6);
    heading(sheet, 8, "본사재고", 10.4);
    heading(sheet, 9, "", 12.7);
    // Alignment and number format apply to the selected range, here the seven figure columns B to
    // H. Selecting A1 afterwards leaves the cursor at the top.
    sheet.selectRange(1, B, SheetModel::kMaxRows, H);
    sheet.setAlignment(SheetHAlign::Right, false, SheetVAlign::Center, 0);
    sheet.setNumberFormat(QStringLiteral("#,##0"));
    sheet.selectRange(1, A, 1, A);
}

ReportOutcome StockStatusReport::build(Session& session, const ReportParams& params, SheetModel& sheet)
{
    // Emptied before the query, so an inquiry that fails or finds nothing does not leave the
    // previous chart standing.
    m_chart.clear();
    sheet.reset();
    const QString style = params.options.value(kStyleOption).trimmed().toUpper();
    const bool merged = Chosen(params, kReordersMerged);
    const bool inStockOnly = Chosen(params, kInStock);
    // Where the books keep the chain's running stock, the other stores' stock
    // is read from it.
    Statement st(session, stockSql(merged, inStockOnly, BooksEnabled(session)));
    // Written before the statement is opened, so the text is kept even when the query fails.
    if (params.trace)
        params.trace->write(QStringLiteral("sql.sql"), st.sql());
    st.bindText(QStringLiteral("p_매장코드"), params.storeCode);
    st.bindText(QStringLiteral("p_기준일자"), params.date);
    st.bindText(QStringLiteral("p_품번"), StylePrefixPattern(style));
    if (!st.open())
        return ReportOutcome::failed(st.lastError());
    if (st.eof())
        return ReportOutcome::noData();

    // The chart: the store's stock per size over every listed variant, sizes
    // in their size order.
    QMap<QString, QPair<QString, double>> bySize; // size position + size -> (size, stock)
    Fixed4 sums[7];
    int n = 0;
    for (; !st.eof(); st.next()) {
        ++n;
        sheet.setMaxRow(n);
        sheet.setText(n, A, st.text(0));
        for (int i = 0; i < 7; ++i) {
            // Result columns 2 to 8 land in sheet columns B to H; column 0 is the variant text and
            // column 1 the size position.
            const Fixed4 v = st.decimal(2 + i);
            sheet.setNumber(n, B + i, v);
            sums[i] += v;
        }
        sheet.setText(n, I, st.text(1));
        const QString size = st.text(10);
        // QMap iterates in key order, so the size position leads the key and orders the chart,
        // compared as text. The separator keeps position "1" with size "10" apart from position
        // "11" with size "0".
        auto& slot = bySize[st.text(1) + QLatin1Char('\x1f') + size];
        slot.first = size;
        slot.second += st.decimal(6).toDouble();
    }
    // The total takes the row after the last variant: with 20 variants it is row 21.
    sheet.setMaxRow(n + 1);
    sheet.totalRow(n + 1);
    sheet.setText(n + 1, A, QStringLiteral("총계"));
    for (int i = 0; i < 7; ++i)
        sheet.setNumber(n + 1, B + i, sums[i]);
    sheet.finish();

    m_chart.title = style.isEmpty() ? QStringLiteral("사이즈별 매장재고 (전체 품번)")
                                    : QStringLiteral("사이즈별 매장재고 %1").arg(style);
    m_chart.valueTitle = QStringLiteral("매장재고");
    // A variant without a size still gets its bar, labelled "-".
    for (auto it = bySize.cbegin(); it != bySize.cend(); ++it)
        m_chart.add(it->first.isEmpty() ? QStringLiteral("-") : it->first, it->second);
    return ReportOutcome::filled();
}

} // namespace pos::reports
