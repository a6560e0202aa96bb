// Product entry and slip posting against the bare database work they need:
// entry against the round trips of its two selects, posting a 20-line slip
// against its 20 bare inserts, commit and next-number select.
#include "BenchSupport.h"

#include "sales/SalesData.h"
#include "sales/TPOS0000MForm.h"

#include "db/Session.h"
#include "db/Settings.h"
#include "db/Statement.h"
#include "db/StatementTrace.h"

#include <QApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUuid>

#include <memory>
#include <random>

using namespace pos::app;
using namespace pos::db;
using namespace pos::sales;

namespace {

// State shared by the benchmarks, owned by main. Members are destroyed in reverse order, so the
// form goes before the trace, settings, messages, context and session it was built from, and the
// trace before its directory. A new member that the form uses belongs above it.
struct World
{
    Session session;
    // Under a store's login, the owner's session, which removes the rows a
    // benchmark wrote: the store may not delete its sales. Otherwise the one
    // session does it (on SQLite a second connection would wait for its lock).
    std::unique_ptr<Session> admin;
    // Falls back to the benchmark's own session while admin is null, so clearRows works unchanged
    // under both kinds of login.
    Session& owner() { return admin ? *admin : session; }
    // Where the benchmarks write: stores of their own as the owner; under a
    // store's login its own store, on two days the generated data never reaches.
    QString floorStore = QStringLiteral("FLOOR");
    // May equal postDate as long as the two stores differ. Under a store's login both stores are
    // the same, and main moves this date to 20991230, so that clearing one benchmark's rows leaves
    // the other's alone.
    QString floorDate = QStringLiteral("20991231");
    QString postStore = QStringLiteral("POSTD");
    QString postDate = QStringLiteral("20991231");
    SessionContext context;
    PrintingMessages messages;
    Settings settings;
    QTemporaryDir traceDir;
    std::unique_ptr<StatementTrace> trace;
    std::unique_ptr<TPOS0000MForm> form;
    // The fixed seed repeats the same draws from run to run. The benchmarks share the engine, so
    // the codes one of them gets depend on how many were drawn before it.
    std::mt19937 rng{7};
    int styles = 1000;

