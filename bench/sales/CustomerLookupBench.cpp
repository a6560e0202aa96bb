// What the log of who looked at customers' data adds to the sales screen's
// customer look-up: the look-up (the customer search and the point balance,
// the floor) against the same look-up with its access-log row written, paired
// in one loop, alternating, so the ratio does not depend on what the machine
// or the server did between two benchmarks.
#include "BenchSupport.h"

#include "app/AppServices.h"
#include "app/CustomerAccess.h"
#include "app/SessionContext.h"
#include "sales/SalesData.h"

#include "db/CustomerAccessLog.h"
#include "db/Session.h"
#include "db/Settings.h"
#include "db/Statement.h"
#include "db/StatementTrace.h"

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>

#include <memory>

using namespace pos::app;
using namespace pos::db;

namespace {

struct World
{
    Session session;
    std::unique_ptr<Session> admin;
    SessionContext context;
    PrintingMessages messages;
    Settings settings;
    StatementTrace trace;
    QString name; // a customer of the store, searched by name
};

World* g_world = nullptr;

// One look-up as the sales screen makes it; false on a database error.
bool lookUp(World& w, QString* code)
{
    bool ok = false;
    QString error;
    const QList<pos::sales::CustomerRow> rows =
        pos::sales::SearchCustomers(w.session, w.context.StoreCode, w.name, &ok, &error);
    if (!ok || rows.isEmpty())
        return false;
    *code = rows.first().number;
    pos::sales::CustomerPoints(w.session, *code, w.context.WorkDate, &ok, &error);
    return ok;
}

void BM_CustomerLookUp_LoggedAgainstBare_Paired(benchmark::State& state)
{
    World& w = *g_world;
    AppServices services{w.session, w.context, w.messages, w.settings, w.trace};
    qint64 floorNs = 0;
    qint64 loggedNs = 0;
    QElapsedTimer t;
    for (auto _ : state) {
        QString code;
        t.start();
        const bool bare = lookUp(w, &code);
        floorNs += t.nsecsElapsed();
        t.start();
        QString error;
        const bool logged =
            lookUp(w, &code) &&
            RecordCustomerAccess(services, kAccessShown, QStringLiteral("POS0000M"), code, 1, &error);
        loggedNs += t.nsecsElapsed();
        if (!bare || !logged) {
            state.SkipWithError(error.isEmpty() ? "look-up failed" : error.toUtf8().constData());
            return;
        }
    }
    ReportPaired(state, floorNs, loggedNs, "lookup_us", "logged_us");
}

} // namespace

BENCHMARK(BM_CustomerLookUp_LoggedAgainstBare_Paired)->Unit(benchmark::kMicrosecond)->MinTime(2);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    std::vector<char*> args = BenchArguments(argc, argv);
    int count = static_cast<int>(args.size()) - 1;
    benchmark::Initialize(&count, args.data());

    World world;
    g_world = &world;
    ConnectBenchSessions(world.session, &world.admin);
    world.context.StoreCode = world.admin ? world.session.loginStore() : QStringLiteral("S0001");
    world.context.WorkDate = QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));
    Statement first(world.session, QStringLiteral("SELECT 성명 FROM 공통고객정보 WHERE 주거래처매장 = :s "
                                                  "ORDER BY 고객코드"));
    first.bindText(QStringLiteral("s"), world.context.StoreCode);
    if (!first.open() || first.eof()) {
        std::fprintf(stderr, "no customer of store %s\n", world.context.StoreCode.toUtf8().constData());
        return 1;
    }
    world.name = first.text(0);
    std::printf("database: %s; store %s, customers named %s\n",
                BenchDatabase().displayUrl().toUtf8().constData(),
                world.context.StoreCode.toUtf8().constData(), world.name.toUtf8().constData());
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    return world.messages.errors == 0 ? 0 : 1;
}
