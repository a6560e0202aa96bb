// The counter's journal against the work it adds to: each measurement is
// paired with its floor in the same loop, alternating, so the ratio does not
// depend on what the machine or the server did between two benchmarks.
//   F10 with the journal (take, post, mark) / F10 without it (post)
//   offline F10 (take) / a bare SQLite transaction of the same rows
//   draining a 1,000-slip journal / posting the same slips directly
#include "BenchSupport.h"

#include "app/SessionContext.h"
#include "journal/JournalState.h"
#include "journal/SaleJournal.h"
#include "journal/SlipSender.h"
#include "sales/JournalPosting.h"
#include "sales/SalesData.h"

#include "db/Books.h"
#include "db/Session.h"
#include "db/Statement.h"
#include "db/StatementTrace.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <memory>
#include <optional>
#include <random>

using namespace pos::app;
using namespace pos::db;
using namespace pos::journal;
using namespace pos::sales;

namespace {

struct World
{
    Session session;
    std::unique_ptr<Session> admin; // the owner's, under a store's login: it clears the rows written
    Session& owner() { return admin ? *admin : session; }
    // A store of the generated data, which the server's statistics know: for
    // a store they have never seen, PostgreSQL reads the day's highest slip
    // number by scanning every row of the store through another index, a
    // scan that grows with each slip the benchmark posts (5 ms a slip after a
    // few thousand), in the floor and the measured alike. Its days here
    // (2099) are never generated, so clearing them touches nothing else.
    QString store = QStringLiteral("S0001");
    SessionContext context;
    PrintingMessages messages;
    StatementTrace trace;
    QTemporaryDir dir{QDir::tempPath() + QStringLiteral("/pos-journal-bench-XXXXXX")};
    std::mt19937 rng{11};
    int styles = 1000;
};

World* g_world = nullptr;

void clearRows(World& w, const QString& date)
{
    Statement st(w.owner(), QStringLiteral("DELETE FROM 영업판매 WHERE 매장코드 = :s AND 판매일자 = :d"));
    st.bindText(QStringLiteral("s"), w.store);
    st.bindText(QStringLiteral("d"), date);
    st.exec();
}

SaleSlip slipOf(World& w, int lines)
{
    ItemLookup lookup(w.session, w.trace);
    SaleSlip slip;
    static const char* colours[] = {"10", "20", "30"};
    static const char* sizes[] = {"090", "095", "100", "105", "110"};
    while (slip.lineCount() < lines) {
        const QString style = QStringLiteral("G%1").arg(
            std::uniform_int_distribution<int>(1, w.styles)(w.rng), 7, 10, QLatin1Char('0'));
        const QString colour = QString::fromLatin1(colours[std::uniform_int_distribution<int>(0, 2)(w.rng)]);
        const QString size = QString::fromLatin1(sizes[std::uniform_int_distribution<int>(0, 4)(w.rng)]);
        bool ok = false;
        const auto d = lookup.detail(style, colour, size, &ok);
        const auto rows = lookup.prices(QStringLiteral("S0001"), style, colour, w.context.WorkDate, &ok);
        slip.addLine(size, d.sizePosition, d.brand, rows);
    }
    return slip;
}

// A context of the benchmark's own store and a day the generated data never reaches.
SessionContext contextFor(World& w, const QString& date)
{
    SessionContext c = w.context;
    c.StoreCode = w.store;
    c.WorkDate = date;
    return c;
}

// F10 of a 20-line slip with the journal (taken, posted, marked posted, next
// number read) against F10 without it (posted, next number read), slip by slip.
void BM_F10_JournalAgainstDirect_Paired(benchmark::State& state)
{
    World& w = *g_world;
    const SaleSlip slip = slipOf(w, 20);
    const QString directDate = QStringLiteral("20991228");
    const QString journalDate = QStringLiteral("20991229");
    const SessionContext directCtx = contextFor(w, directDate);
    const SessionContext journalCtx = contextFor(w, journalDate);
    SalePosting direct(w.session, directCtx, w.messages);
    SalePosting viaJournal(w.session, journalCtx, w.messages);
    SaleJournal journal;
    QString error;
    if (!journal.open(w.dir.filePath(QStringLiteral("online.db")), &error)) {
        state.SkipWithError(error.toUtf8().constData());
        return;
    }
    JournalState online(&journal);
    online.setStore(w.store);
    online.setOnline(true);
    JournalPosting posting(viaJournal, w.session, journalCtx, w.messages, &journal, &online);
    bool ok = false;
    QString directNo = pos::sales::NextSlipNumber(w.session, w.store, directDate, &ok);
    QString journalNo = pos::sales::NextSlipNumber(w.session, w.store, journalDate, &ok);
    posting.setServerNext(journalNo);
    qint64 floorNs = 0;
    qint64 journalNs = 0;
    int n = 0;
    QElapsedTimer t;
    for (auto _ : state) {
        if (++n % 9000 == 0) {
            state.PauseTiming();
            clearRows(w, directDate);
            clearRows(w, journalDate);
            directNo = journalNo = QStringLiteral("0001");
            posting.setServerNext(journalNo);
            state.ResumeTiming();
        }
        t.start();
        const bool directOk = direct.post(slip, QString(), &directNo) == SalePosting::Result::Posted;
        directNo = pos::sales::NextSlipNumber(w.session, w.store, directDate, &ok);
        floorNs += t.nsecsElapsed();
        t.start();
        const bool journalOk = posting.post(slip, QString(), &journalNo) == JournalPosting::Result::Posted;
        journalNo = pos::sales::NextSlipNumber(w.session, w.store, journalDate, &ok);
        posting.setServerNext(journalNo);
        journalNs += t.nsecsElapsed();
        if (!directOk || !journalOk) {
            state.SkipWithError("a posting failed");
            break;
        }
    }
    clearRows(w, directDate);
    clearRows(w, journalDate);
    ReportPaired(state, floorNs, journalNs, "direct_us", "journal_us");
}

// The clerk's F10 of a 20-line slip as the program posts it (taken into the
// journal, posted, marked posted, next number read) with the server keeping
// the books against the same without them, slip by slip: the second is
// posted on a connection of its own on which the books' triggers do not
// fire (session_replication_role = replica, set once: changing it empties
// the server's plan caches, which would be measured with it), as the owner,
// a superuser, may set it. PostgreSQL with the books on only.
void BM_F10_WithBooksAgainstWithout_Paired(benchmark::State& state)
{
    World& w = *g_world;
    Session without;
    QSqlQuery role(w.session.database());
    if (w.session.dialect().kind() != Dialect::Kind::PostgreSQL || w.admin ||
        !role.exec(QStringLiteral("SHOW is_superuser")) || !role.next() ||
        role.value(0).toString() != QLatin1String("on") || !BooksEnabled(w.session) ||
        !without.connect(BenchDatabase()) ||
        !QSqlQuery(without.database()).exec(QStringLiteral("SET session_replication_role = replica"))) {
        state.SkipWithError("needs PostgreSQL with the books on, as the owner (a superuser)");
        return;
    }
    const SaleSlip slip = slipOf(w, 20);
    // One F10 on a session: the posting, its journal and the day's numbers.
    struct Counter
    {
        Counter(World& w, Session& s, const QString& date, const QString& file)
            : session(s), date(date), ctx(contextFor(w, date)), server(s, ctx, w.messages), online(&journal)
        {
            QString error;
            opened = journal.open(w.dir.filePath(file), &error);
            online.setStore(w.store);
            online.setOnline(true);
            posting = std::make_unique<JournalPosting>(server, s, ctx, w.messages, &journal, &online);
            bool ok = false;
            number = pos::sales::NextSlipNumber(s, w.store, date, &ok);
            posting->setServerNext(number);
        }
        bool f10(const SaleSlip& slip)
        {
            bool ok = false;
            const bool posted = posting->post(slip, QString(), &number) == JournalPosting::Result::Posted;
            number = pos::sales::NextSlipNumber(session, ctx.StoreCode, date, &ok);
            posting->setServerNext(number);
            return posted;
        }
        Session& session;
        QString date;
        SessionContext ctx;
        SalePosting server;
        SaleJournal journal;
        JournalState online;
        std::unique_ptr<JournalPosting> posting;
        QString number;
        bool opened = false;
    };
    const QString withDate = QStringLiteral("20991226");
    const QString withoutDate = QStringLiteral("20991227");
    Counter with(w, w.session, withDate, QStringLiteral("with-books.db"));
    Counter plain(w, without, withoutDate, QStringLiteral("without-books.db"));
    if (!with.opened || !plain.opened) {
        state.SkipWithError("the journal did not open");
        return;
    }
    qint64 withoutNs = 0;
    qint64 withNs = 0;
    int n = 0;
    QElapsedTimer t;
    for (auto _ : state) {
        if (++n % 9000 == 0) {
            state.PauseTiming();
            for (Counter* c : {&with, &plain}) {
                clearRows(w, c->date);
                c->number = QStringLiteral("0001");
                c->posting->setServerNext(c->number);
            }
            state.ResumeTiming();
        }
        t.start();
        const bool withOk = with.f10(slip);
        withNs += t.nsecsElapsed();
        t.start();
        const bool withoutOk = plain.f10(slip);
        withoutNs += t.nsecsElapsed();
        if (!withOk || !withoutOk) {
            state.SkipWithError("a posting failed");
            break;
        }
    }
    // The slips posted without the books leave with the others, and the
    // books of those days are rebuilt from what is left (nothing).
    clearRows(w, withDate);
    clearRows(w, withoutDate);
    QString error;
    if (!EnableBooks(w.session, withDate, {}, &error))
        state.SkipWithError(error.toUtf8().constData());
    ReportPaired(state, withoutNs, withNs, "without_us", "with_us");
}

// The bare work of taking a slip: one SQLite transaction (WAL,
// synchronous=FULL) of its slip row and its lines, through prepared queries.
class BareSqlite
{
public:
    explicit BareSqlite(const QString& path) : m_name(QStringLiteral("bare-journal"))
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        db.setDatabaseName(path);
        db.open();
        QSqlQuery q(db);
        q.exec(QStringLiteral("PRAGMA journal_mode=WAL"));
        q.exec(QStringLiteral("PRAGMA synchronous=FULL"));
        QStringList cols;
        for (const QString& c : SaleColumns())
            cols << c + QStringLiteral(" TEXT");
        q.exec(QStringLiteral(
            "CREATE TABLE slips (k TEXT PRIMARY KEY, store TEXT, d TEXT, p TEXT, st TEXT, t TEXT)"));
        q.exec(QStringLiteral("CREATE TABLE lines (%1)").arg(cols.join(QStringLiteral(", "))));
        m_slip.emplace(db);
        m_slip->prepare(QStringLiteral("INSERT INTO slips VALUES (?, ?, ?, ?, ?, ?)"));
        m_lines.emplace(db);
    }
    ~BareSqlite()
    {
        m_slip.reset();
        m_lines.reset();
        QSqlDatabase::removeDatabase(m_name);
    }
    bool run(const JournalSlip& slip, const QString& key)
    {
        QSqlDatabase db = QSqlDatabase::database(m_name, false);
        if (m_preparedFor != slip.rows.size()) {
            QStringList rows;
            const QString one = QStringLiteral("(") +
                                QStringList(SaleColumns().size(), QStringLiteral("?")).join(',') +
                                QStringLiteral(")");
            for (qsizetype i = 0; i < slip.rows.size(); ++i)
                rows << one;
            m_lines->prepare(QStringLiteral("INSERT INTO lines VALUES ") + rows.join(','));
            m_preparedFor = slip.rows.size();
        }
        db.transaction();
        for (int i = 0; i < 6; ++i)
            m_slip->bindValue(i, i == 0 ? key : slip.store);
        bool ok = m_slip->exec();
        int p = 0;
        for (const QStringList& row : slip.rows)
            for (const QString& v : row)
                m_lines->bindValue(p++, v);
        ok = m_lines->exec() && ok;
        return db.commit() && ok;
    }
    void clear()
    {
        QSqlQuery q(QSqlDatabase::database(m_name, false));
        q.exec(QStringLiteral("DELETE FROM lines"));
        q.exec(QStringLiteral("DELETE FROM slips"));
    }

private:
    QString m_name;
    std::optional<QSqlQuery> m_slip;
    std::optional<QSqlQuery> m_lines;
    qsizetype m_preparedFor = -1;
};

