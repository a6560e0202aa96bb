/*
 * Builds the re-purchase report as one SQL statement whose result becomes the sheet as it is.
 * build() turns the chosen kind into four movement codes and the chosen grouping into one of two
 * statements, binds store, period and codes, and copies the rows. Subtotals and the grand total
 * come from the database as ordinary rows, so the sheet code adds nothing up. The three helpers
 * that write the twelve sums must agree on names and order, since the outer SELECT takes the inner
 * columns by name.
 */
#include "reports/RepurchaseStatus.h"

#include "reports/SheetModel.h"
#include "reports/StockSaleTypes.h"

#include "db/Statement.h"

using namespace pos::db;

namespace pos::reports {

namespace {

// The movement codes of each kind, four to a kind so that one statement text
// serves them all.
struct KindCodes
{
    // Serves both as the text offered for choice and as the key build() compares with, so a change
    // here changes both.
    const char* item;
    // A kind with two codes repeats them to fill the four places. A repeated value in an SQL IN
    // list matches a row no more than once, so the sums do not double.
    const char* codes[4];
};
// The order counts: build() falls back on the third entry, and kindItems() offers the kinds in
// this order.
const KindCodes kKinds[] = {
    {"할인재매입", {"L", "B", "L", "B"}},
    {"재고재매입", {"M", "C", "M", "C"}},
    {"전체", {"M", "L", "C", "B"}},
};

// The twelve sums: re-purchase returns, re-purchase issues, and issues less returns.
QString twelveSums()
{
    // The four arrays run side by side: index i names the same measure as source column, return,
    // issue and total.
    const char* const columns[4] = {"수량", "공급금액", "부가세금액", "판매금액"};
    const char* const returns[4] = {"반품수량", "반품공급", "반부가세", "반품판매"};
    const char* const issues[4] = {"출고수량", "출고공급", "출부가세", "출고판매"};
    const char* const totals[4] = {"합계수량", "합계공급", "합부가세", "합계판매"};
    QStringList sums;
    for (int i = 0; i < 4; ++i)
        sums << QStringLiteral("SUM(CASE WHEN d.누계구분 IN ('M', 'L') THEN d.%1 ELSE 0 END) AS %2")
                    .arg(QString::fromUtf8(columns[i]), QString::fromUtf8(returns[i]));
    for (int i = 0; i < 4; ++i)
        sums << QStringLiteral("SUM(CASE WHEN d.누계구분 IN ('C', 'B') THEN d.%1 ELSE 0 END) AS %2")
                    .arg(QString::fromUtf8(columns[i]), QString::fromUtf8(issues[i]));
    // Returns count against issues here: a style with 3 pieces under 'M' and 10 under 'C' has 반품수량
    // 3, 출고수량 10 and 합계수량 7.
    for (int i = 0; i < 4; ++i)
        sums << QStringLiteral("SUM(CASE WHEN d.누계구분 IN ('M', 'L') THEN -d.%1\n"
                               "                WHEN d.누계구분 IN ('C', 'B') THEN d.%1 ELSE 0 END) AS %2")
                    .arg(QString::fromUtf8(columns[i]), QString::fromUtf8(totals[i]));
    return sums.join(QStringLiteral(",\n           "));
}

// A group stays if even one sum differs from 0. Returns of 5 against issues of 5 leave a total of
// 0, yet the row is kept because its two parts are not 0. The test stands in the outer query,
// where the sums can be used by their names.
QString anySumNotZero()
{
    const char* const names[12] = {"반품수량", "반품공급", "반부가세", "반품판매", "출고수량", "출고공급",
                                   "출부가세", "출고판매", "합계수량", "합계공급", "합부가세", "합계판매"};
    QStringList terms;
    for (const char* n : names)
        terms << QString::fromUtf8(n) + QStringLiteral(" <> 0");
    return terms.join(QStringLiteral(" OR "));
}

// This order becomes the order of the sheet's number columns. 단계 is left out on purpose: it sorts
// the rows and is not shown.
QString twelveNames()
{
    return QStringLiteral("반품수량, 반품공급, 반부가세, 반품판매, 출고수량, 출고공급, 출부가세, 출고판매,\n"
                          "       합계수량, 합계공급, 합부가세, 합계판매");
}

} // namespace

QStringList RepurchaseStatusReport::kindItems()
{
    QStringList items;
    for (const KindCodes& k : kKinds)
        items << QString::fromUtf8(k.item);
    return items;
}

QStringList RepurchaseStatusReport::groupingItems()
{
    return {QStringLiteral("품번"), QStringLiteral("일자")};
}

QString RepurchaseStatusReport::statementSql(Grouping grouping)
{
    // Each day row meets the levels 1, 2 (and 3) of 공통구분자 once: level 1
    // keeps its own keys, the higher levels add it into the subtotal and the
    // grand total. The level orders the rows: a date's styles, its
    // subtotal, and the grand total last.
    const QString conditions =
        QStringLiteral(" WHERE d.매장코드 = :p_매장코드 AND d.발생일자 BETWEEN :p_From일자 AND :p_To일자\n"
                       "   AND d.누계구분 IN (:p_누계1, :p_누계2, :p_누계3, :p_누계4)\n");
    if (grouping == Grouping::Style) {
        // The join on levels 1 and 2 doubles the day rows, and this key sends the second copy to
        // one common group. Styles with 4 and 6 pieces give rows of 4 and 6 and a 합계 row of 10.
        const QString key = QStringLiteral("CASE WHEN k.공통구분 = 1 THEN d.품번 ELSE '합계' END");
        return QStringLiteral("SELECT 품번, %1\n"
                              "  FROM (\n"
                              "    SELECT MAX(k.공통구분) AS 단계, %2 AS 품번,\n"
                              "           %3\n"
                              "      FROM 영업매장일계 d\n"
                              "      JOIN 공통구분자 k ON k.공통구분 <= 2\n"
                              "%4"
                              "     GROUP BY %2\n"
                              "  ) g\n"
                              " WHERE %5\n"
                              " ORDER BY 단계, 품번")
            .arg(twelveNames(), key, twelveSums(), conditions, anySumNotZero());
    }
    // Turns 20261215 into 2026-12-15. Level 2 keeps the date as well, so that a subtotal falls
    // under its own day; level 3 gives the date up for the grand total.
    const QString dayKey = QStringLiteral(
        "CASE WHEN k.공통구분 <= 2 THEN SUBSTR(d.발생일자, 1, 4) || '-' || SUBSTR(d.발생일자, 5, 2) "
        "|| '-' || SUBSTR(d.발생일자, 7, 2) ELSE '합계' END");
    // A day with styles of 4 and 6 pieces yields those two rows, a 소계 of 10 for that day, and adds
    // 10 to the 합계 over the period.
    const QString styleKey = QStringLiteral(
        "CASE WHEN k.공통구분 = 1 THEN d.품번 WHEN k.공통구분 = 2 THEN '소계' ELSE '합계' END");
    // Sorting by level alone would gather the subtotals of all days behind all styles. So the
    // first sort key only moves level 3 to the end; then the date leads, and within it level 1
    // comes before level 2.
    return QStringLiteral("SELECT 일자, 품번, %1\n"
                          "  FROM (\n"
                          "    SELECT MAX(k.공통구분) AS 단계, %2 AS 일자, %3 AS 품번,\n"
                          "           %4\n"
                          "      FROM 영업매장일계 d\n"
                          "      JOIN 공통구분자 k ON k.공통구분 <= 3\n"
                          "%5"
                          "     GROUP BY %2, %3\n"
                          "  ) g\n"
                          " WHERE %6\n"
                          " ORDER BY CASE WHEN 단계 = 3 THEN 1 ELSE 0 END, 일자, 단계, 품번")
        .arg(twelveNames(), dayKey, styleKey, twelveSums(), conditions, anySumNotZero());
}

void RepurchaseStatusReport::setupTemplate(SheetModel& sheet) const
{
    // The columns come with the first inquiry.
    sheet.setMaxRow(1);
    sheet.setMaxCol(1);
}

// A failed or empty inquiry returns before the sheet is touched, so the rows of the last result
// stay in it.
ReportOutcome RepurchaseStatusReport::build(Session& session, const ReportParams& params, SheetModel& sheet)
{
    const Grouping grouping = FindChoice(params.choices, groupingItems()) == QStringLiteral("일자")
                                  ? Grouping::Date
                                  : Grouping::Style;
    QString kind = FindChoice(params.choices, kindItems());
    if (kind.isEmpty())
        kind = kDefaultKind;
    // Starts on the 전체 entry, so a choice that matches no item still has codes to bind.
    const KindCodes* codes = &kKinds[2];
    for (const KindCodes& k : kKinds)
        if (kind == QString::fromUtf8(k.item))
            codes = &k;
    // "20261201~20261231" splits into the two ends of the period, both included by BETWEEN.
    // value() gives a null string for a missing part where an index would be out of range.
    const QStringList period = params.date.split(QLatin1Char('~'));

    Statement st(session, statementSql(grouping));
    st.bindText(QStringLiteral("p_매장코드"), params.storeCode);
    st.bindText(QStringLiteral("p_From일자"), period.value(0));
    st.bindText(QStringLiteral("p_To일자"), period.value(1));
    for (int i = 0; i < 4; ++i)
        st.bindText(QStringLiteral("p_누계%1").arg(i + 1), QString::fromLatin1(codes->codes[i]));
    if (!st.open())
        return ReportOutcome::failed(st.lastError());
    if (st.eof())
        return ReportOutcome::noData();

    // Rebuild the sheet on the statement's columns: widths back to the
    // default, values and lines of the last result gone.
    for (int c = 1; c <= sheet.maxCol(); ++c)
        sheet.setColumnWidth(c, SheetModel::kDefaultColumnWidth);
    // Clearing runs over the old extent, so it must come before the new row and column counts are
    // set below.
    sheet.clearRange(1, 1, sheet.maxRow(), sheet.maxCol(), SheetModel::ClearMode::Values);
    sheet.selectRange(1, 1, sheet.maxRow(), sheet.maxCol());
    sheet.setBorder(SheetModel::kLeave, 0, 0, 0, 0, SheetModel::kLeave, 0, 0, 0, 0, 0);
    const int cols = st.columnCount();
    // The leading key columns are text, date and style or style alone; the columns after them are
    // read as decimals.
    const int textCols = grouping == Grouping::Date ? 2 : 1;
    sheet.setMaxCol(cols);
    sheet.setMaxRow(1);
    // Sheet columns count from 1 and statement columns from 0, hence the c - 1 here and below.
    for (int c = 1; c <= cols; ++c)
        sheet.setColumnHeading(c, st.columnName(c - 1));

    // The eof test above has already ruled out an empty result, so row is at least 1 when the loop
    // ends and the ranges below are valid.
    int row = 0;
    for (; !st.eof(); st.next()) {
        sheet.setMaxRow(++row);
        for (int c = 1; c <= cols; ++c) {
            if (c <= textCols)
                sheet.setText(row, c, st.text(c - 1));
            else
                sheet.setNumber(row, c, st.decimal(c - 1));
        }
    }
    sheet.setFixedCols(1);

    // Alignment, number format and font go on whole columns before the
    // lines of the date groups cut the columns into many short runs.
    sheet.selectRange(1, textCols + 1, row, cols);
    sheet.setAlignment(SheetHAlign::Right, false, SheetVAlign::Center, 0);
    sheet.setNumberFormat(QStringLiteral("#,##0"));
    sheet.selectRange(1, 1, row, cols);
    sheet.setFont(QStringLiteral("굴림체"), 10, true, false, false, false, 0, false, false);

    const quint32 white = 0xFFFFFF;
    // The low byte is red and the high one blue, so this is equal green and blue without red.
    const quint32 teal = 0x808000;
    if (grouping == Grouping::Date) {
        // A date shows once, on the first row of its group.
        for (int r = row; r >= 2; --r) {
            // Going upwards keeps the row above unchanged while it is compared. With one date in
            // rows 1 to 3, row 3 is blanked against row 2 and then row 2 against row 1. Downwards,
            // row 2 would be blank already and row 3 would keep its date.
            if (sheet.text(r, 1) != sheet.text(r - 1, 1))
                continue;
            sheet.setText(r, 1, QString());
            sheet.selectRange(r, 1, r, 1);
            sheet.setBorder(SheetModel::kLeave, 0, 0, 1, 0, SheetModel::kLeave, 0, 0, 0, white, 0);
        }
        // A teal line above the first row of every date.
        for (int r = 2; r <= row; ++r) {
            // Relies on the pass above: an empty first cell means the row continues a date,
            // subtotals included. The grand total has its own text there and gets a line too.
            if (sheet.text(r, 1).isEmpty())
                continue;
            sheet.selectRange(r, 1, r, cols);
            sheet.setBorder(SheetModel::kLeave, 0, 0, 1, SheetModel::kLeave, SheetModel::kLeave, 0, 0, 0,
                            teal, 0);
        }
    }
    // Comes after font and number format, since both decide how much room the figures need.
    FitWidthsToCellsAndHeadings(sheet, 1, 1, row, cols);
    // The formatting above works through the selection and leaves it on the last range, so it is
    // put back on the first cell.
    sheet.selectRange(1, 1, 1, 1);
    sheet.setTopRow(1);
    sheet.requestFocus();
    return ReportOutcome::filled();
}

} // namespace pos::reports