    // Builds a 13-character code from style (8), colour (2) and size (3). Style number 42 with
    // colour 20 and size 095 gives G0000042, 20, 095, joined as G000004220095. Products for styles
    // 1 to 1000 in these colours and sizes have to exist, or the look-ups find nothing.
    QString randomCode()
    {
        static const char* colours[] = {"10", "20", "30"};
        static const char* sizes[] = {"090", "095", "100", "105", "110"};
        const int s = std::uniform_int_distribution<int>(1, styles)(rng);
        return QStringLiteral("G%1").arg(s, 7, 10, QLatin1Char('0')) +
               QString::fromLatin1(colours[std::uniform_int_distribution<int>(0, 2)(rng)]) +
               QString::fromLatin1(sizes[std::uniform_int_distribution<int>(0, 4)(rng)]);
    }
};

// Benchmark functions receive nothing but their state, so they reach the World through this
// pointer. Main sets it before any benchmark runs.
World* g_world = nullptr;

// Deletes by store and day, whatever the slip number, so the pair must belong to the benchmark
// alone.
void clearRows(World& w, const QString& store, const QString& date)
{
    Statement st(w.owner(), QStringLiteral("DELETE FROM 영업판매 WHERE 매장코드 = :s AND 판매일자 = :d"));
    st.bindText(QStringLiteral("s"), store);
    st.bindText(QStringLiteral("d"), date);
    st.exec();
}

// The two selects of product entry through bare prepared queries: the floor.
class BareSelects
{
public:
    // Takes the SQL text from ItemLookup itself, so the floor follows a change to those selects.
    // Both queries are prepared here, outside the loops, which leaves just binding, execution and
    // fetching to be timed.
    explicit BareSelects(World& w) : m_w(w), m_detail(w.session.database()), m_prices(w.session.database())
    {
        ItemLookup shapes(w.session, *w.trace);
        // Qt wants forward-only mode set before a query is prepared. High precision has numbers
        // delivered as text rather than rounded to a double.
        for (QSqlQuery* q : {&m_detail, &m_prices}) {
            q->setForwardOnly(true);
            q->setNumericalPrecisionPolicy(QSql::HighPrecision);
        }
        m_detail.prepare(shapes.detailSql());
        m_prices.prepare(shapes.priceSql());
    }
    // Binds by position, so the order here must follow the placeholders in the two SQL texts. The
    // code is cut at 8, 2 and 3 characters, the way randomCode joins it.
    void run(const QString& code)
    {
        m_detail.bindValue(0, code.left(8));
        m_detail.bindValue(1, code.mid(8, 2));
        m_detail.bindValue(2, code.mid(10, 3));
        m_detail.exec();
        // Fetching each row is part of the round trip. DoNotOptimize keeps the compiler from
        // dropping a value that nobody uses.
        while (m_detail.next())
            benchmark::DoNotOptimize(m_detail.value(1));
        m_prices.bindValue(0, code.left(8));
        m_prices.bindValue(1, code.mid(8, 2));
        m_prices.bindValue(2, m_w.context.StoreCode);
        // A positional placeholder takes one value, so the work date is bound once for each of its
        // two places.
        m_prices.bindValue(3, m_w.context.WorkDate);
        m_prices.bindValue(4, m_w.context.WorkDate);
        m_prices.exec();
        while (m_prices.next())
            for (int c = 0; c < 10; ++c)
                benchmark::DoNotOptimize(m_prices.value(c));
    }

private:
    World& m_w;
    QSqlQuery m_detail;
    QSqlQuery m_prices;
};

void BM_ItemEntry_TwoBareSelects(benchmark::State& state)
{
    World& w = *g_world;
    // Preparing happens before the loop and stays out of the time; drawing the random code is
    // inside it.
    BareSelects bare(w);
    for (auto _ : state)
        bare.run(w.randomCode());
}

// Entry and floor alternate scan by scan, so that the ratio does not depend
// on what else the machine did between two separate benchmarks.
void BM_ItemEntry_PairedRatio(benchmark::State& state)
{
    World& w = *g_world;
    BareSelects bare(w);
    QLineEdit* input = w.form->findChild<QLineEdit*>(QStringLiteral("inputBox"));
    w.form->discardSlip();
    qint64 floorNs = 0;
    qint64 entryNs = 0;
    int lines = 0;
    QElapsedTimer t;
    for (auto _ : state) {
        const QString code = w.randomCode();
        t.start();
        bare.run(code);
        floorNs += t.nsecsElapsed();
        input->setText(code);
        t.start();
        w.form->processEnter();
        entryNs += t.nsecsElapsed();
        if (++lines == 20) {
            w.form->discardSlip();
            lines = 0;
        }
    }
    ReportPaired(state, floorNs, entryNs, "floor_us", "entry_us");
}

void BM_ItemEntry_ScanToLineWritten(benchmark::State& state)
{
    World& w = *g_world;
    QLineEdit* input = w.form->findChild<QLineEdit*>(QStringLiteral("inputBox"));
    w.form->discardSlip();
    int lines = 0;
    for (auto _ : state) {
        // The scanner types the code into the box; the entry starts at its Enter.
        state.PauseTiming();
        input->setText(w.randomCode());
        state.ResumeTiming();
        w.form->processEnter();
        if (++lines == 20) {
            state.PauseTiming();
            // The count has to be read before the slip is discarded, though it is judged only once
            // the clock runs again.
            const int added = w.form->slip().lineCount();
            w.form->discardSlip();
            lines = 0;
            state.ResumeTiming();
            // A scan that finds no product does less work and would make the entry look faster
            // than it is. Twenty scans must give twenty lines, even if a code was drawn twice.
            if (added != 20) {
                std::fprintf(stderr, "lines: %d\n", added);
                state.SkipWithError("a scan did not add a line");
                break;
            }
        }
    }
}

// Builds a slip through the look-ups without the form. The loop ends on the line count, so a
// product that adds no line is simply followed by another draw.
SaleSlip twentyLines(World& w)
{
    ItemLookup lookup(w.session, *w.trace);
    SaleSlip slip;
    while (slip.lineCount() < 20) {
        const QString code = w.randomCode();
        bool ok = false;
        const auto d = lookup.detail(code.left(8), code.mid(8, 2), code.mid(10, 3), &ok);
        const auto rows =
            lookup.prices(w.context.StoreCode, code.left(8), code.mid(8, 2), w.context.WorkDate, &ok);
        slip.addLine(code.mid(10, 3), d.sizePosition, d.brand, rows);
    }
    return slip;
}

// A 20-line slip's bare work: its 20 inserts in one transaction, the commit
// and the next-number select, through prepared queries.
class BareInserts
{
public:
    BareInserts(World& w, const SaleSlip& slip)
        : m_w(w), m_slip(slip), m_shape(w.session, SaleInsertSql(w.session.dialect().nowExpr())),
          m_insert(w.session.database()), m_next(w.session.database())
    {
        m_insert.prepare(m_shape.positionalSql());
        m_next.setForwardOnly(true);
        m_next.prepare(
            QStringLiteral("SELECT MAX(판매번호) FROM 영업판매 WHERE 판매일자 = ? AND 매장코드 = ?"));
    }
    ~BareInserts() { clearRows(m_w, m_w.floorStore, m_w.floorDate); }
    bool run()
    {
        bool ok = true;
        if (++m_slipNo % 9999 == 0)
            clearRows(m_w, m_w.floorStore, m_w.floorDate);
        // Every slip carries a key of its own, as the program's postings do
        // (the server keeps one slip per key and line).
        m_key = QUuid::createUuid().toString(QUuid::WithoutBraces);
        m_w.session.database().transaction();
        const QStringList& names = m_shape.parameterNames();
        for (int row = 1; row <= 20; ++row) {
            for (int i = 0; i < names.size(); ++i)
                m_insert.bindValue(i, value(names[i], row));
            ok = m_insert.exec() && ok;
        }
        m_w.session.database().commit();
        m_next.bindValue(0, m_w.floorDate);
        m_next.bindValue(1, m_w.floorStore);
        m_next.exec();
        m_next.next();
        return ok;
    }

private:
    QVariant value(const QString& name, int row) const
    {
        if (name == QStringLiteral("P_판매일자"))
            return m_w.floorDate;
        if (name == QStringLiteral("P_매장코드"))
            return m_w.floorStore;
        if (name == QStringLiteral("P_판매번호"))
            return QStringLiteral("%1").arg(m_slipNo % 10000, 4, 10, QLatin1Char('0'));
        if (name == QStringLiteral("P_판매연번"))
            return QStringLiteral("%1").arg(row, 4, 10, QLatin1Char('0'));
        if (name == QStringLiteral("P_품번"))
            return m_slip.cell(row, SaleSlip::Style);
        if (name == QStringLiteral("P_전표키"))
            return m_key;
        // Head office's voucher and shipment references stay empty, as the
        // program writes them (the server refuses a store's line that has them).
        if (name.startsWith(QStringLiteral("P_전표")) || name.startsWith(QStringLiteral("P_출고")))
            return QVariant();
        return QStringLiteral("1");
    }