// Offline F10 of a 20-line slip (checks, rows built, taken, next provisional
// number) against the bare SQLite transaction of the same rows.
void BM_OfflineF10_AgainstBareSqlite_Paired(benchmark::State& state)
{
    World& w = *g_world;
    const SaleSlip slip = slipOf(w, 20);
    const SessionContext ctx = contextFor(w, QStringLiteral("20991227"));
    SalePosting checks(w.session, ctx, w.messages);
    SaleJournal journal;
    QString error;
    const QString path = w.dir.filePath(QStringLiteral("offline.db"));
    QFile::remove(path);
    if (!journal.open(path, &error)) {
        state.SkipWithError(error.toUtf8().constData());
        return;
    }
    JournalState offline(&journal);
    offline.setStore(w.store);
    offline.setOnline(false);
    JournalPosting posting(checks, w.session, ctx, w.messages, &journal, &offline);
    posting.setServerNext(QStringLiteral("0001"));
    BareSqlite bare(w.dir.filePath(QStringLiteral("bare.db")));
    const JournalSlip rows = MakeJournalSlip(slip, QString(), ctx, NewSlipKey());
    QSqlDatabase cleaner = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("cleaner"));
    cleaner.setDatabaseName(path);
    cleaner.open();
    qint64 floorNs = 0;
    qint64 takeNs = 0;
    int n = 0;
    QElapsedTimer t;
    QString number = QStringLiteral("0001");
    for (auto _ : state) {
        // A day's worth of slips at most waits in a counter's journal.
        if (++n % 200 == 0) {
            state.PauseTiming();
            QSqlQuery q(cleaner);
            q.exec(QStringLiteral("DELETE FROM journal_lines"));
            q.exec(QStringLiteral("DELETE FROM journal_slips"));
            bare.clear();
            number = QStringLiteral("0001");
            state.ResumeTiming();
        }
        t.start();
        const bool bareOk = bare.run(rows, NewSlipKey());
        floorNs += t.nsecsElapsed();
        t.start();
        const bool taken = posting.post(slip, QString(), &number) == JournalPosting::Result::Taken;
        takeNs += t.nsecsElapsed();
        if (!bareOk || !taken) {
            state.SkipWithError("a take failed");
            break;
        }
    }
    cleaner = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("cleaner"));
    ReportPaired(state, floorNs, takeNs, "bare_us", "take_us");
}

