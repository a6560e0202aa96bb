// Four counters of one store post 250 slips of 5 lines each at the same time.
// Afterwards exactly 1,000 slips and 5,000 lines must be stored, every slip
// number once, each with its own 5 lines.
#include "BenchSupport.h"

#include "sales/SalesData.h"

#include "app/SessionContext.h"

#include "db/Schema.h"
#include "db/Session.h"
#include "db/Statement.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <atomic>
#include <cstdio>
#include <thread>
#include <vector>

using namespace pos::db;
using namespace pos::app;
using namespace pos::sales;

namespace {

// Main derives the expected totals from these three: 4 x 250 = 1,000 slips, times 5 = 5,000 lines.
// The SQL that looks for uneven slips has the 5 written into it and must be changed along with
// kLinesPerSlip.
const int kCounters = 4;
const int kSlipsPerCounter = 250;
const int kLinesPerSlip = 5;

// Makes the lines from fixed values, so no product data is needed. The third line (i = 2) has
// price 30000 and uniform style G0000003.
SaleSlip fiveLines()
{
    SaleSlip slip;
    for (int i = 0; i < kLinesPerSlip; ++i) {
        SalePriceRow p;
        p.categoryText = QStringLiteral("0:정상");
        p.firstPrice = p.currentPrice = Fixed4::fromInt(10000 * (i + 1));
        p.storeRate = Fixed4::fromInt(25);
        p.middleRate = Fixed4::fromInt(3);
        p.uniformStyle = QStringLiteral("G%1").arg(i + 1, 7, 10, QLatin1Char('0'));
        p.uniformColour = QStringLiteral("10");
        slip.addLine(QStringLiteral("100"), QStringLiteral("03"), QStringLiteral("G"), {p});
    }
    return slip;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const DbConfig cfg = BenchDatabase();
    SessionContext ctx;
    ctx.StoreCode = QStringLiteral("LOAD1");
    ctx.WorkDate = QStringLiteral("20991230");
    ctx.ClosingDate = QStringLiteral("20000101");
    ctx.tax = {QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("1")};

    Session admin;
    if (!admin.connect(cfg)) {
        std::fprintf(stderr, "%s\n", admin.lastError().toUtf8().constData());
        return 2;
    }
    // Clears the store for all days, because slips left by an earlier run would spoil the totals.
    // The same statement runs again at the end.
    Statement clean(admin, QStringLiteral("DELETE FROM 영업판매 WHERE 매장코드 = :s"));
    clean.bindText(QStringLiteral("s"), ctx.StoreCode);
    clean.exec();

    // One slip serves all threads; it is const and they only read it.
    const SaleSlip slip = fiveLines();
    // Atomic because the counter threads raise both numbers at the same time.
    std::atomic<int> failures{0};
    std::atomic<int> renumbered{0};
    QElapsedTimer timer;
    timer.start();
    std::vector<std::thread> counters;
    for (int c = 0; c < kCounters; ++c) {
        // Captures main's locals by reference, which holds because main joins the threads before
        // any of them goes out of scope.
        counters.emplace_back([&] {
            // Each thread opens its own session, since a Qt database connection may be used only
            // in the thread that created it.
            Session session;
            if (!session.connect(cfg)) {
                // Counts as one failure, but the 250 slips of this counter will be missing from
                // the totals as well.
                ++failures;
                return;
            }
            PrintingMessages messages;
            SalePosting posting(session, ctx, messages);
            for (int i = 0; i < kSlipsPerCounter; ++i) {
                bool ok = false;
                // Reading the number and posting are separate steps, so two counters can both read
                // 0017. The one whose number comes back changed from post is counted as
                // renumbered, which is not a failure.
                QString number = NextSlipNumber(session, ctx.StoreCode, ctx.WorkDate, &ok);
                const QString read = number;
                // If the number could not be read, post is skipped. The loop goes on after a
                // failure, so one run shows them all.
                if (!ok || posting.post(slip, QString(), &number) != SalePosting::Result::Posted) {
                    ++failures;
                    std::fprintf(stderr, "failed: %s\n", posting.lastError().toUtf8().constData());
                }
                if (number != read)
                    ++renumbered;
            }
        });
    }
    // Everything must be posted before the rows are counted.
    for (std::thread& t : counters)
        t.join();
    // Includes the time each thread takes to connect.
    const double seconds = timer.elapsed() / 1000.0;

    Statement check(admin,
                    QStringLiteral("SELECT COUNT(*) AS 줄, COUNT(DISTINCT 판매번호) AS 전표 FROM 영업판매 "
                                   "WHERE 매장코드 = :s AND 판매일자 = :d"));
    check.bindText(QStringLiteral("s"), ctx.StoreCode);
    check.bindText(QStringLiteral("d"), ctx.WorkDate);
    check.open();
    // The inner select yields the slip numbers whose line count is not 5, the outer one counts
    // them. It finds slips of 4 and 6 lines, which the plain totals would hide.
    Statement uneven(admin,
                     QStringLiteral("SELECT COUNT(*) FROM (SELECT 판매번호 FROM 영업판매 WHERE 매장코드 = :s "
                                    "AND 판매일자 = :d GROUP BY 판매번호 HAVING COUNT(*) <> 5) x"));
    uneven.bindText(QStringLiteral("s"), ctx.StoreCode);
    uneven.bindText(QStringLiteral("d"), ctx.WorkDate);
    uneven.open();
    const qint64 lines = check.integer(QStringLiteral("줄"));
    const qint64 slips = check.integer(QStringLiteral("전표"));
    std::printf("database: %s\n", cfg.displayUrl().toUtf8().constData());
    std::printf(
        "%d counters x %d slips x %d lines: %.2f s, %.0f slips/s, %d slips renumbered after a conflict, "
        "%d failures\n",
        kCounters, kSlipsPerCounter, kLinesPerSlip, seconds, slips / seconds, renumbered.load(),
        failures.load());
    std::printf("stored: %lld slips, %lld lines, %lld slips without exactly 5 lines\n",
                static_cast<long long>(slips), static_cast<long long>(lines),
                static_cast<long long>(uneven.integer(0)));
    clean.exec();
    // Two slips merged under one number would still give 5,000 lines but only 999 distinct
    // numbers, so lines and slips are both compared.
    const bool ok = failures == 0 && slips == kCounters * kSlipsPerCounter &&
                    lines == kCounters * kSlipsPerCounter * kLinesPerSlip && uneven.integer(0) == 0;
    std::printf("%s\n", ok ? "OK" : "FAILED");
    return ok ? 0 : 1;
}
