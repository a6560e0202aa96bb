// The whole chain on one server: 100 counters, two in each of the 50 stores
// of pos-admin generate, each its own thread and its own connection under its
// store's own login on the secured database, post slips as F10 does on the
// server (the slip's rows with their key, under the next free number, a number
// the store's other counter took meanwhile given up for the next; then the
// next number read for the screen) for 60 seconds; a store whose day ran out
// of four-digit numbers goes on with the next day.
//
// Reported: slips/s, the median and 99th percentile of the posting time, how
// often the number conflict was mended, and the posting time of one counter
// alone measured first in the same run (the floor: the load's median over it
// is what the other 99 counters cost each one). Then every slip is read back by
// store, date, number and line: each posted slip stored exactly once, whole,
// under the number its counter was given, nothing stored that no counter
// posted. Exit 0 only with nothing lost or doubled.
//
// The load runs twice, first without the books (their triggers removed) and
// then with them (installed again): the slips/s of the two are the price of
// the server keeping the store totals and the chain's running stock with every
// slip, which here every counter's slips share (the same three products).
// POS_CHAIN_BOOKS=off or on runs one of the two.
//
// Needs a PostgreSQL server: POS_BENCH_ADMIN_DB (or POS_BENCH_DB) names the
// owner's login; the database is secured and the stores' logins made with the
// code pos-admin secure and store-login run. The server needs max_connections
// above 100 (scripts/pg.sh: PG_MAX_CONNECTIONS). POS_CHAIN_SECONDS shortens
// the run.
#include "BenchSupport.h"

#include "sales/SalesData.h"

#include "app/SessionContext.h"
#include "journal/SlipPoster.h"

#include "db/Books.h"
#include "db/Security.h"
#include "db/Session.h"
#include "db/Statement.h"

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QHash>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <functional>
#include <thread>
#include <vector>

using namespace pos::db;
using namespace pos::app;
using namespace pos::sales;

