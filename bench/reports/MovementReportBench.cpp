// Movement report benchmarks on `pos-admin generate` data (50 stores, 1,000
// styles, 365 days; POS_BENCH_DB or the shared SQLite file). The generator
// writes shipments, sales and their totals; the rows these reports read
// besides (transfers, stock counts, re-purchase totals, colour and size
// codes, the level table) are added once by this program.
//
// Each report fills its sheet and, in alternation, its own statements run
// bare with the same parameters and every cell read; the ratio of the two is
// the report's cost above its statements (goal: within 1.1).
#include "reports/ArrivalReturnReports.h"
#include "reports/ReceiptsIssues.h"
#include "reports/RepurchaseStatus.h"
#include "reports/SheetModel.h"
#include "reports/StockByStore.h"
#include "reports/StockTakingStatus.h"

#include "BenchSupport.h"

#include "db/Session.h"
#include "db/Statement.h"
#include "db/TableInserter.h"

#include <QApplication>
#include <QDate>
#include <QElapsedTimer>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <random>

using namespace pos::db;
using namespace pos::reports;

namespace {

// What every benchmark here reads: the open session plus one store, day, style and colour picked
// from the generated rows. The strings are usable while error is empty, which measure() checks
// before it calls anything that reads them.
struct Data
{
    std::unique_ptr<Session> session;
    QString store;
    // Held as yyyyMMdd text, the form in which the dates are stored and bound; month() takes its
    // first six characters.
    QString day;   // a day in the middle of the data
    QString style; // a style with stock in many stores
    QString colour;
    // Empty means ready. Otherwise it holds the reason, and each benchmark is skipped with this
    // text as its message.
    QString error;
};

// Benchmark functions receive nothing but a State, so the shared data reaches them through this
// pointer. main() sets it before the benchmarks run and deletes it after.
Data* g_data = nullptr;

// Gives the first column of the first row as text. A statement that does not open and one without
// rows both give an empty string, which openData() later turns into its "no generated data"
// message.
QString firstValue(Session& s, const QString& sql)
{
    Statement st(s, sql);
    return st.open() && !st.eof() ? st.text(0) : QString();
}

// Pads to four digits, so 7 becomes "0007". A longer number is not cut, which is why callers
// reduce the running slip number modulo 10000 first.
QString no4(int n)
{
    return QStringLiteral("%1").arg(n, 4, 10, QLatin1Char('0'));
}

// Transfers, stock counts, re-purchase day totals and the codes the reports
// join, added once in one transaction.
bool addMovementData(Session& s, QString* error)
{
    // The level table doubles as the marker that the rows are already there. It is filled in the
    // same transaction as everything else, so after a successful run it counts 3 and later runs
    // leave at once.
    if (firstValue(s, QStringLiteral("SELECT COUNT(*) FROM 공통구분자")) != QLatin1String("0"))
        return true;
    std::fprintf(stderr, "adding transfers, counts and re-purchase rows ...\n");
    // A fixed seed makes the engine yield the same sequence each time, so a freshly built database
    // gets the same rows with the same standard library and later timings can be compared.
    // Changing the order of the uniform() calls changes the data.
    std::mt19937 rng(7);
    // Both ends are included: uniform(0, 4) can give 0, 1, 2, 3 or 4, so it can index a list of
    // five directly.
    auto uniform = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    const QString first = firstValue(s, QStringLiteral("SELECT MIN(판매일자) FROM 영업판매"));
    const QString last = firstValue(s, QStringLiteral("SELECT MAX(판매일자) FROM 영업판매"));
    // Store and style codes are built below from 1 up to these counts, which relies on the
    // generator numbering both without gaps.
    const int stores =
        firstValue(s, QStringLiteral("SELECT COUNT(*) FROM 공통거래처마스터 WHERE 거래처구분 = 'M'")).toInt();
    const int styles = firstValue(s, QStringLiteral("SELECT COUNT(*) FROM 영업작지마스터")).toInt();
    // The added rows stay between the first and last sale date, so the reports find movements and
    // sales over the same period.
    const QDate a = QDate::fromString(first, QStringLiteral("yyyyMMdd"));
    const QDate b = QDate::fromString(last, QStringLiteral("yyyyMMdd"));
    // Builds codes in the generator's form: 2 gives "S0002". The style lambda works likewise with
    // seven digits, so 12 gives "G0000012".
    auto store = [](int i) { return QStringLiteral("S%1").arg(i, 4, 10, QLatin1Char('0')); };
    auto style = [](int i) { return QStringLiteral("G%1").arg(i, 7, 10, QLatin1Char('0')); };
    const QStringList colours = {"10", "20", "30"};
    const QStringList sizes = {"090", "095", "100", "105", "110"};
    // From here on every way out must commit or roll back. A half-filled set with the level rows
    // in place would make the check at the top skip the rest for good.
    if (!s.begin()) {
        *error = s.lastError();
        return false;
    }
    // Each inserter fixes its column list here, and every add() must give its values in that same
    // order. Rows count as written once flush() has succeeded, hence flushAll() before the commit.
    MultiRowInserter levels(s, QStringLiteral("공통구분자"), {"공통구분"});
    for (int l = 1; l <= 3; ++l)
        levels.add({l});
    // One name for each of the codes in the colours list, so that any colour drawn below finds its
    // name when a report joins this table.
    MultiRowInserter codes(s, QStringLiteral("공통기초코드"), {"구분", "코드", "코드명"});
    codes.add({"CR", "10", "블랙"});
    codes.add({"CR", "20", "네이비"});
    codes.add({"CR", "30", "그레이"});
    MultiRowInserter sizeRows(s, QStringLiteral("영업사이즈구분"), {"사이즈구분", "사이즈위치", "사이즈"});
    // The position is the list index plus one, in two digits: z = 2 gives position "03" with size
    // "100". The transfer, count and day rows below use the same pairing, so their position and
    // size agree with this table.
    for (int z = 0; z < 5; ++z) {
        sizeRows.add({"TP", QStringLiteral("%1").arg(z + 1, 2, 10, QLatin1Char('0')), sizes[z]});
        sizeRows.add({"ZZ", QStringLiteral("%1").arg(z + 1, 2, 10, QLatin1Char('0')), sizes[z]});
    }
    // One row holds both sides of a transfer: the sending store with its slip, line, rate and
    // prices, then the same for the receiving store. The values in moves.add() follow this order.
    MultiRowInserter moves(s, QStringLiteral("영업수평이동"),
                           {"발생일자",
                            "반출매장코드",
                            "반입매장코드",
                            "반출번호",
                            "반출연번",
                            "반입번호",
                            "반입연번",
                            "품번",
                            "색상",
                            "사이즈위치",
                            "사이즈",
                            "판매구분",
                            "이동수량",
                            "반출매장수수료율",
                            "반출현판매단가",
                            "반출공급단가",
                            "반입매장수수료율",
                            "반입현판매단가",
                            "반입공급단가",
                            "인수증구분"});
    MultiRowInserter counts(s, QStringLiteral("영업재고실사일계"),
                            {"실사일자", "거래처구분", "거래처코드", "실사번호", "실사순번", "판매구분",
                             "품번", "색상", "사이즈", "사이즈위치", "실사수량", "판매단가", "실사판매금액"});
    MultiRowInserter days(s, QStringLiteral("영업매장일계"),
                          {"매장코드", "발생일자", "누계구분", "판매구분", "품번", "색상", "사이즈",
                           "사이즈위치", "수량", "판매금액", "공급금액", "부가세금액"});
    // Sends what all six inserters still hold and stops at the first that fails, keeping its
    // message in *error. It does not roll back; both callers do that.
    auto flushAll = [&]() {
        for (MultiRowInserter* m : {&levels, &codes, &sizeRows, &moves, &counts, &days})
            if (!m->flush()) {
                *error = m->lastError();
                return false;
            }
        return true;
    };
    // The random draws run store by store, so the rows of a store depend on all the stores before
    // it.
    for (int st = 1; st <= stores; ++st) {
        // Slip numbers start again at 1 for each sending store; the store code in the row keeps
        // them apart.
        int slip = 0;
        // Two transfers a week to another store, five lines each.
        for (QDate d = a.addDays(st % 7); d <= b; d = d.addDays(3)) {
            ++slip;
            // Picks any store but the sender. The draw stops at stores - 2 because stores - 1
            // would lead back to st. With 50 stores, st = 50 gives 1 + (50 + 0..48) % 50, which is
            // 1 to 49, and st = 1 gives 2 to 50. It needs at least two stores.
            const int to = 1 + (st + uniform(0, stores - 2)) % stores;
            for (int l = 1; l <= 5; ++l) {
                const int z = uniform(0, 4);
                // Prices run from 39,000 to 429,000 in steps of 10,000.
                const Fixed4 p = Fixed4::fromInt(39000 + uniform(0, 39) * 10000);
                // The receiving line number l + 5 * st differs between senders: store 1 uses 6 to
                // 10, store 2 uses 11 to 15. Two stores sending to the same one under the same
                // slip number therefore do not collide. The supply prices follow from the rates: a
                // rate of 30 leaves 0.7 of the price and 25 leaves 0.75, so 39,000 becomes 27,300
                // and 29,250. About one transfer in five gets "0" in the last column.
                moves.add({d.toString(QStringLiteral("yyyyMMdd")),
                           store(st),
                           store(to),
                           no4(slip % 10000),
                           no4(l),
                           no4(slip % 10000),
                           no4(l + 5 * st),
                           style(uniform(1, styles)),
                           colours[uniform(0, 2)],
                           QStringLiteral("0%1").arg(z + 1),
                           sizes[z],
                           "0",
                           Fixed4::fromInt(uniform(1, 3)),
                           Fixed4::fromInt(30),
                           p,
                           p * Fixed4::fromRaw(7000),
                           Fixed4::fromInt(25),
                           p,
                           p * Fixed4::fromRaw(7500),
                           uniform(0, 4) == 0 ? "0" : "1"});
            }
        }
        // A count at the end of every month, 200 lines.
        for (QDate d = QDate(a.year(), a.month(), 1).addMonths(1).addDays(-1); d <= b;
             d = QDate(d.year(), d.month(), 1).addMonths(2).addDays(-1)) {
            // The date here is the last day of a month. Going to the 1st, adding two months and
            // taking one day off moves from 31 January to the end of February whatever its length,
            // where adding a month to the date itself would drift to the 28th.
            for (int l = 1; l <= 200; ++l) {
                const int z = uniform(0, 4);
                const Fixed4 p = Fixed4::fromInt(39000 + uniform(0, 39) * 10000);
                const Fixed4 q = Fixed4::fromInt(uniform(1, 4));
                // The six-digit line number tells rows apart, since the same style, colour and
                // size can be drawn twice in one count. About one line in ten has sale type "2",
                // the others "0".
                counts.add({d.toString(QStringLiteral("yyyyMMdd")), "M", store(st), "0001",
                            QStringLiteral("%1").arg(l, 6, 10, QLatin1Char('0')),
                            uniform(0, 9) == 0 ? "2" : "0", style(uniform(1, styles)), colours[uniform(0, 2)],
                            sizes[z], QStringLiteral("0%1").arg(z + 1), q, p, q * p});
            }
        }
        // Re-purchase returns and issues, a few a week.
        const char* const classes[4] = {"L", "M", "B", "C"};
        // One row every second day, with the start shifted by st % 5 so that the stores do not all
        // fall on the same dates.
        for (QDate d = a.addDays(st % 5); d <= b; d = d.addDays(2)) {
            const int z = uniform(0, 4);
            const Fixed4 q = Fixed4::fromInt(uniform(1, 3));
            const Fixed4 p = Fixed4::fromInt(39000 + uniform(0, 39) * 10000);
            // The class is one of the four that BM_RepurchaseQuarter binds, so each of these rows
            // can count there. Amounts derive from quantity and price: 2 pieces at 49,000 give
            // 98,000 in sales, 68,600 in supply (0.7) and 6,860 in tax (0.07), a tenth of the
            // supply amount.
            days.add({store(st), d.toString(QStringLiteral("yyyyMMdd")), classes[uniform(0, 3)], "0",
                      style(uniform(1, styles)), colours[uniform(0, 2)], sizes[z],
                      QStringLiteral("0%1").arg(z + 1), q, q * p, q * p * Fixed4::fromRaw(7000),
                      q * p * Fixed4::fromRaw(700)});
        }
        // Looked at once per store, so that the queued rows do not pile up over all stores. The
        // flush stays inside the open transaction, and a failure undoes the earlier flushes too.
        if (moves.pending() + counts.pending() + days.pending() > 5000 && !flushAll()) {
            s.rollback();
            return false;
        }
    }
    // The commit is tried only after all inserters are empty; rows still queued at that point
    // would be missing from the data.
    if (!flushAll() || !s.commit()) {
        // A failed flush has normally left its own message, which says more than the session's. An
        // empty one points to the commit.
        if (error->isEmpty())
            *error = s.lastError();
        // Takes the level rows back as well, so the next run finds the marker table empty and adds
        // everything again.
        s.rollback();
        return false;
    }
    return true;
}

// Returns an object in every case and reports trouble through its error field, so main() can run
// the benchmarks regardless and each one shows the reason. The caller owns the result.
Data* openData()
{
    auto* d = new Data;
    const DbConfig config = BenchDatabase();
    d->session = std::make_unique<Session>();
    if (!d->session->connect(config)) {
        d->error = d->session->lastError();
        return d;
    }
    Session& s = *d->session;
    // Must come before the lookups and the benchmarks: the reports join the codes and levels added
    // here.
    if (!addMovementData(s, &d->error))
        return d;
    // The lowest store code with sales, which gives the same store on every run over the same
    // data.
    d->store = firstValue(s, QStringLiteral("SELECT MIN(매장코드) FROM 영업판매"));
    const QDate a = QDate::fromString(firstValue(s, QStringLiteral("SELECT MIN(판매일자) FROM 영업판매")),
                                      QStringLiteral("yyyyMMdd"));
    const QDate b = QDate::fromString(firstValue(s, QStringLiteral("SELECT MAX(판매일자) FROM 영업판매")),
                                      QStringLiteral("yyyyMMdd"));
    // Halfway between the first and last sale: 20230101 to 20231231 is 364 days apart, so 182 days
    // are added and the result is 20230702. Rows then lie on both sides of the reference date.
    d->day = a.addDays(a.daysTo(b) / 2).toString(QStringLiteral("yyyyMMdd"));
    // The style of the store's busiest running total: held by many stores.
    d->style = firstValue(s, QStringLiteral("SELECT MIN(품번) FROM 영업매장년계 WHERE 매장코드 = 'S0002'"));
    // Looked up in the same store as the style, so the two form a variant that exists.
    Statement colour(
        s, QStringLiteral("SELECT MIN(색상) FROM 영업매장년계 WHERE 매장코드 = 'S0002' AND 품번 = :p_Style"));
    colour.bindText(QStringLiteral("p_Style"), d->style);
    if (colour.open() && !colour.eof())
        d->colour = colour.text(0);
    // Reached only when nothing has failed so far. Empty sales leave the store empty and the date
    // invalid, and the message then names the database that was opened.
    if (d->store.isEmpty() || !a.isValid() || d->style.isEmpty())
        d->error = QStringLiteral("no generated data in ") + config.displayUrl();
    // Written to stderr so that results printed to stdout, for instance as JSON, are not mixed
    // with it.
    std::fprintf(stderr, "data: %s, store %s, day %s, style %s-%s\n", qPrintable(config.displayUrl()),
                 qPrintable(d->store), qPrintable(d->day), qPrintable(d->style), qPrintable(d->colour));
    return d;
}

using Binds = QList<QPair<QString, QString>>;

// A statement as a report runs it, every row and column read.
bool runBare(Session& s, const QString& sql, const Binds& binds)
{
    // A new Statement on each call, so creating, binding and opening it count in the bare time
    // along with the reading.
    Statement st(s, sql);
    for (const auto& [name, value] : binds)
        st.bindText(name, value);
    // The result tells measure() to stop, as a ratio against a statement that never ran would mean
    // nothing.
    if (!st.open())
        return false;
    // Reads each cell as text; DoNotOptimize keeps the compiler from dropping values nobody uses.
    for (; !st.eof(); st.next())
        for (int c = 0; c < st.columnCount(); ++c)
            benchmark::DoNotOptimize(st.text(c));
    return true;
}

// Holds callables instead of ready values because they read g_data, which may be unusable.
// measure() calls them only after it has looked at the error.
struct Case
{
    std::function<std::unique_ptr<ReportBuilder>()> make;
    std::function<ReportParams()> params;
    // The statements the report runs, with their parameters.
    std::function<QList<QPair<QString, Binds>>()> statements;
};

// Runs one report against its bare statements and fills the counters. The library may call it
// several times while it looks for an iteration count that reaches the minimum time, so the setup
// before the loop is repeated and stays outside the timing.
void measure(benchmark::State& state, const Case& c)
{
    if (!g_data->error.isEmpty()) {
        state.SkipWithError(qPrintable(g_data->error));
        return;
    }
    Session& s = *g_data->session;
    // One builder and one sheet serve all iterations, so the template is set up once and each
    // build() fills the same sheet again.
    std::unique_ptr<ReportBuilder> report = c.make();
    SheetModel sheet;
    report->setupTemplate(sheet);
    const ReportParams params = c.params();
    // Fetched once, which keeps composing the SQL text and the values out of the bare time.
    const auto statements = c.statements();
    qint64 bareNs = 0, reportNs = 0;
    int rows = 0;
    QElapsedTimer t;
    // Each round times the statements first and the report right after, so a warming cache or a
    // busy machine affects both sums alike.
    for (auto _ : state) {
        t.start();
        for (const auto& [sql, binds] : statements)
            if (!runBare(s, sql, binds)) {
                // SkipWithError only marks the run as failed; the return is what leaves the loop.
                state.SkipWithError("bare statement failed");
                return;
            }
        bareNs += t.nsecsElapsed();
        t.start();
        const ReportOutcome o = report->build(s, params, sheet);
        const qint64 ns = t.nsecsElapsed();
        reportNs += ns;
        // Only Failed ends the run; an outcome with another status is timed like the rest.
        if (o.status == ReportOutcome::Status::Failed) {
            state.SkipWithError(qPrintable(o.error));
            return;
        }
        rows = sheet.maxRow();
        // Hands the library the report's time alone, in seconds. The bare half is left out, so
        // reaching the minimum time takes longer on the clock than the minimum itself.
        state.SetIterationTime(ns / 1e9);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["rows"] = rows;
    // Nanoseconds summed over all iterations become milliseconds for one: 50,000,000 ns in 10
    // iterations give 5 ms.
    state.counters["bare_ms"] = bareNs / n / 1e6;
    state.counters["report_ms"] = reportNs / n / 1e6;
    // Compares the sums, so long rounds weigh more than in a mean of single ratios: 220 ms against
    // 200 ms gives 1.1.
    state.counters["ratio"] = static_cast<double>(reportNs) / static_cast<double>(bareNs);
}

// The yyyyMM part of the day: "20230702" gives "202307". Callers append "01" or "31" to get the
// limits of the month.
QString month()
{
    return g_data->day.left(6);
}

// The two ends of the sale type range. The benchmarks bind "0" to "4" where the report itself is
// given the choice "전체" (all).
Binds saleType(const char* from, const char* to)
{
    return {{QStringLiteral("p_From구분"), QString::fromLatin1(from)},
            {QStringLiteral("p_To구분"), QString::fromLatin1(to)}};
}

// Covers the first of the month up to the middle day, not the whole month. The report gets just
// the day, while the bare statement needs both dates.
void BM_ReceiptsIssuesMonth(benchmark::State& state)
{
    measure(state,
            {[] { return std::make_unique<ReceiptsIssuesReport>(); },
             [] {
                 return ReportParams{g_data->store, g_data->day, {}, {QStringLiteral("전체")}, nullptr};
             },
             [] {
                 // These must equal what the report binds for its own run; any other range would
                 // have the two halves read different rows and spoil the ratio.
                 Binds b = saleType("0", "4");
                 b << qMakePair(QStringLiteral("p_매장코드"), g_data->store)
                   << qMakePair(QStringLiteral("p_시작일자"), month() + QStringLiteral("01"))
                   << qMakePair(QStringLiteral("p_기준일자"), g_data->day);
                 return QList<QPair<QString, Binds>>{{ReceiptsIssuesReport::statementSql(), b}};
             }});
}

void BM_StockByStoreOneStyle(benchmark::State& state)
{
    measure(state, {[] {
                        auto r = std::make_unique<StockByStoreReport>();
                        // Set while the builder is made, so it is in place before measure() calls
                        // setupTemplate().
                        r->setLayout({1, 8, 9, 2, 11, 3});
                        return r;
                    },
                    [] {
                        ReportParams p{g_data->store, QString(), {}, {QStringLiteral("전체")}, nullptr};
                        // The option is style and colour joined without a separator, such as
                        // "G0000012" and "10" as "G000001210"; the bare statement takes them as
                        // two values.
                        p.options.insert(StockByStoreReport::kProductOption, g_data->style + g_data->colour);
                        return p;
                    },
                    [] {
                        Binds b = saleType("0", "4");
                        b << qMakePair(QStringLiteral("p_Style"), g_data->style)
                          << qMakePair(QStringLiteral("p_Color"), g_data->colour)
                          << qMakePair(QStringLiteral("p_매장코드"), g_data->store);
                        // Binds "01" to "05", one for each size position that stockSql(5) is asked
                        // for. The 5 in both places must change together.
                        for (int p = 1; p <= 5; ++p)
                            b << qMakePair(QStringLiteral("p_위치0%1").arg(p), QStringLiteral("0%1").arg(p));
                        return QList<QPair<QString, Binds>>{
                            {StockByStoreReport::sizesSql(), {{QStringLiteral("p_Style"), g_data->style}}},
                            {StockByStoreReport::stockSql(5), b}};
                    }});
}

// The direction is a template argument, so the lambdas can use it without a capture and each
// registration shows it in its name.
template <GoodsFlow flow> void BM_FlowMonth(benchmark::State& state)
{
    measure(state, {[] { return std::make_unique<MonthlyFlowReport>(flow); },
                    [] {
                        return ReportParams{g_data->store, month(), {}, {}, nullptr};
                    },
                    [] {
                        // "31" serves as the upper limit for every month: as yyyyMMdd text,
                        // "20230631" sorts after any real June date.
                        return QList<QPair<QString, Binds>>{
                            {MonthlyFlowReport::statementSql(flow),
                             {{QStringLiteral("p_매장코드"), g_data->store},
                              {QStringLiteral("p_From일자"), month() + QStringLiteral("01")},
                              {QStringLiteral("p_To일자"), month() + QStringLiteral("31")}}}};
                    }});
}

// The single-day counterpart of BM_FlowMonth, bound to one date instead of a range.
template <GoodsFlow flow> void BM_FlowDay(benchmark::State& state)
{
    measure(state, {[] { return std::make_unique<DailyFlowReport>(flow); },
                    [] {
                        return ReportParams{g_data->store, g_data->day, {}, {}, nullptr};
                    },
                    [] {
                        return QList<QPair<QString, Binds>>{{DailyFlowReport::statementSql(flow),
                                                             {{QStringLiteral("p_매장코드"), g_data->store},
                                                              {QStringLiteral("p_판매일자"), g_data->day}}}};
                    }});
}

void BM_StockTakingDay(benchmark::State& state)
{
    measure(state, {[] { return std::make_unique<StockTakingStatusReport>(); },
                    [] {
                        // Counts exist only on the last day of a month, so the middle day itself
                        // would usually find none. From 20230702 this goes to 1 July, a month on
                        // and a day back, to 20230731.
                        const QDate d =
                            QDate::fromString(month() + QStringLiteral("01"), QStringLiteral("yyyyMMdd"));
                        const QString last = d.addMonths(1).addDays(-1).toString(QStringLiteral("yyyyMMdd"));
                        return ReportParams{g_data->store, last, {}, {QStringLiteral("전체")}, nullptr};
                    },
                    [] {
                        // Works out the same month end as the report's parameter above; the two
                        // have to stay equal.
                        const QDate d =
                            QDate::fromString(month() + QStringLiteral("01"), QStringLiteral("yyyyMMdd"));
                        Binds b = saleType("0", "4");
                        b << qMakePair(QStringLiteral("p_매장코드"), g_data->store)
                          << qMakePair(QStringLiteral("p_실사일자"),
                                       d.addMonths(1).addDays(-1).toString(QStringLiteral("yyyyMMdd")));
                        return QList<QPair<QString, Binds>>{{StockTakingStatusReport::statementSql(), b}};
                    }});
}

template <RepurchaseStatusReport::Grouping grouping> void BM_RepurchaseQuarter(benchmark::State& state)
{
    // Three months up to the middle day.
    const auto from = [] {
        // addMonths keeps to real dates: 20230702 gives 20230402, and 31 May would give the last
        // day of February.
        return QDate::fromString(g_data->day, QStringLiteral("yyyyMMdd"))
            .addMonths(-3)
            .toString(QStringLiteral("yyyyMMdd"));
    };
    measure(state,
            {[] { return std::make_unique<RepurchaseStatusReport>(); },
             [from] {
                 // The period travels as one text with a tilde between the dates, and the second
                 // choice selects the grouping that matches the template argument.
                 return ReportParams{
                     g_data->store,
                     from() + QLatin1Char('~') + g_data->day,
                     {},
                     {QStringLiteral("전체"), grouping == RepurchaseStatusReport::Grouping::Date
                                                  ? QStringLiteral("일자")
                                                  : QStringLiteral("품번")},
                     nullptr};
             },
             [from] {
                 // The statement takes the four classes as separate values; they are the ones
                 // addMovementData() spreads over its day rows.
                 return QList<QPair<QString, Binds>>{{RepurchaseStatusReport::statementSql(grouping),
                                                      {{QStringLiteral("p_매장코드"), g_data->store},
                                                       {QStringLiteral("p_From일자"), from()},
                                                       {QStringLiteral("p_To일자"), g_data->day},
                                                       {QStringLiteral("p_누계1"), QStringLiteral("M")},
                                                       {QStringLiteral("p_누계2"), QStringLiteral("L")},
                                                       {QStringLiteral("p_누계3"), QStringLiteral("C")},
                                                       {QStringLiteral("p_누계4"), QStringLiteral("B")}}}};
             }});
}

// UseManualTime makes the library use the value given to SetIterationTime; without it the bare
// statements would count in the reported time.
#define MOVEMENT_BENCH(fn) BENCHMARK(fn)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0)
MOVEMENT_BENCH(BM_ReceiptsIssuesMonth);
MOVEMENT_BENCH(BM_StockByStoreOneStyle);
// The macro takes a single argument, so a template with a comma between its arguments could not be
// passed this way.
MOVEMENT_BENCH(BM_FlowMonth<GoodsFlow::Arrivals>);
MOVEMENT_BENCH(BM_FlowMonth<GoodsFlow::Returns>);
MOVEMENT_BENCH(BM_FlowDay<GoodsFlow::Arrivals>);
MOVEMENT_BENCH(BM_FlowDay<GoodsFlow::Returns>);
MOVEMENT_BENCH(BM_StockTakingDay);
MOVEMENT_BENCH(BM_RepurchaseQuarter<RepurchaseStatusReport::Grouping::Style>);
MOVEMENT_BENCH(BM_RepurchaseQuarter<RepurchaseStatusReport::Grouping::Date>);

} // namespace

// The order matters: the application object exists before the database is opened, as Qt's SQL
// drivers need it, and the data is ready before the benchmarks run.
int main(int argc, char** argv)
{
    // Has to happen before QApplication is built, which is when Qt picks its platform. A value
    // already set by the user wins; otherwise no display is needed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Takes the library's own flags, such as the filter, out of argv.
    benchmark::Initialize(&argc, argv);
    g_data = openData();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Ends the session while the application object still exists.
    delete g_data;
    return 0;
}