    World& m_w;
    const SaleSlip& m_slip;
    Statement m_shape;
    QSqlQuery m_insert;
    QSqlQuery m_next;
    QString m_key;
    int m_slipNo = 0;
};

// The program's posting of a 20-line slip, numbered as the sales screen does.
class ProgramPosting
{
public:
    ProgramPosting(World& w, const SaleSlip& slip)
        : m_w(w), m_slip(slip), m_ctx(w.context), m_posting(w.session, context(), w.messages)
    {
        bool ok = false;
        m_number = NextSlipNumber(w.session, m_ctx.StoreCode, m_ctx.WorkDate, &ok);
    }
    ~ProgramPosting() { clearRows(m_w, m_w.postStore, m_w.postDate); }
    bool run()
    {
        if (++m_posted % 9999 == 0) {
            clearRows(m_w, m_w.postStore, m_w.postDate);
            m_number = QStringLiteral("0001");
        }
        const bool ok = m_posting.post(m_slip, QString(), &m_number) == SalePosting::Result::Posted;
        bool found = false;
        m_number = NextSlipNumber(m_w.session, m_ctx.StoreCode, m_ctx.WorkDate, &found);
        return ok;
    }

private:
    const SessionContext& context()
    {
        m_ctx.StoreCode = m_w.postStore;
        m_ctx.WorkDate = m_w.postDate;
        m_ctx.ClosingDate = QStringLiteral("20000101");
        return m_ctx;
    }