// Draining a journal of 1,000 three-line slips (the sender's pass) against
// posting the same slips directly through the same poster, alternately first.
void BM_Drain1000_AgainstDirect_Paired(benchmark::State& state)
{
    World& w = *g_world;
    const QString drainDate = QStringLiteral("20991226");
    const QString directDate = QStringLiteral("20991225");
    const SessionContext drainCtx = contextFor(w, drainDate);
    const SessionContext directCtx = contextFor(w, directDate);
    QList<SaleSlip> slips;
    for (int i = 0; i < 1000; ++i)
        slips << slipOf(w, 3);
    SlipPoster poster(w.session);
    qint64 floorNs = 0;
    qint64 drainNs = 0;
    int round = 0;
    QElapsedTimer t;
    for (auto _ : state) {
        state.PauseTiming();
        clearRows(w, drainDate);
        clearRows(w, directDate);
        const QString path = w.dir.filePath(QStringLiteral("drain.db"));
        SaleJournal journal;
        QString error;
        bool taken = journal.open(path, &error);
        QList<JournalSlip> directSlips;
        for (const SaleSlip& s : slips) {
            JournalSlip j = MakeJournalSlip(s, QString(), drainCtx, NewSlipKey());
            taken = taken && journal.take(j, &error);
            directSlips << MakeJournalSlip(s, QString(), directCtx, NewSlipKey());
        }
        if (!taken) {
            state.SkipWithError(error.toUtf8().constData());
            break;
        }
        SlipSender sender(w.session, journal, w.store);
        state.ResumeTiming();
        auto drain = [&] {
            t.start();
            const SlipSender::Pass pass = sender.sendPending();
            drainNs += t.nsecsElapsed();
            return pass.end == SlipSender::End::Done && pass.posted == 1000;
        };
        auto directly = [&] {
            t.start();
            int stored = 0;
            for (const JournalSlip& s : directSlips)
                stored += poster.post(s, QString(), false).stored() ? 1 : 0;
            floorNs += t.nsecsElapsed();
            return stored == 1000;
        };
        const bool ok = (round++ % 2 == 0) ? (drain() && directly()) : (directly() && drain());
        if (!ok) {
            state.SkipWithError("a slip was not stored");
            break;
        }
        state.PauseTiming();
        journal.close();
        for (const char* suffix : {"", "-wal", "-shm"})
            QFile::remove(path + QString::fromLatin1(suffix));
        state.ResumeTiming();
    }
    clearRows(w, drainDate);
    clearRows(w, directDate);
    ReportPaired(state, floorNs, drainNs, "direct_ms_x1000", "drain_ms_x1000");
}

} // namespace

