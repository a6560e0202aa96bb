// Sales and stock report benchmarks on `pos-admin generate` data (50 stores,
// 1,000 styles, 365 days; POS_BENCH_DB or the shared SQLite file): each
// report's fill against its own statements run bare with the same values,
// in alternation, reported as a ratio (goal: within 1.1); the stock status of
// one style across all stores with its statement's plan.
#include "reports/SalesStatus.h"
#include "reports/SheetModel.h"
#include "reports/StockDrillDown.h"
#include "reports/StockStatus.h"

#include "BenchSupport.h"

#include "db/DbConfig.h"
#include "db/Session.h"
#include "db/Statement.h"

#include <QApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>

using namespace pos::db;
using namespace pos::reports;

namespace {

// The session and the keys of one variant with history, shared by all benchmarks here. The keys
// may be used only while error is empty.
struct BenchData
{
    std::unique_ptr<Session> session;
    QString store, month, day, style, colour, size, sizePos;
    QString error;
};

BenchData* g_data = nullptr;

// Binds the given values as text and returns the first cell, or an empty string when there is no
// row or the statement does not open.
QString firstValue(Session& s, const QString& sql, const QHash<QString, QString>& binds = {})
{
    Statement st(s, sql);
    for (auto it = binds.cbegin(); it != binds.cend(); ++it)
        st.bindText(it.key(), it.value());
    return st.open() && !st.eof() ? st.text(0) : QString();
}

// Chooses the keys step by step, each lookup bound to the ones before it: store, day, style,
// colour, size position. Failures go into error and the object is returned regardless; main()
// deletes it.
BenchData* openData()
{
    auto* d = new BenchData;
    const DbConfig config = BenchDatabase();
    d->session = std::make_unique<Session>();
    if (!d->session->connect(config)) {
        d->error = d->session->lastError();
        return d;
    }
    Session& s = *d->session;
    d->store = firstValue(s, QStringLiteral("SELECT MIN(매장코드) FROM 영업판매"));
    const QString first = firstValue(s, QStringLiteral("SELECT MIN(판매일자) FROM 영업판매"));
    const QString last = firstValue(s, QStringLiteral("SELECT MAX(판매일자) FROM 영업판매"));
    const QDate a = QDate::fromString(first, QStringLiteral("yyyyMMdd"));
    const QDate b = QDate::fromString(last, QStringLiteral("yyyyMMdd"));
    // The middle of the year: half a year of day rows lie after the reference date.
    d->day = a.addDays(a.daysTo(b) / 2).toString(QStringLiteral("yyyyMMdd"));
    // The yyyyMM part, so "20230702" gives "202307".
    d->month = d->day.left(6);
    // A variant the store sold and received before the reference date, so that the drill-downs have history.
    const QHash<QString, QString> store{{QStringLiteral("p_매장코드"), d->store},
                                        {QStringLiteral("p_일자"), d->day}};
    // The join keeps only styles with both a sale and a shipment in this store up to the day; MIN
    // then makes the choice the same on every run.
    d->style = firstValue(
        s,
        QStringLiteral("SELECT MIN(s.품번) FROM 영업판매 s JOIN 영업출고반품 o ON o.매장코드 = s.매장코드 "
                       "AND o.품번 = s.품번 AND o.출고일자 <= :p_일자 "
                       "WHERE s.매장코드 = :p_매장코드 AND s.판매일자 <= :p_일자"),
        store);
    // A copy that collects the chosen keys, so that each further lookup is narrowed to the variant
    // found so far.
    QHash<QString, QString> keys = store;
    keys.insert(QStringLiteral("p_품번"), d->style);
    d->colour = firstValue(
        s,
        QStringLiteral("SELECT MIN(색상) FROM 영업판매 WHERE 매장코드 = :p_매장코드 AND 품번 = :p_품번 "
                       "AND 판매일자 <= :p_일자"),
        keys);
    keys.insert(QStringLiteral("p_색상"), d->colour);
    // Depends on the style and colour chosen above, so the position belongs to a sale of that very
    // variant.
    d->sizePos =
        firstValue(s,
                   QStringLiteral("SELECT MIN(사이즈위치) FROM 영업판매 WHERE 매장코드 = :p_매장코드 "
                                  "AND 품번 = :p_품번 AND 색상 = :p_색상"),
                   keys);
    // An empty style counts as missing data too, since the drill-downs and the plan could not work
    // with it.
    if (d->store.isEmpty() || !a.isValid() || d->style.isEmpty())
        d->error = QStringLiteral("no generated sales in ") + config.displayUrl();
    // Goes to stderr and leaves stdout to the results.
    std::fprintf(stderr, "data: %s, store %s, month %s, day %s, variant %s-%s-%s\n",
                 qPrintable(config.displayUrl()), qPrintable(d->store), qPrintable(d->month),
                 qPrintable(d->day), qPrintable(d->style), qPrintable(d->colour), qPrintable(d->sizePos));
    return d;
}

// One report: its builder, its parameters, and its statements with the
// values the builder binds, to run bare.
struct Case
{
    // Called once per measure() run; the builder then serves all its iterations.
    std::function<std::unique_ptr<ReportBuilder>()> make;
    std::function<ReportParams()> params;
    // Each entry pairs a statement with its named values. They must equal what the builder binds,
    // or the ratio would compare different rows.
    std::function<QList<std::pair<QString, QHash<QString, QString>>>()> statements;
};

void runBare(Session& s, const Case& c)
{
    // The list is put together on each call, so composing the SQL and its values is part of the
    // bare time.
    for (const auto& [sql, binds] : c.statements()) {
        Statement st(s, sql);
        for (auto it = binds.cbegin(); it != binds.cend(); ++it)
            st.bindText(it.key(), it.value());
        if (!st.open())
            return;
        // Reading every cell makes the driver deliver the whole result, as a report that fills a
        // sheet has to. DoNotOptimize keeps the unused values alive.
        for (; !st.eof(); st.next())
            for (int col = 0; col < st.columnCount(); ++col)
                benchmark::DoNotOptimize(st.text(col));
    }
}

// Alternates the bare statements with a full build of the report and keeps a sum for each. Only
// the report's time goes to the library; the bare figure and the ratio appear as counters.
void measure(benchmark::State& state, const Case& c)
{
    if (!g_data->error.isEmpty()) {
        state.SkipWithError(qPrintable(g_data->error));
        return;
    }
    Session& s = *g_data->session;
    std::unique_ptr<ReportBuilder> report = c.make();
    // The sheet is reused, so each build() has to replace the content of the one before. The
    // template is applied once, outside the timing.
    SheetModel sheet;
    report->setupTemplate(sheet);
    const ReportParams params = c.params();
    qint64 bareNs = 0;
    qint64 reportNs = 0;
    int rows = 0;
    QElapsedTimer t;
    for (auto _ : state) {
        t.start();
        runBare(s, c);
        bareNs += t.nsecsElapsed();
        t.start();
        const ReportOutcome o = report->build(s, params, sheet);
        const qint64 ns = t.nsecsElapsed();
        reportNs += ns;
        // Leaves the loop only on Failed; other outcomes are timed as they are.
        if (o.status == ReportOutcome::Status::Failed) {
            state.SkipWithError(qPrintable(o.error));
            return;
        }
        rows = sheet.maxRow();
        state.SetIterationTime(ns / 1e9);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["rows"] = rows;
    state.counters["bare_ms"] = bareNs / n / 1e6;
    state.counters["report_ms"] = reportNs / n / 1e6;
    // Ratio of the two sums: 330 ms for the report against 300 ms bare gives 1.1.
    state.counters["ratio"] = static_cast<double>(reportNs) / static_cast<double>(bareNs);
}

// Starts from the store code, which every statement here takes, and adds the given pairs. A pair
// with the same name would replace it.
QHash<QString, QString> storeAnd(std::initializer_list<std::pair<const char*, QString>> more)
{
    QHash<QString, QString> binds{{QStringLiteral("p_매장코드"), g_data->store}};
    // The names contain Korean letters in plain char literals, so they have to be read as UTF-8.
    for (const auto& [k, v] : more)
        binds.insert(QString::fromUtf8(k), v);
    return binds;
}

// Sets the fields by name and leaves the others at their defaults, so callers state only the date
// and the options they need. The date may be a month, as in BM_MonthlySales.
ReportParams paramsOf(const QString& date, QHash<QString, QString> options = {})
{
    ReportParams p;
    p.storeCode = g_data->store;
    p.date = date;
    p.options = std::move(options);
    return p;
}

// The report is given yyyyMM alone, while its statement takes two dates. "31" is a sufficient end
// for shorter months, because yyyyMMdd values sort as text.
void BM_MonthlySales(benchmark::State& state)
{
    measure(state,
            {[] { return std::make_unique<MonthlySalesReport>(); }, [] { return paramsOf(g_data->month); },
             [] {
                 return QList<std::pair<QString, QHash<QString, QString>>>{
                     {MonthlySalesReport::monthSql(),
                      storeAnd({{"p_시작일자", g_data->month + QStringLiteral("01")},
                                {"p_종료일자", g_data->month + QStringLiteral("31")}})}};
             }});
}
BENCHMARK(BM_MonthlySales)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_DailySales(benchmark::State& state)
{
    measure(state, {[] { return std::make_unique<DailySalesReport>(); }, [] { return paramsOf(g_data->day); },
                    [] {
                        // Summary and detail take the same values, so one set is bound to both;
                        // the bare time is the sum of the two statements.
                        const auto binds = storeAnd({{"p_일자", g_data->day}});
                        return QList<std::pair<QString, QHash<QString, QString>>>{
                            {DailySalesReport::summarySql(), binds}, {DailySalesReport::detailSql(), binds}};
                    }});
}
BENCHMARK(BM_DailySales)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The stock status of every style of the store (range 0), or of one style (range 1).
void BM_StockStatus(benchmark::State& state)
{
    // Captured by value in the lambdas below, so that the report's option and the bare statement's
    // pattern always speak of the same selection.
    const bool one = state.range(0) == 1;
    measure(state, {[] { return std::make_unique<StockStatusReport>(); },
                    [one] {
                        return paramsOf(g_data->day,
                                        {{StockStatusReport::kStyleOption, one ? g_data->style : QString()}});
                    },
                    [one] {
                        // The report takes the plain style as an option, but the statement takes a
                        // pattern, so the bare run has to pass the style through
                        // StylePrefixPattern() itself.
                        return QList<std::pair<QString, QHash<QString, QString>>>{
                            {StockStatusReport::stockSql(false, false),
                             storeAnd({{"p_기준일자", g_data->day},
                                       {"p_품번", StylePrefixPattern(one ? g_data->style : QString())}})}};
                    }});
    // Puts the selection in words beside the result, where the name shows only the argument.
    state.SetLabel(one ? "one style" : "all styles");
}
BENCHMARK(BM_StockStatus)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The options that point a drill-down at the variant chosen in openData(). drillBinds() gives the
// same style, colour and position to the bare statement.
QHash<QString, QString> drillOptions()
{
    return {{DrillDownKeys::kStyle, g_data->style},
            {DrillDownKeys::kColour, g_data->colour},
            {DrillDownKeys::kSize, QString()},
            {DrillDownKeys::kSizePosition, g_data->sizePos}};
}

// The size position is bound for the ledger statement only; the other three drill-downs are run
// without it.
QHash<QString, QString> drillBinds(bool sizePosition)
{
    auto b = storeAnd({{"p_기준일자", g_data->day},
                       {"p_품번", StylePrefixPattern(g_data->style)},
                       {"p_색상", g_data->colour}});
    if (sizePosition)
        b.insert(QStringLiteral("p_사이즈위치"), g_data->sizePos);
    return b;
}

// The four drill-downs of one variant: ledger, arrivals, returns, sales.
void BM_DrillDown(benchmark::State& state)
{
    // Chooses builder, statement and label alike. The order 0 to 3 must stay the same in the
    // labels, the switch and the chain of conditions, or a report would be measured against
    // another one's statement.
    const int which = static_cast<int>(state.range(0));
    static const char* const labels[] = {"ledger", "arrivals", "returns", "sales"};
    // The first lambda names its return type because its branches create different classes, which
    // only share the ReportBuilder base.
    measure(state,
            {[which]() -> std::unique_ptr<ReportBuilder> {
                 switch (which) {
                 case 0:
                     return std::make_unique<ProductLedgerReport>();
                 case 1:
                     return std::make_unique<StockArrivalsReport>();
                 case 2:
                     return std::make_unique<StockReturnsReport>();
                 default:
                     return std::make_unique<StockSalesReport>();
                 }
             },
             [] { return paramsOf(g_data->day, drillOptions()); },
             [which] {
                 const QString sql = which == 0   ? ProductLedgerReport::ledgerSql()
                                     : which == 1 ? StockArrivalsReport::arrivalsSql()
                                     : which == 2 ? StockReturnsReport::returnsSql()
                                                  : StockSalesReport::salesSql();
                 return QList<std::pair<QString, QHash<QString, QString>>>{{sql, drillBinds(which == 0)}};
             }});
    state.SetLabel(labels[which]);
}
// DenseRange includes both ends, so all four are run; 3 falls to the default branch.
BENCHMARK(BM_DrillDown)->DenseRange(0, 3)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The plan of a statement with its values in place (EXPLAIN does not take
// parameters through a prepared statement); values quoted by the driver.
void printPlan(const char* title, const QString& sql, const QHash<QString, QString>& binds)
{
    Session& s = *g_data->session;
    // A QSqlDatabase copy refers to the same connection, so the plan comes from the database that
    // was just measured.
    QSqlDatabase db = s.database();
    QString text = sql;
    QStringList names = binds.keys();
    // Longer names first, so that :p_품번 does not eat into a longer name.
    std::sort(names.begin(), names.end(),
              [](const QString& a, const QString& b) { return a.size() > b.size(); });
    // Replaces each ":name" wherever it occurs in the text.
    for (const QString& name : names) {
        // The field carries the text type, so the driver formats the value as a quoted literal by
        // its own rules, with quotes inside it escaped.
        QSqlField field(name, QMetaType(QMetaType::QString));
        field.setValue(binds.value(name));
        text.replace(QLatin1Char(':') + name, db.driver()->formatValue(field));
    }
    const bool postgres = s.dialect().kind() == Dialect::Kind::PostgreSQL;
    QSqlQuery q(db);
    // On PostgreSQL, ANALYZE really runs the statement and shows actual times and buffer use.
    // EXPLAIN QUERY PLAN on SQLite only describes the steps.
    if (!q.exec((postgres ? QStringLiteral("EXPLAIN (ANALYZE, BUFFERS) ")
                          : QStringLiteral("EXPLAIN QUERY PLAN ")) +
                text)) {
        // A failed plan is only reported; the measurements are already printed and the exit code
        // stays 0.
        std::fprintf(stderr, "plan of %s: %s\n", title, qPrintable(q.lastError().text()));
        return;
    }
    std::printf("\n--- plan: %s ---\n", title);
    while (q.next()) {
        QStringList cols;
        // The number of columns depends on the database: PostgreSQL returns one text column,
        // SQLite several, so all of them are joined into one line.
        for (int i = 0; i < q.record().count(); ++i)
            cols << q.value(i).toString();
        std::printf("%s\n", qPrintable(cols.join(QLatin1Char(' '))));
    }
}

} // namespace

int main(int argc, char** argv)
{
    // Set before QApplication is built, since Qt chooses its platform there. It lets the program
    // run without a display and leaves a value set by the user alone.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    g_data = openData();
    benchmark::RunSpecifiedBenchmarks();
    // Comes after the benchmarks, so running the statement for its plan cannot warm the caches for
    // them. It needs the chosen style, hence the error check, and setting POS_BENCH_NO_PLAN to any
    // non-empty value turns it off.
    if (g_data->error.isEmpty() && qEnvironmentVariableIsEmpty("POS_BENCH_NO_PLAN"))
        printPlan("stock status of one style across all stores", StockStatusReport::stockSql(false, false),
                  storeAnd({{"p_기준일자", g_data->day}, {"p_품번", StylePrefixPattern(g_data->style)}}));
    benchmark::Shutdown();
    // Closes the session before the application object goes out of scope.
    delete g_data;
    return 0;
}
