// pos-admin books over a year of the chain (the benchmark data: 50 stores,
// 1,000 styles, 365 days): enable, which installs the triggers and rebuilds
// every total, sales record and purchase row from the documents in one
// transaction (goal under 60 s), the same from the last month on, and check,
// which recomputes everything and compares (goal under 30 s; it must find
// nothing). Runs as the database's owner (POS_BENCH_ADMIN_DB, else
// POS_BENCH_DB, else the SQLite file of the benchmark data).
#include "BenchSupport.h"

#include "db/Books.h"
#include "db/Session.h"
#include "db/Statement.h"

#include <QCoreApplication>
#include <QDate>

#include <cstdio>

using namespace pos::db;

namespace {

Session* g_owner = nullptr;

qint64 rows(const char* table)
{
    Statement st(*g_owner, QStringLiteral("SELECT COUNT(*) FROM %1").arg(QString::fromUtf8(table)));
    return st.open() ? st.integer(0) : -1;
}

void BM_BooksEnable(benchmark::State& state)
{
    QString error;
    for (auto _ : state)
        if (!EnableBooks(*g_owner, QString(), {}, &error)) {
            state.SkipWithError(error.toUtf8().constData());
            break;
        }
    state.counters["day_rows"] = static_cast<double>(rows("영업매장일계"));
    state.counters["year_rows"] = static_cast<double>(rows("영업매장년계"));
}

// What a head office does after loading a month of documents from elsewhere.
void BM_BooksEnableFromAMonthAgo(benchmark::State& state)
{
    const QString from = QDate::currentDate().addMonths(-1).toString(QStringLiteral("yyyyMMdd"));
    QString error;
    for (auto _ : state)
        if (!EnableBooks(*g_owner, from, {}, &error)) {
            state.SkipWithError(error.toUtf8().constData());
            break;
        }
}

void BM_BooksCheck(benchmark::State& state)
{
    QString error;
    QList<BooksDifference> differences;
    for (auto _ : state) {
        if (!CheckBooks(*g_owner, QString(), QString(), &differences, {}, &error)) {
            state.SkipWithError(error.toUtf8().constData());
            break;
        }
        if (!differences.isEmpty()) {
            state.SkipWithError("the check found differences");
            break;
        }
    }
    state.counters["documents"] =
        static_cast<double>(rows("영업판매") + rows("영업출고반품") + rows("영업수평이동"));
}

} // namespace

BENCHMARK(BM_BooksEnable)->Unit(benchmark::kSecond)->Iterations(1)->Repetitions(3);
BENCHMARK(BM_BooksEnableFromAMonthAgo)->Unit(benchmark::kSecond)->Iterations(1)->Repetitions(3);
BENCHMARK(BM_BooksCheck)->Unit(benchmark::kSecond)->Iterations(1)->Repetitions(3);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    std::vector<char*> args = BenchArguments(argc, argv);
    int count = static_cast<int>(args.size()) - 1;
    benchmark::Initialize(&count, args.data());
    BenchDatabase(); // generates the data when the database is empty
    Session owner;
    if (!owner.connect(BenchAdminDatabase())) {
        std::fprintf(stderr, "%s\n", owner.lastError().toUtf8().constData());
        return 2;
    }
    g_owner = &owner;
    std::printf("database: %s\n", BenchAdminDatabase().displayUrl().toUtf8().constData());
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double enable = reporter.nanosPerIteration("BM_BooksEnable/iterations:1/repeats:3") / 1e9;
    const double check = reporter.nanosPerIteration("BM_BooksCheck/iterations:1/repeats:3") / 1e9;
    std::printf(
        "books enable over the year: %.1f s (goal under 60 s); books check: %.1f s (goal under 30 s)\n",
        enable, check);
    return 0;
}