BENCHMARK(BM_F10_JournalAgainstDirect_Paired)->Unit(benchmark::kMicrosecond)->MinTime(2);
BENCHMARK(BM_F10_WithBooksAgainstWithout_Paired)->Unit(benchmark::kMicrosecond)->MinTime(2);
BENCHMARK(BM_OfflineF10_AgainstBareSqlite_Paired)->Unit(benchmark::kMicrosecond)->MinTime(2);
BENCHMARK(BM_Drain1000_AgainstDirect_Paired)->Unit(benchmark::kMillisecond)->Iterations(4);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    std::vector<char*> args = BenchArguments(argc, argv);
    int count = static_cast<int>(args.size()) - 1;
    benchmark::Initialize(&count, args.data());

    World world;
    g_world = &world;
    ConnectBenchSessions(world.session, &world.admin);
    if (world.admin) {
        world.store = world.session.loginStore();
    }
    // Statistics as a server that has been running has them (the data was
    // generated just now, perhaps before autovacuum looked at it).
    if (world.owner().dialect().kind() == Dialect::Kind::PostgreSQL) {
        QSqlQuery analyze(world.owner().database());
        analyze.exec(QStringLiteral("ANALYZE 영업판매"));
    }
    world.context.StoreCode = QStringLiteral("S0001");
    world.context.WorkDate = QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));
    world.context.ClosingDate = QStringLiteral("20000101");
    world.context.tax = {QStringLiteral("1"), QStringLiteral("0"), QStringLiteral("1")};
    std::printf("database: %s; journal in %s\n", BenchDatabase().displayUrl().toUtf8().constData(),
                world.dir.path().toUtf8().constData());
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    return world.messages.errors == 0 ? 0 : 1;
}
