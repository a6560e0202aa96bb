/*
 * Ranks peer brands by their recorded sales and shows them on a sheet and as a bar chart. The
 * build checks the period, runs the ranking statement, numbers the rows within each date block and
 * adds up every brand across the blocks. Those totals and the period stay in the object, and the
 * chart is drawn from them, so it reflects the last build and is empty before the first.
 */
#include "reports/PeerSalesStatus.h"

#include "reports/SheetModel.h"

#include "db/Statement.h"

#include <QHash>
#include <QStringList>

#include <algorithm>

using namespace pos::db;

namespace pos::reports {

namespace {

constexpr int A = 1, B = 2, C = 3, D = 4, I = 9;

struct Column
{
    const char* heading;
    double width; // characters
};

// In sheet order from column A: the template reads entry c - 1 for column c.
const Column kColumns[] = {
    {"일자", 10.7},     {"순위", 7},    {"브랜드", 17.1}, {"정상", 13.9}, {"할인", 13.9},
    {"가격인하", 13.9}, {"균일", 13.9}, {"기타", 13.9},   {"합계", 13.9},
};

// Whether the item of that caption (blanks removed) was chosen in a selector.
bool chosen(const ReportParams& params, const QString& item)
{
    // Blanks are removed from the chosen captions alone, so the item passed in has to be written
    // without them.
    for (const QString& c : params.choices)
        if (QString(c).remove(QLatin1Char(' ')) == item)
            return true;
    return false;
}

} // namespace

QString PeerSalesStatusReport::rankingSql(Layout layout, Order order)
{
    // The whole-period layout selects a constant in place of the date. Both layouts thus return
    // the same columns, and the build sees the whole period as a single block.
    const bool byDate = layout == Layout::ByDate;
    const QString first = byDate ? QStringLiteral("s.판매일자") : QStringLiteral("'전체'");
    // The brand code comes last so that brands with equal amounts keep a fixed order from one
    // inquiry to the next.
    const QString orderBy = order == Order::Normal ? QStringLiteral("정상 DESC, 합계 DESC, 코드")
                                                   : QStringLiteral("합계 DESC, 정상 DESC, 코드");
    // 합계 sums all sales classes, so an amount outside '0' to '4' shows up there and in no other
    // column. The inner join leaves out brands that have no 'OB' entry.
    return QStringLiteral(
               "SELECT %1 AS 판매일자, s.동업계브랜드 AS 코드, c.코드명 AS 동업계명,\n"
               "       COALESCE(SUM(CASE WHEN s.판매구분 = '0' THEN s.매출금액 ELSE 0 END), 0) AS 정상,\n"
               "       COALESCE(SUM(CASE WHEN s.판매구분 = '1' THEN s.매출금액 ELSE 0 END), 0) AS 할인,\n"
               "       COALESCE(SUM(CASE WHEN s.판매구분 = '2' THEN s.매출금액 ELSE 0 END), 0) AS 가격인하,\n"
               "       COALESCE(SUM(CASE WHEN s.판매구분 = '3' THEN s.매출금액 ELSE 0 END), 0) AS 균일,\n"
               "       COALESCE(SUM(CASE WHEN s.판매구분 = '4' THEN s.매출금액 ELSE 0 END), 0) AS 기타,\n"
               "       COALESCE(SUM(s.매출금액), 0) AS 합계\n"
               "  FROM 공통기초코드 c\n"
               "  JOIN 영업타사일매출 s ON c.코드 = s.동업계브랜드\n"
               " WHERE c.구분 = 'OB'\n"
               "   AND s.판매일자 BETWEEN :p_From AND :p_To\n"
               "   AND s.매장코드 = :p_매장코드\n"
               " GROUP BY %2s.동업계브랜드, c.코드명\n"
               " ORDER BY 1, %3")
        .arg(first, byDate ? QStringLiteral("s.판매일자, ") : QString(), orderBy);
}

bool PeerSalesStatusReport::period(const ReportParams& params, QString* from, QString* to)
{
    // A single date splits into one part, which is both first and last, so it becomes a one-day
    // period. With more than two parts the outputs stay untouched.
    const QStringList parts = params.date.split(QLatin1Char('~'));
    if (parts.size() > 2)
        return false;
    *from = parts.first().trimmed();
    *to = parts.last().trimmed();
    return from->size() == 8 && to->size() == 8;
}

PeerSalesStatusReport::Layout PeerSalesStatusReport::layoutOf(const ReportParams& params)
{
    // Without a matching choice the report covers the whole period as one block.
    return chosen(params, QStringLiteral("일자별")) ? Layout::ByDate : Layout::Whole;
}

PeerSalesStatusReport::Order PeerSalesStatusReport::orderOf(const ReportParams& params)
{
    return chosen(params, QStringLiteral("합계순")) ? Order::Total : Order::Normal;
}

void PeerSalesStatusReport::setupTemplate(SheetModel& sheet) const
{
    sheet.setMaxCol(I);
    sheet.setMaxRow(1);
    for (int c = A; c <= I; ++c) {
        sheet.setColumnHeading(c, QString::fromUtf8(kColumns[c - 1].heading));
        // Widths are passed in 1/256 of a character, cut to an integer: 10.7 becomes 2739.
        sheet.setColumnWidth(c, static_cast<int>(kColumns[c - 1].width * 256));
    }
    // Whole columns: the ranking is as long as the period's brands make it.
    sheet.selectRange(1, A, SheetModel::kMaxRows, C);
    sheet.setAlignment(SheetHAlign::Center, false, SheetVAlign::Center, 0);
    sheet.selectRange(1, D, SheetModel::kMaxRows, I);
    sheet.setNumberFormat(QStringLiteral("#,##0"));
    sheet.selectRange(1, A, 1, A);
}

ReportOutcome PeerSalesStatusReport::build(Session& session, const ReportParams& params, SheetModel& sheet)
{
    // Cleared before anything can fail, so that a bad period, a failed statement or an empty
    // result leaves no bars from the inquiry before.
    m_totals.clear();
    sheet.reset();
    QString from, to;
    const bool validPeriod = period(params, &from, &to);
    m_from = from;
    m_to = to;
    if (!validPeriod)
        return ReportOutcome::failed(QStringLiteral("매출기간이 올바르지 않습니다: %1").arg(params.date));
    Statement st(session, rankingSql(layoutOf(params), orderOf(params)));
    st.bindText(QStringLiteral("p_매장코드"), params.storeCode);
    st.bindText(QStringLiteral("p_From"), from);
    st.bindText(QStringLiteral("p_To"), to);
    if (!st.open())
        return ReportOutcome::failed(st.lastError());
    if (st.rowCount() == 0) {
        sheet.finish();
        return ReportOutcome::noData();
    }

    // Maps a brand code to its position in m_totals. The positions hold as long as the list is
    // just appended to, which is why sorting waits until after the loop.
    QHash<QString, int> brandIndex;
    QString previous;
    int rank = 0;
    int n = 0;
    for (bool more = st.first(); more; more = st.next()) {
        ++n;
        sheet.setMaxRow(n);
        sheet.setText(n, A, QString());
        const QString date = st.text(0);
        // Relies on the statement's ordering by date. Three brands on one day and two on the next
        // are ranked 1, 2, 3, 1, 2, and the date appears on the first row of each block.
        if (n == 1 || date != previous) {
            // A thin line above each block; the rank starts again.
            sheet.selectRange(n, A, n, sheet.maxCol());
            sheet.setBorder(SheetModel::kLeave, SheetModel::kLeave, SheetModel::kLeave, 1, SheetModel::kLeave,
                            SheetModel::kLeave, 0, 0, 0, 0, 0);
            sheet.setText(n, A, date);
            rank = 0;
            previous = date;
        }
        // Equal amounts do not share a rank; the next row always counts one further.
        ++rank;
        sheet.setNumber(n, B, rank);
        sheet.setText(n, C, st.text(2));
        // Result columns 3 to 8 go to sheet columns D to I.
        for (int k = 0; k < 6; ++k)
            sheet.setNumber(n, D + k, st.decimal(3 + k));

        const QString code = st.text(1);
        auto it = brandIndex.constFind(code);
        if (it == brandIndex.cend()) {
            // The size is read before the append, so it is the index the new entry will get.
            it = brandIndex.insert(code, static_cast<int>(m_totals.size()));
            m_totals.append({st.text(2), 0});
        }
        // Result column 8 is 합계. By date, a brand with 300 on one day and 200 on the next ends up
        // as one bar of 500.
        m_totals[*it].total += st.decimal(8).toDouble();
    }
    // Brands with equal totals stay in the order in which the rows first named them.
    std::stable_sort(m_totals.begin(), m_totals.end(),
                     [](const BrandTotal& a, const BrandTotal& b) { return a.total > b.total; });
    sheet.finish();
    return ReportOutcome::filled();
}

ReportChart PeerSalesStatusReport::chart() const
{
    ReportChart chart;
    // No totals means a chart without title or bars.
    if (m_totals.isEmpty())
        return chart;
    // Turns "20261215" into "2026/12/15"; text of another length is shown as it is.
    auto shown = [](const QString& d) {
        return d.size() == 8 ? d.left(4) + QLatin1Char('/') + d.mid(4, 2) + QLatin1Char('/') + d.mid(6, 2)
                             : d;
    };
    chart.title = QStringLiteral("동업계 매출 순위 (%1 ~ %2)").arg(shown(m_from), shown(m_to));
    chart.valueTitle = QStringLiteral("합계");
    chart.orientation = ReportChart::Orientation::Horizontal;
    for (const BrandTotal& t : m_totals)
        chart.add(t.name, t.total);
    return chart;
}

} // namespace pos::reports