namespace {

const int kStores = 50;
const int kCountersPerStore = 2;
const int kLinesPerSlip = 3;
const int kFloorSeconds = 5;
// Days no generated sale falls on: every store's numbers start at 0001. A
// store that used up a day's four-digit numbers goes on with the next day,
// and so does its other counter, so the two keep meeting on numbers.
const QDate kFirstDay(2099, 1, 1);
const char* const kFirstDayText = "20990101";
const char* const kPassword = "chain-load-1";

QString StoreCode(int i)
{
    return QStringLiteral("S%1").arg(i, 4, 10, QLatin1Char('0'));
}

SaleSlip threeLines(int variant)
{
    SaleSlip slip;
    for (int i = 0; i < kLinesPerSlip; ++i) {
        SalePriceRow p;
        p.categoryText = QStringLiteral("0:정상");
        p.firstPrice = p.currentPrice = Fixed4::fromInt(10000 * (i + 1) + 1000 * (variant % 7));
        p.storeRate = Fixed4::fromInt(25);
        p.middleRate = Fixed4::fromInt(3);
        p.uniformStyle = QStringLiteral("G%1").arg(i + 1, 7, 10, QLatin1Char('0'));
        p.uniformColour = QStringLiteral("10");
        slip.addLine(QStringLiteral("100"), QStringLiteral("03"), QStringLiteral("G"), {p});
    }
    return slip;
}

// One slip as its counter saw it posted.
struct Posted
{
    QString key;
    QString store;
    QString date;
    QString number;
};

struct CounterResult
{
    std::vector<qint64> nanos; // posting time of each slip
    std::vector<Posted> posted;
    int failures = 0;
    int renumbered = 0;
    bool connected = false;
    QString error;
};

// A counter of `store`: its own connection under the store's login, posting
// until `stop` is set (or `seconds` have passed when positive).
void RunCounter(const DbConfig& config, const QString& store, const std::atomic<bool>& go,
                const std::atomic<bool>& stop, int seconds, CounterResult* out)
{
    Session session;
    if (!session.connect(config)) {
        out->error = session.lastError();
        return;
    }
    out->connected = true;
    SessionContext ctx;
    ctx.StoreCode = store;
    int day = 0;
    ctx.WorkDate = kFirstDay.toString(QStringLiteral("yyyyMMdd"));
    ctx.ClosingDate = QStringLiteral("20000101");
    {
        Statement tax(session, QStringLiteral("SELECT 단수구분, 부가세구분, 부가세처리 FROM 공통거래처마스터 "
                                              "WHERE 거래처구분 = 'M' AND 거래처코드 = :s"));
        tax.bindText(QStringLiteral("s"), store);
        if (tax.open() && !tax.eof())
            ctx.tax = {tax.text(0), tax.text(1), tax.text(2)};
    }
    PrintingMessages messages;
    SalePosting posting(session, ctx, messages);
    bool ok = false;
    QString number = NextSlipNumber(session, store, ctx.WorkDate, &ok);
    while (!go.load())
        std::this_thread::yield();
    QElapsedTimer run;
    run.start();
    QElapsedTimer t;
    int n = 0;
    while (!stop.load() && (seconds <= 0 || run.elapsed() < seconds * 1000)) {
        const SaleSlip slip = threeLines(n++);
        t.start();
        // Near the end of a day's numbers (a mended conflict may take a few
        // more), both counters of the store go on with the next day.
        while (ok && number.toInt() >= 9990) {
            ctx.WorkDate = kFirstDay.addDays(++day).toString(QStringLiteral("yyyyMMdd"));
            number = NextSlipNumber(session, store, ctx.WorkDate, &ok);
        }
        // As F10 posts on the server: the registration checks, the slip's rows
        // with a new key, the poster (number conflict mended), the next number.
        const QString read = number;
        const QString key = pos::journal::NewSlipKey();
        bool stored = posting.check(slip) == SalePosting::Result::Posted;
        pos::journal::SlipPoster::Result r;
        if (stored) {
            r = posting.poster().post(MakeJournalSlip(slip, QString(), ctx, key), number, false);
            stored = r.stored();
        }
        const QString next = NextSlipNumber(session, store, ctx.WorkDate, &ok);
        out->nanos.push_back(t.nsecsElapsed());
        if (stored) {
            out->posted.push_back({key, store, ctx.WorkDate, r.number});
            if (r.number != read)
                ++out->renumbered;
        } else {
            ++out->failures;
            if (out->error.isEmpty())
                out->error = r.error;
            session.rollback();
        }
        if (ok)
            number = next;
    }
}

qint64 Percentile(std::vector<qint64>& v, double p)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t i = std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size() - 1) + 0.5));
    return v[i];
}

bool ClearDay(Session& owner)
{
    Statement clear(owner, QStringLiteral("DELETE FROM 영업판매 WHERE 판매일자 >= :d"));
    clear.bindText(QStringLiteral("d"), QString::fromLatin1(kFirstDayText));
    if (!clear.exec()) {
        std::fprintf(stderr, "%s\n", clear.lastError().toUtf8().constData());
        return false;
    }
    return true;
}

struct LoadResult
{
    double slipsPerSecond = 0;
    bool ok = false;
    bool connectFailed = false;
};