    World& m_w;
    const SaleSlip& m_slip;
    SessionContext m_ctx;
    SalePosting m_posting;
    QString m_number;
    int m_posted = 0;
};

// One of the two alone, for its absolute time per slip.
template <class Posting> void PostingAlone(benchmark::State& state)
{
    World& w = *g_world;
    const SaleSlip slip = twentyLines(w);
    Posting posting(w, slip);
    for (auto _ : state)
        if (!posting.run())
            state.SkipWithError("posting failed");
}

void BM_Posting20_BareInserts(benchmark::State& state)
{
    PostingAlone<BareInserts>(state);
}
void BM_Posting20_SalePosting(benchmark::State& state)
{
    PostingAlone<ProgramPosting>(state);
}

// Posting and its floor alternate slip by slip in one loop, so that the ratio
// does not depend on what the machine or the server did between two separate
// benchmarks (checkpoints, autovacuum, another program).
void BM_Posting20_PairedRatio(benchmark::State& state)
{
    World& w = *g_world;
    const SaleSlip slip = twentyLines(w);
    BareInserts bare(w, slip);
    ProgramPosting posting(w, slip);
    qint64 floorNs = 0;
    qint64 postNs = 0;
    QElapsedTimer t;
    for (auto _ : state) {
        t.start();
        const bool bareOk = bare.run();
        floorNs += t.nsecsElapsed();
        t.start();
        const bool postOk = posting.run();
        postNs += t.nsecsElapsed();
        if (!bareOk || !postOk) {
            state.SkipWithError("a posting failed");
            break;
        }
    }
    ReportPaired(state, floorNs, postNs, "floor_us", "post_us");
}

} // namespace

BENCHMARK(BM_ItemEntry_TwoBareSelects)->Unit(benchmark::kMicrosecond)->MinTime(1);
BENCHMARK(BM_ItemEntry_PairedRatio)->Unit(benchmark::kMicrosecond)->MinTime(2);
BENCHMARK(BM_ItemEntry_ScanToLineWritten)->Unit(benchmark::kMicrosecond)->MinTime(1);
BENCHMARK(BM_Posting20_BareInserts)->Unit(benchmark::kMicrosecond)->MinTime(1);
BENCHMARK(BM_Posting20_SalePosting)->Unit(benchmark::kMicrosecond)->MinTime(1);
BENCHMARK(BM_Posting20_PairedRatio)->Unit(benchmark::kMicrosecond)->MinTime(2);

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::vector<char*> args = BenchArguments(argc, argv);
    int count = static_cast<int>(args.size()) - 1;
    benchmark::Initialize(&count, args.data());

    World world;
    g_world = &world;
    ConnectBenchSessions(world.session, &world.admin);
    if (world.admin) {
        world.floorStore = world.postStore = world.session.loginStore();
        world.floorDate = QStringLiteral("20991230");
    }
    world.context.StoreCode = QStringLiteral("S0001");
    world.context.WorkDate = QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));
    world.context.ClosingDate = QStringLiteral("20000101");
    world.context.barcodeLayout = {1, 8, 9, 2, 11, 3};
    world.context.tax = {QStringLiteral("1"), QStringLiteral("0"), QStringLiteral("1")};
    world.context.SlipNumber = QStringLiteral("0001");
    world.trace = std::make_unique<StatementTrace>(
        qEnvironmentVariableIsSet("POS_BENCH_NO_TRACE") ? QString() : world.traceDir.path());
    world.form = std::make_unique<TPOS0000MForm>(world.session, world.context, world.messages, world.settings,
                                                 *world.trace);
    std::printf("database: %s\n", BenchDatabase().displayUrl().toUtf8().constData());

    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatio("item entry: scan to line written / two selects",
                        "BM_ItemEntry_ScanToLineWritten/min_time:1.000",
                        "BM_ItemEntry_TwoBareSelects/min_time:1.000");
    world.form.reset();
    return world.messages.errors == 0 ? 0 : 1;
}
