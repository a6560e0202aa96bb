// Report benchmarks on `pos-admin generate` data (50 stores, 1,000 styles,
// 365 days; POS_BENCH_DB or the shared SQLite file, see BenchSupport):
// - the daily settlement against its own two statements run bare, in
//   alternation, reported as a ratio (goal: within 1.1);
// - filling a 100,000-row sheet, with and without a view on screen, and
//   scrolling that view; writing it as CSV and XLSX.
#include "reports/DailySettlement.h"
#include "reports/SheetExport.h"
#include "reports/SheetModel.h"
#include "reports/SheetView.h"

#include "BenchSupport.h"

#include "db/DbConfig.h"
#include "db/Session.h"
#include "db/Statement.h"

#include <QApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QScrollBar>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

using namespace pos::db;
using namespace pos::reports;

namespace {

// The session and the one store and date that the settlement benchmark uses. The sheet benchmarks
// below do not touch it, so they run even when error is set.
struct BenchData
{
    std::unique_ptr<Session> session;
    QString store;
    QString date;
    QString error;
};

BenchData* g_data = nullptr;

// An empty string stands for no row as well as for a statement that did not open.
QString firstValue(Session& s, const QString& sql)
{
    Statement st(s, sql);
    return st.open() && !st.eof() ? st.text(0) : QString();
}

// Never returns null: a failed connection or missing sales end up in error, which the settlement
// benchmark shows when it is skipped. main() deletes the result.
BenchData* openData()
{
    auto* d = new BenchData;
    const DbConfig config = BenchDatabase();
    d->session = std::make_unique<Session>();
    if (!d->session->connect(config)) {
        d->error = d->session->lastError();
        return d;
    }
    d->store = firstValue(*d->session, QStringLiteral("SELECT MIN(매장코드) FROM 영업판매"));
    // A date in the middle of the year: the opening stock takes half a year of day rows back out.
    const QString first = firstValue(*d->session, QStringLiteral("SELECT MIN(판매일자) FROM 영업판매"));
    const QString last = firstValue(*d->session, QStringLiteral("SELECT MAX(판매일자) FROM 영업판매"));
    const QDate a = QDate::fromString(first, QStringLiteral("yyyyMMdd"));
    const QDate b = QDate::fromString(last, QStringLiteral("yyyyMMdd"));
    // For sales from 20230101 to 20231231 this adds half of 364 days and gives 20230702.
    d->date = a.addDays(a.daysTo(b) / 2).toString(QStringLiteral("yyyyMMdd"));
    // Without sales both lookups give empty text, so the store is empty and the date does not
    // parse.
    if (d->store.isEmpty() || !a.isValid())
        d->error = QStringLiteral("no generated sales in ") + config.displayUrl();
    std::fprintf(stderr, "data: %s, store %s, date %s\n", qPrintable(config.displayUrl()),
                 qPrintable(d->store), qPrintable(d->date));
    return d;
}

// The two statements as the report runs them, every row and column read.
void runBare(Session& s, const QString& store, const QString& date)
{
    // Both statements take the same two values, so one loop serves them. A fresh Statement each
    // time puts its setup into the bare time.
    for (const QString& sql :
         {DailySettlementReport::salesAndPaymentsSql(), DailySettlementReport::stockMovementSql()}) {
        Statement st(s, sql);
        st.bindText(QStringLiteral("p_매장코드"), store);
        st.bindText(QStringLiteral("p_일자"), date);
        if (!st.open())
            return;
        // Reads the cells as decimals, so converting the numbers is part of the bare cost too.
        for (; !st.eof(); st.next())
            for (int c = 0; c < st.columnCount(); ++c)
                benchmark::DoNotOptimize(st.decimal(c));
    }
}

// Times both halves in turn within each iteration, so that caching and load affect them alike.
// Builder, sheet and template are set up once, outside the timing.
void BM_SettlementAgainstBareStatements(benchmark::State& state)
{
    if (!g_data->error.isEmpty()) {
        state.SkipWithError(qPrintable(g_data->error));
        return;
    }
    Session& s = *g_data->session;
    DailySettlementReport report;
    SheetModel sheet;
    report.setupTemplate(sheet);
    const ReportParams params{g_data->store, g_data->date, {}, {}, nullptr};
    qint64 bareNs = 0;
    qint64 reportNs = 0;
    QElapsedTimer t;
    for (auto _ : state) {
        t.start();
        runBare(s, g_data->store, g_data->date);
        bareNs += t.nsecsElapsed();
        t.start();
        const ReportOutcome o = report.build(s, params, sheet);
        const qint64 ns = t.nsecsElapsed();
        reportNs += ns;
        if (!o.ok()) {
            state.SkipWithError(qPrintable(o.error));
            return;
        }
        // Only the report's share counts as the iteration time; the bare share appears in the
        // counters alone.
        state.SetIterationTime(ns / 1e9);
    }
    const double n = static_cast<double>(state.iterations());
    // Sums in nanoseconds, divided by the iterations and by a million, give milliseconds per
    // round.
    state.counters["bare_ms"] = bareNs / n / 1e6;
    state.counters["report_ms"] = reportNs / n / 1e6;
    state.counters["ratio"] = static_cast<double>(reportNs) / static_cast<double>(bareNs);
}
// Manual time is required here, as the loop also contains the bare statements.
BENCHMARK(BM_SettlementAgainstBareStatements)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(3.0);

// A report of `rows` rows the way the list reports fill theirs.
void fillRows(SheetModel& s, int rows)
{
    // Clears what an earlier fill left, since the view benchmark fills the same sheet again in
    // each iteration.
    s.reset();
    s.setMaxCol(6);
    for (int r = 1; r <= rows; ++r) {
        // The sheet grows by one row at a time, as in a report that does not know its row count
        // beforehand.
        s.setMaxRow(r);
        // The text repeats every 1,000 rows: row 1234 gives "M61SW234-BK-095".
        s.setText(r, 1, QStringLiteral("M61SW%1-BK-095").arg(r % 1000, 3, 10, QLatin1Char('0')));
        // Each number is distinct and shows its place: row 12, column 3 gives 12003. At 100,000
        // rows the largest is 100,000,006, well within an int.
        for (int c = 2; c <= 6; ++c)
            s.setNumber(r, c, Fixed4::fromInt(r * 1000 + c));
    }
    // Makes room for the total row below the data; 100,000 rows give a sheet of 100,001.
    s.setMaxRow(rows + 1);
    s.totalRow(rows + 1, 0x0000FF);
    s.setText(rows + 1, 1, QStringLiteral("총계"));
    // The alignment and number format calls that follow name no range of their own and rely on
    // this selection, columns 2 to 6 with the total included.
    s.selectRange(1, 2, rows + 1, 6);
    s.setAlignment(SheetHAlign::Right, false, SheetVAlign::Center, 0);
    s.setNumberFormat(QStringLiteral("#,##0"));
    s.fitWidths(1, 1, rows + 1, 6, true);
    s.finish();
}

// Builds a new sheet each time, so creating and destroying it is part of the figure.
void BM_SheetFill100k(benchmark::State& state)
{
    for (auto _ : state) {
        SheetModel s;
        fillRows(s, 100000);
        benchmark::DoNotOptimize(s.text(100000, 6));
    }
    // Lets the library report rows per second beside the time.
    state.SetItemsProcessed(state.iterations() * 100000);
}
BENCHMARK(BM_SheetFill100k)->Unit(benchmark::kMillisecond);

// The same fill with the sheet on screen: the table catches up once at the
// end, then twenty jumps through the rows are painted.
void BM_SheetViewFillAndScroll100k(benchmark::State& state)
{
    // Declared before the view that refers to it, so the view is destroyed first.
    SheetModel s;
    SheetView view(s);
    view.resize(900, 600);
    view.show();
    // Deals with the events of showing the window now, so that they do not fall into the first
    // fill.
    QApplication::processEvents();
    qint64 fillNs = 0;
    qint64 scrollNs = 0;
    QElapsedTimer t;
    for (auto _ : state) {
        t.start();
        fillRows(s, 100000);
        // Runs the updates the fill has queued for the view, so their cost counts as filling and
        // not as scrolling.
        QApplication::processEvents();
        fillNs += t.nsecsElapsed();
        t.start();
        for (int i = 1; i <= 20; ++i) {
            // Jumps to 4999, 9999 and so on up to 99999, spread evenly over the sheet; the scroll
            // bar limits a value beyond its end.
            view.verticalScrollBar()->setValue(i * 5000 - 1);
            // grab() paints at once. Setting the scroll bar alone would only request a repaint,
            // and nothing would be measured.
            benchmark::DoNotOptimize(view.grab());
        }
        scrollNs += t.nsecsElapsed();
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["fill_ms"] = fillNs / n / 1e6;
    // Divided by the 20 jumps as well, so this is the cost of one.
    state.counters["paint_ms_per_jump"] = scrollNs / n / 20 / 1e6;
}
BENCHMARK(BM_SheetViewFillAndScroll100k)->Unit(benchmark::kMillisecond);

void BM_SheetExport100k(benchmark::State& state)
{
    // Filled once before the loop, so only the writing is timed. Each iteration writes to the same
    // path, and the temporary directory goes away at the end.
    SheetModel s;
    fillRows(s, 100000);
    QTemporaryDir dir;
    const QString path =
        dir.filePath(state.range(0) == 0 ? QStringLiteral("s.csv") : QStringLiteral("s.xlsx"));
    for (auto _ : state) {
        QString error;
        if (!ExportSheet(s, path, {QStringLiteral("bench"), {}, QStringLiteral("bench")}, &error)) {
            state.SkipWithError(qPrintable(error));
            return;
        }
    }
    state.SetLabel(state.range(0) == 0 ? "csv" : "xlsx");
}
// Argument 0 writes CSV and 1 writes XLSX. The count is fixed at two iterations instead of being
// searched for.
BENCHMARK(BM_SheetExport100k)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

// Platform first, then the application, then the data: Qt reads the variable when QApplication is
// built, and the SQL drivers need that object. The data is deleted while it still exists.
int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    g_data = openData();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    delete g_data;
    return 0;
}
