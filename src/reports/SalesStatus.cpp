/*
 * Builds the monthly and the daily sales sheets from the sales table 영업판매. The SQL of both comes
 * from the same helpers, so refunds are subtracted and lines with blank keys dropped in the same
 * way. For each report setupTemplate sets headings and column formats, and build runs the
 * statements, copies their rows into the sheet and adds up the total row itself. Results are read
 * by column position, so a change to a select list must be carried over to the matching build. The
 * monthly build also fills the chart that chart() hands out.
 */
#include "reports/SalesStatus.h"

#include "reports/SheetModel.h"

#include "db/Fixed4.h"
#include "db/Statement.h"

#include <QDate>

using namespace pos::db;

namespace pos::reports {

namespace {

// Sheet columns count from 1. The monthly sheet uses A to D, the daily one A to G.
constexpr int A = 1, B = 2, C = 3, D = 4, E = 5, F = 6, G = 7;
// Red sits in the low byte, the reverse of the usual RRGGBB order.
constexpr quint32 kRed = 0x0000FF;
const QString kNumber = QStringLiteral("#,##0");

// Sales count up, refunds down, any other work type not at all.
QString signedByWork(const QString& expr)
{
    // The parentheses keep the minus sign on the whole expression when a caller passes more than a
    // single column.
    return QStringLiteral("CASE 작업구분 WHEN '0' THEN %1 WHEN '1' THEN -(%1) ELSE 0 END").arg(expr);
}

// Yields three columns in a fixed order: quantity, gross, net. A sale of 3 pieces at 10000 and a
// refund of 1 at the same price give quantity 2 and gross 20000. The prefix is a table alias with
// its dot, such as "s.", or nothing.
QString signedSums(const QString& prefix = QString())
{
    return QStringLiteral("SUM(%1) AS 수량, SUM(%2) AS 판매금액, SUM(%3) AS 실판매금액")
        .arg(signedByWork(prefix + QStringLiteral("판매수량")),
             signedByWork(prefix + QStringLiteral("판매수량 * ") + prefix + QStringLiteral("현판매단가")),
             signedByWork(prefix + QStringLiteral("실판매금액")));
}

// Lines with every key part filled in.
QString keysFilled(const QString& prefix = QString())
{
    // A comparison with NULL is not true, so a line with a NULL key part drops out just as one
    // with a blank part does.
    return QStringLiteral("%1판매번호 > ' ' AND %1판매연번 > ' ' AND %1품번 > ' ' AND %1색상 > ' ' "
                          "AND %1사이즈위치 > ' '")
        .arg(prefix);
}

// The selection runs to the last possible row because the builds write only texts and numbers and
// leave alignment and number format to the template. An empty format leaves the number format
// alone. The columns stay selected afterwards, which is why both templates end by selecting a
// single cell.
void formatColumns(SheetModel& sheet, int col1, int col2, SheetHAlign align, const QString& format)
{
    sheet.selectRange(1, col1, SheetModel::kMaxRows, col2);
    sheet.setAlignment(align, false, SheetVAlign::Center, 0);
    if (!format.isEmpty())
        sheet.setNumberFormat(format);
}

void heading(SheetModel& sheet, int col, const char* text, double width)
{
    sheet.setColumnHeading(col, QString::fromUtf8(text));
    // Column widths are set in 1/256 units: a width of 20 becomes 5120.
    sheet.setColumnWidth(col, static_cast<int>(width * 256));
}

} // namespace

QString SaleKindText(const QString& code, bool detail)
{
    bool isNumber = false;
    // Reading the code as a number makes "1", "01" and " 1 " the same category. Blank or
    // non-numeric text fails the conversion and gives an empty label.
    const int kind = code.trimmed().toInt(&isNumber);
    if (!isNumber)
        return {};
    switch (kind) {
    case 0:
        return QStringLiteral("0:정상");
    case 1:
        return QStringLiteral("1:할인");
    case 2:
        return detail ? QStringLiteral("2:행사") : QStringLiteral("2:가격인하");
    case 3:
        return QStringLiteral("3:상설");
    case 4:
        return QStringLiteral("4:균일");
    case 5:
        return QStringLiteral("5:기타");
    default:
        return {};
    }
}

// 월 판매현황 ------------------------------------------------------------------

QString MonthlySalesReport::monthSql()
{
    // NOT IN is not true for NULL either, so lines without a 판매유형 are left out too. The daily
    // statements do not filter on 판매유형, so a day's figures there can differ from its row here.
    return QStringLiteral("SELECT 판매일자, %1\n"
                          "  FROM 영업판매\n"
                          " WHERE 판매일자 BETWEEN :p_시작일자 AND :p_종료일자\n"
                          "   AND 매장코드 = :p_매장코드\n"
                          "   AND 판매유형 NOT IN ('4', '5')\n"
                          "   AND %2\n"
                          " GROUP BY 판매일자\n"
                          " ORDER BY 판매일자")
        .arg(signedSums(), keysFilled());
}

QString MonthlySalesReport::dateText(const QString& d)
{
    // Text that is not eight characters long is shown unchanged rather than cut into wrong pieces.
    if (d.size() != 8)
        return d;
    return d.left(4) + QLatin1Char('/') + d.mid(4, 2) + QLatin1Char('/') + d.mid(6, 2);
}

void MonthlySalesReport::setupTemplate(SheetModel& sheet) const
{
    sheet.setMaxCol(D);
    heading(sheet, A, "일자", 20);
    heading(sheet, B, "수량", 26);
    heading(sheet, C, "판매금액", 27);
    heading(sheet, D, "실판매금액", 27);
    formatColumns(sheet, A, A, SheetHAlign::Center, QString());
    formatColumns(sheet, B, D, SheetHAlign::Right, kNumber);
    sheet.selectRange(1, A, 1, A);
}

ReportOutcome MonthlySalesReport::build(Session& session, const ReportParams& params, SheetModel& sheet)
{
    // Cleared before the query, so that a failed or empty inquiry does not leave the previous
    // month's chart behind.
    m_chart.clear();
    sheet.reset();
    sheet.requestFocus();
    // Only year and month count: "202612" and "20261215" both select December 2026.
    const QString month = params.date.left(6);
    Statement st(session, monthSql());
    st.bindText(QStringLiteral("p_시작일자"), month + QStringLiteral("01"));
    // The bounds are bound as text, so day 31 serves for any month: "20260231" is no real date but
    // sorts after "20260228" and before "20260301".
    st.bindText(QStringLiteral("p_종료일자"), month + QStringLiteral("31"));
    st.bindText(QStringLiteral("p_매장코드"), params.storeCode);
    if (!st.open())
        return ReportOutcome::failed(st.lastError());
    if (st.eof())
        return ReportOutcome::noData();

    // The chart shows every day of the month, the days without sales at 0.
    const QDate first = QDate::fromString(month + QStringLiteral("01"), QStringLiteral("yyyyMMdd"));
    m_chart.title = QStringLiteral("일별 실판매금액 %1/%2").arg(month.left(4), month.mid(4, 2));
    m_chart.valueTitle = QStringLiteral("실판매금액");
    // An invalid month adds no days, and the sheet is still filled from the rows.
    for (int day = 1; first.isValid() && day <= first.daysInMonth(); ++day)
        m_chart.add(QStringLiteral("%1").arg(day, 2, 10, QLatin1Char('0')), 0);

    Fixed4 quantity, gross, net;
    int n = 0;
    for (; !st.eof(); st.next()) {
        ++n;
        sheet.setMaxRow(n);
        const QString date = st.text(0);
        sheet.setText(n, A, dateText(date));
        sheet.setNumber(n, B, st.decimal(1));
        sheet.setNumber(n, C, st.decimal(2));
        sheet.setNumber(n, D, st.decimal(3));
        quantity += st.decimal(1);
        gross += st.decimal(2);
        net += st.decimal(3);
        // The day part is looked up among the chart's categories: "20261215" gives "15", at index
        // 14. A day the chart does not have yields -1 and appears in the sheet only.
        const int index = m_chart.categories.indexOf(date.mid(6, 2));
        if (index >= 0)
            m_chart.values[index] = st.decimal(3).toDouble();
    }
    // At least one row was read by now, so the total row always follows a data row.
    sheet.setMaxRow(n + 1);
    sheet.totalRow(n + 1, kRed);
    sheet.setText(n + 1, A, QStringLiteral("총계"));
    sheet.setNumber(n + 1, B, quantity);
    sheet.setNumber(n + 1, C, gross);
    sheet.setNumber(n + 1, D, net);
    sheet.setRow(1);
    sheet.finish();
    return ReportOutcome::filled();
}

// 일별 판매 현황 ----------------------------------------------------------------

QString DailySalesReport::summarySql()
{
    // Result columns by position: 0 work type, 1 category, 2 discount rate, 3 to 5 the signed
    // sums.
    return QStringLiteral("SELECT 작업구분 AS 판매형태, 판매구분, 할인율, %1\n"
                          "  FROM 영업판매\n"
                          " WHERE 판매일자 = :p_일자\n"
                          "   AND 매장코드 = :p_매장코드\n"
                          "   AND %2\n"
                          " GROUP BY 작업구분, 판매구분, 할인율\n"
                          " ORDER BY 작업구분, 판매구분, 할인율")
        .arg(signedSums(), keysFilled());
}

// The two halves split the lines by whether 고객코드 is NULL, so no line is counted twice, and UNION
// ALL keeps groups that look alike. The customer's name comes from a subselect rather than a join,
// so a sale stays listed when the customer has no contact row. keysFilled does not test 사이즈, and
// without COALESCE a NULL size would make the whole product text NULL. ORDER BY goes by position,
// 9 being the customer's name.
QString DailySalesReport::detailSql()
{
    // Pieces of the product text may be missing: they read as empty, as the
    // central database joins them.
    const QString product =
        QStringLiteral("%1품번 || '-' || COALESCE(%1색상, '') || '-' || COALESCE(%1사이즈, '')");
    const QString kind = QStringLiteral("CASE %1작업구분 WHEN '0' THEN '판매' WHEN '1' THEN '환불' END");
    const QString noPrefix;
    const QString s = QStringLiteral("s.");
    return QStringLiteral(
               "SELECT %1 AS 품번, %2 AS 판매형태, 판매구분, 할인율, %3,\n"
               "       ' ' AS 고객코드, ' ' AS 고객명\n"
               "  FROM 영업판매\n"
               " WHERE 판매일자 = :p_일자\n"
               "   AND 매장코드 = :p_매장코드\n"
               "   AND %4\n"
               "   AND 고객코드 IS NULL\n"
               " GROUP BY 품번, 색상, 사이즈, 작업구분, 판매구분, 할인율\n"
               "UNION ALL\n"
               "SELECT %5, %6, s.판매구분, s.할인율, %7,\n"
               "       s.고객코드, (SELECT c.성명 FROM 공통고객연락처 c WHERE c.고객코드 = s.고객코드) AS 고객명\n"
               "  FROM 영업판매 s\n"
               " WHERE s.판매일자 = :p_일자\n"
               "   AND s.매장코드 = :p_매장코드\n"
               "   AND %8\n"
               "   AND s.고객코드 IS NOT NULL\n"
               " GROUP BY s.품번, s.색상, s.사이즈, s.작업구분, s.판매구분, s.할인율, s.고객코드\n"
               " ORDER BY 1, 2, 3, 4, 9")
        .arg(product.arg(noPrefix), kind.arg(noPrefix), signedSums(), keysFilled(), product.arg(s),
             kind.arg(s), signedSums(s), keysFilled(s));
}

void DailySalesReport::setupTemplate(SheetModel& sheet) const
{
    sheet.setMaxCol(G);
    heading(sheet, A, "품번", 19);
    heading(sheet, B, "구분", 14);
    heading(sheet, C, "수량", 11);
    heading(sheet, D, "판매금액", 15);
    heading(sheet, E, "할인율", 11);
    heading(sheet, F, "실판매금액", 16);
    heading(sheet, G, "구매고객", 14);
    formatColumns(sheet, B, B, SheetHAlign::Center, QString());
    formatColumns(sheet, C, F, SheetHAlign::Right, kNumber);
    formatColumns(sheet, G, G, SheetHAlign::Center, QString());
    sheet.selectRange(1, A, 1, A);
}

ReportOutcome DailySalesReport::build(Session& session, const ReportParams& params, SheetModel& sheet)
{
    sheet.reset();
    int k = 0;
    {
        Statement summary(session, summarySql());
        summary.bindText(QStringLiteral("p_일자"), params.date);
        summary.bindText(QStringLiteral("p_매장코드"), params.storeCode);
        if (!summary.open())
            return ReportOutcome::failed(summary.lastError());
        if (summary.eof())
            return ReportOutcome::noData();
        for (; !summary.eof(); summary.next()) {
            ++k;
            sheet.setMaxRow(k);
            // The sheet's order differs from the statement's: the discount rate is result column 2
            // but goes to E, after the quantity and the gross amount.
            sheet.setText(k, A,
                          summary.text(0) == QLatin1String("1") ? QStringLiteral("환불")
                                                                : QStringLiteral("판매"));
            sheet.setText(k, B, SaleKindText(summary.text(1)));
            sheet.setNumber(k, C, summary.decimal(3));
            sheet.setNumber(k, D, summary.decimal(4));
            sheet.setNumber(k, E, summary.decimal(2));
            sheet.setNumber(k, F, summary.decimal(5));
        }
    } // the summary's statement is finished before the detail's runs
    sheet.redraw();
    // A thick line under the summary, then a blank row before the detail.
    sheet.selectRange(k, A, k, sheet.maxCol());
    // kLeave keeps an edge as it is, so only the bottom edge of the selected last summary row
    // changes.
    sheet.setBorder(SheetModel::kLeave, SheetModel::kLeave, SheetModel::kLeave, SheetModel::kLeave, 2,
                    SheetModel::kLeave, 0, 0, 0, 0, 0);
    sheet.setMaxRow(k + 1);

    Statement detail(session, detailSql());
    detail.bindText(QStringLiteral("p_일자"), params.date);
    detail.bindText(QStringLiteral("p_매장코드"), params.storeCode);
    if (!detail.open())
        return ReportOutcome::failed(detail.lastError());
    if (detail.eof())
        return ReportOutcome::noData();
    Fixed4 quantity, gross, net;
    // r starts on the blank row and moves on before each write. With 3 summary rows, row 4 stays
    // blank, the detail begins at row 5, and 2 detail rows put the total in row 7.
    int r = k + 1;
    for (; !detail.eof(); detail.next()) {
        ++r;
        sheet.setMaxRow(r);
        sheet.setText(r, A, detail.text(0));
        // Joins work type and category, as in "판매-2:행사". An unknown category leaves nothing after
        // the hyphen.
        sheet.setText(r, B, detail.text(1) + QLatin1Char('-') + SaleKindText(detail.text(2), true));
        sheet.setNumber(r, C, detail.decimal(4));
        sheet.setNumber(r, D, detail.decimal(5));
        sheet.setNumber(r, E, detail.decimal(3));
        sheet.setNumber(r, F, detail.decimal(6));
        sheet.setText(r, G, detail.text(8));
        // Only detail rows are added up. The summary covers the same sales, so adding its rows
        // would count them twice.
        quantity += detail.decimal(4);
        gross += detail.decimal(5);
        net += detail.decimal(6);
    }
    ++r;
    sheet.setMaxRow(r);
    sheet.totalRow(r);
    sheet.setText(r, A, QStringLiteral("총계"));
    sheet.setNumber(r, C, quantity);
    sheet.setNumber(r, D, gross);
    // Column E stays empty in the total row, since discount rates do not add up.
    sheet.setNumber(r, F, net);
    return ReportOutcome::filled();
}

} // namespace pos::reports