// The floor (one counter alone), then the hundred counters, then every slip
// read back; the day's slips are removed again.
LoadResult RunLoad(Session& owner, const std::function<DbConfig(const QString&)>& storeConfig, int seconds)
{
    LoadResult result;

    // The floor: one counter alone.
    CounterResult alone;
    {
        std::atomic<bool> go{true};
        std::atomic<bool> stop{false};
        RunCounter(storeConfig(StoreCode(1)), StoreCode(1), go, stop, kFloorSeconds, &alone);
        if (!alone.connected) {
            std::fprintf(stderr, "%s\n", alone.error.toUtf8().constData());
            result.connectFailed = true;
            return result;
        }
    }
    const size_t aloneSlips = alone.nanos.size();
    const qint64 aloneMedian = Percentile(alone.nanos, 0.5);
    if (!ClearDay(owner)) {
        result.connectFailed = true;
        return result;
    }

    const int counters = kStores * kCountersPerStore;
    std::vector<CounterResult> results(counters);
    std::vector<std::thread> threads;
    std::atomic<bool> go{false};
    std::atomic<bool> stop{false};
    for (int c = 0; c < counters; ++c) {
        const QString store = StoreCode(c / kCountersPerStore + 1);
        threads.emplace_back(RunCounter, storeConfig(store), store, std::cref(go), std::cref(stop), 0,
                             &results[c]);
    }
    // Every counter connects first; the clock starts when all may post.
    std::this_thread::sleep_for(std::chrono::seconds(3));
    QElapsedTimer timer;
    timer.start();
    go = true;
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    stop = true;
    for (std::thread& t : threads)
        t.join();
    const double elapsed = static_cast<double>(timer.elapsed()) / 1000.0;

    std::vector<qint64> nanos;
    QHash<QString, Posted> posted;
    int failures = 0;
    int renumbered = 0;
    int unconnected = 0;
    for (CounterResult& r : results) {
        nanos.insert(nanos.end(), r.nanos.begin(), r.nanos.end());
        for (const Posted& p : r.posted)
            posted.insert(p.key, p);
        failures += r.failures;
        renumbered += r.renumbered;
        if (!r.connected) {
            ++unconnected;
            std::fprintf(stderr, "a counter did not connect: %s\n", r.error.toUtf8().constData());
        } else if (!r.error.isEmpty()) {
            std::fprintf(stderr, "a counter's failure: %s\n", r.error.toUtf8().constData());
        }
    }
    const qint64 median = Percentile(nanos, 0.5);
    const qint64 p99 = Percentile(nanos, 0.99);

    // Read back every line of the days: by store, date, number and line.
    Statement rows(owner,
                   QStringLiteral("SELECT 매장코드, 판매일자, 판매번호, 판매연번, 전표키 FROM 영업판매 "
                                  "WHERE 판매일자 >= :d ORDER BY 매장코드, 판매일자, 판매번호, 판매연번"));
    rows.bindText(QStringLiteral("d"), QString::fromLatin1(kFirstDayText));
    if (!rows.open()) {
        std::fprintf(stderr, "%s\n", rows.lastError().toUtf8().constData());
        result.connectFailed = true;
        return result;
    }
    QHash<QString, QStringList> linesByKey; // key -> "store date number line" of every stored line
    for (bool more = rows.first(); more; more = rows.next())
        linesByKey[rows.text(4)]
            << QStringLiteral("%1 %2 %3 %4").arg(rows.text(0), rows.text(1), rows.text(2), rows.text(3));
    int lost = 0;
    int doubled = 0;
    for (const Posted& p : std::as_const(posted)) {
        QStringList expected;
        for (int line = 1; line <= kLinesPerSlip; ++line)
            expected << QStringLiteral("%1 %2 %3 %4")
                            .arg(p.store, p.date, p.number)
                            .arg(line, 4, 10, QLatin1Char('0'));
        const QStringList stored = linesByKey.value(p.key);
        if (stored.size() > kLinesPerSlip)
            ++doubled;
        else if (stored != expected)
            ++lost;
    }
    int strangers = 0; // stored slips no counter was told were posted
    for (auto it = linesByKey.cbegin(); it != linesByKey.cend(); ++it)
        if (!posted.contains(it.key()))
            ++strangers;
    ClearDay(owner);

    std::printf("%d counters (%d stores x %d, each its store's own login), %d lines a slip, %.1f s\n",
                counters, kStores, kCountersPerStore, kLinesPerSlip, elapsed);
    std::printf("one counter alone (floor): %zu slips in %d s, median %.2f ms\n", aloneSlips, kFloorSeconds,
                aloneMedian / 1e6);
    std::printf(
        "load: %lld slips posted, %.0f slips/s, posting time median %.2f ms, 99th percentile %.2f ms\n",
        static_cast<long long>(posted.size()), static_cast<double>(posted.size()) / elapsed, median / 1e6,
        p99 / 1e6);
    std::printf("load median over the floor: %.2fx\n",
                aloneMedian > 0 ? static_cast<double>(median) / static_cast<double>(aloneMedian) : 0.0);
    std::printf("number conflicts mended: %d; failures: %d; counters not connected: %d\n", renumbered,
                failures, unconnected);
    std::printf("read back: %lld slips stored, %d lost, %d doubled, %d stored without a counter's posting\n",
                static_cast<long long>(linesByKey.size()), lost, doubled, strangers);
    result.ok = unconnected == 0 && lost == 0 && doubled == 0 && strangers == 0 && !posted.isEmpty();
    result.slipsPerSecond = static_cast<double>(posted.size()) / elapsed;
    std::printf("%s\n", result.ok ? "OK" : "FAILED");
    return result;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    BenchDatabase(); // generates the data when the database is empty
    const DbConfig ownerConfig = BenchAdminDatabase();
    if (ownerConfig.driver != QLatin1String("QPSQL")) {
        std::fprintf(stderr, "bench_chain_load needs a PostgreSQL server (POS_BENCH_DB)\n");
        return 2;
    }
    const int seconds = qEnvironmentVariableIsSet("POS_CHAIN_SECONDS")
                            ? qEnvironmentVariableIntValue("POS_CHAIN_SECONDS")
                            : 60;

    Session owner;
    QString error;
    if (!owner.connect(ownerConfig) || !SecureDatabase(owner, &error)) {
        std::fprintf(stderr, "%s%s\n", owner.lastError().toUtf8().constData(), error.toUtf8().constData());
        return 2;
    }
    for (int s = 1; s <= kStores; ++s) {
        bool created = false;
        if (!CreateStoreLogin(owner, StoreCode(s), QString::fromLatin1(kPassword), &created, &error)) {
            std::fprintf(stderr, "%s: %s\n", qPrintable(StoreCode(s)), error.toUtf8().constData());
            return 2;
        }
    }
    if (!ClearDay(owner))
        return 2;
    auto storeConfig = [&](const QString& store) {
        DbConfig c = ownerConfig;
        c.user = StoreLoginName(store);
        c.password = QString::fromLatin1(kPassword);
        return c;
    };
    std::printf("database: %s\n", ownerConfig.displayUrl().toUtf8().constData());

    // The load without the books, then with them (POS_CHAIN_BOOKS: off, on or
    // both, the default): the same counters, slips and seconds each time.
    const QString which = qEnvironmentVariableIsSet("POS_CHAIN_BOOKS")
                              ? qEnvironmentVariable("POS_CHAIN_BOOKS")
                              : QStringLiteral("both");
    QList<bool> phases;
    if (which != QLatin1String("on"))
        phases << false;
    if (which != QLatin1String("off"))
        phases << true;
    bool allOk = true;
    double rate[2] = {0, 0};
    for (const bool books : std::as_const(phases)) {
        // Off: the triggers gone. On: installed again and the days of this
        // load (none left after the clean-up) rebuilt.
        if (!(books ? EnableBooks(owner, QString::fromLatin1(kFirstDayText), {}, &error)
                    : DisableBooks(owner, &error))) {
            std::fprintf(stderr, "%s\n", error.toUtf8().constData());
            return 2;
        }
        std::printf("== books %s ==\n", books ? "on" : "off");
        const LoadResult r = RunLoad(owner, storeConfig, seconds);
        rate[books ? 1 : 0] = r.slipsPerSecond;
        allOk = allOk && r.ok;
        if (r.connectFailed)
            return 2;
    }
    if (phases.size() == 2 && rate[0] > 0)
        std::printf("slips/s with the books over without: %.3f\n", rate[1] / rate[0]);
    std::printf("%s\n", allOk ? "OK" : "FAILED");
    return allOk ? 0 : 1;
}
