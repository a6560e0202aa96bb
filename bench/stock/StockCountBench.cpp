// Stock-taking at the size of a real count: a scan into a count that already
// holds 3,000 lines against the bare round trips of its look-ups (and the same
// at the start of a count, to show that the grid's size costs nothing), and
// saving 3,000 lines against bare multi-row inserts of the same rows. Each
// measured step alternates with its floor in the same loop, so that the
// ratios do not depend on what else the machine did meanwhile.
#include "BenchSupport.h"

#include "app/AppServices.h"
#include "db/Session.h"
#include "db/Settings.h"
#include "db/StatementTrace.h"
#include "stock/StockCount.h"
#include "stock/TPOS1060MForm.h"

#include <QApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QProgressBar>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>
#include <random>

using namespace pos::db;
using namespace pos::app;
using namespace pos::stock;

namespace {

// Also the index in the shuffled codes where products outside the filled counts begin: 0 to 2999
// fill a count, and BM_ScanNewProduct takes its new products from 3000 on.
constexpr int kCountLines = 3000;
// DeleteSaved finds the rows to remove by this date alone, so the bare inserts and the measured
// save must both write under it.
const QString kSaveDate = QStringLiteral("20991231");

// Lives in main for the whole run and is reached through g_world, because benchmark functions
// receive only their State.
struct World
{
    Session session;
    SessionContext context;
    PrintingMessages messages;
    Settings settings;
    StatementTrace trace;
    // Declared after the members it is built from, so it is destroyed before them.
    std::unique_ptr<AppServices> services;
    QStringList codes; // every product of the generated data, in a fixed random order
};

World* g_world = nullptr;

// Running sums over one benchmark's steps, in nanoseconds. Both sides of a step are added
// together, so the ratio of the sums is the ratio of the averages.
struct Paired
{
    qint64 floorNs = 0;
    qint64 measuredNs = 0;
    qint64 steps = 0;
};
// Keyed by the label printed at the end. A repeated benchmark adds to its existing entry, and a
// reference to an entry stays valid when others are inserted.
std::map<std::string, Paired> g_paired;

// The look-ups a scan makes, as bare prepared queries: the product, then
// (for a product new to the count) its price row.
class BareLookups
{
public:
    // Prepares both statements once, before any timing, so that a measured look-up consists of
    // binding, executing and fetching only.
    explicit BareLookups(World& w) : m_w(w), m_product(w.session.database()), m_price(w.session.database())
    {
        for (QSqlQuery* q : {&m_product, &m_price}) {
            q->setForwardOnly(true);
            // Keeps decimals at full precision instead of passing them through a double.
            q->setNumericalPrecisionPolicy(QSql::HighPrecision);
        }
        m_product.prepare(QStringLiteral(
            "SELECT d.품번 AS 품번, d.색상 AS 색상, d.사이즈위치 AS 사이즈위치, d.사이즈 AS 사이즈, "
            "m.사이즈구분 AS 사이즈구분, m.현판매가 AS 현판매가 FROM 영업작지디테일 d "
            "JOIN 영업작지마스터 m ON m.품번 = d.품번 AND m.차수 = d.차수 "
            "WHERE m.품번 = ? AND d.색상 = ? AND d.사이즈 LIKE ? ORDER BY d.차수"));
        // The label expression goes into the text through %1, and the question marks are bound by
        // position. The work date therefore fills two of them, one for each end of the price's
        // period.
        m_price.prepare(
            QStringLiteral("SELECT 판매구분, %1 AS 판매구분명, 매장수수료율, 중간수수료율, 할인율, "
                           "최초판매단가, 현판매단가, 균일품번, 균일색상 FROM 영업제품단가 "
                           "WHERE 매장코드 = ? AND 품번 = ? AND 색상 = ? AND 판매구분 <> '1' "
                           "AND 가격적용시작일 <= ? AND 가격적용종료일 >= ? ORDER BY 판매구분 DESC")
                .arg(SaleKindLabelSql(QStringLiteral("판매구분"))));
    }
    // A code is 8 characters of style, 2 of colour and 3 of size: G00000121009 followed by 5
    // splits into G0000012, 10 and 095. The cuts agree with the barcodeLayout set in main.
    void product(const QString& code)
    {
        m_product.bindValue(0, code.left(8));
        m_product.bindValue(1, code.mid(8, 2));
        m_product.bindValue(2, code.mid(10, 3));
        m_product.exec();
        // Reading each column counts the fetching and conversion as part of the floor, and
        // DoNotOptimize stops the compiler from dropping values nobody uses.
        while (m_product.next())
            for (int c = 0; c < 6; ++c)
                benchmark::DoNotOptimize(m_product.value(c));
    }
    // Takes the same full code as product() but leaves the size out, as price rows are selected by
    // store, style and colour.
    void price(const QString& code)
    {
        m_price.bindValue(0, m_w.context.StoreCode);
        m_price.bindValue(1, code.left(8));
        m_price.bindValue(2, code.mid(8, 2));
        m_price.bindValue(3, m_w.context.WorkDate);
        m_price.bindValue(4, m_w.context.WorkDate);
        m_price.exec();
        while (m_price.next())
            for (int c = 0; c < 9; ++c)
                benchmark::DoNotOptimize(m_price.value(c));
    }

private:
    World& m_w;
    QSqlQuery m_product;
    QSqlQuery m_price;
};

// A stock-count screen on count number 0001 holding the first `lines` products.
std::unique_ptr<TPOS1060MForm> CountScreen(World& w, int lines)
{
    // Fills the count through the screen's own scan, one code at a time, before the caller starts
    // timing. The caller must keep lines within the number of loaded codes and check the resulting
    // line count, as nothing is checked here.
    auto form = std::make_unique<TPOS1060MForm>(*w.services);
    form->findChild<QLineEdit*>(QStringLiteral("countNumber"))->setText(QStringLiteral("0001"));
    QLineEdit* barcode = form->findChild<QLineEdit*>(QStringLiteral("barcode"));
    for (int i = 0; i < lines; ++i) {
        barcode->setText(w.codes[i]);
        form->scanBarcode();
    }
    return form;
}

// A product new to the count: two look-ups, a line written, totals shown.
void BM_ScanNewProduct(benchmark::State& state)
{
    World& w = *g_world;
    const int lines = static_cast<int>(state.range(0));
    auto form = CountScreen(w, lines);
    // A code that was refused, or that fell on an existing line, would leave the count shorter
    // than its label says.
    if (form->sheet().countedLines() != lines) {
        state.SkipWithError("the count was not filled");
        return;
    }
    QLineEdit* barcode = form->findChild<QLineEdit*>(QStringLiteral("barcode"));
    BareLookups bare(w);
    Paired& p = g_paired["scan of a new product, count of " + std::to_string(lines)];
    QElapsedTimer t;
    // Starting past the largest filled count keeps each scanned product new. The 300 iterations
    // use codes 3000 to 3299, and both count sizes scan the same ones. A wrap round the end of the
    // list would reach codes already counted.
    int next = kCountLines;
    for (auto _ : state) {
        const QString code = w.codes[next++ % w.codes.size()];
        t.start();
        bare.product(code);
        bare.price(code);
        p.floorNs += t.nsecsElapsed();
        // Filling the box stays outside both timings; the measured part is scanBarcode alone.
        barcode->setText(code);
        t.start();
        form->scanBarcode();
        p.measuredNs += t.nsecsElapsed();
        ++p.steps;
    }
    // Each iteration must have added exactly one line: a count of 3000 ends at 3300 after 300
    // scans.
    if (form->sheet().countedLines() != lines + static_cast<int>(state.iterations()))
        state.SkipWithError("a scan did not add a line");
    state.counters["lines_at_end"] = form->sheet().countedLines();
}

// A product already on the count: one look-up, its line raised by one.
void BM_ScanRepeatedProduct(benchmark::State& state)
{
    World& w = *g_world;
    const int lines = static_cast<int>(state.range(0));
    auto form = CountScreen(w, lines);
    QLineEdit* barcode = form->findChild<QLineEdit*>(QStringLiteral("barcode"));
    BareLookups bare(w);
    Paired& p = g_paired["repeated scan, count of " + std::to_string(lines)];
    std::mt19937 rng(11);
    QElapsedTimer t;
    for (auto _ : state) {
        // Draws only from the codes that filled the count, so each scan meets an existing line.
        // This needs lines to be at least 1.
        const QString code = w.codes[std::uniform_int_distribution<int>(0, lines - 1)(rng)];
        t.start();
        // The floor has no price look-up here, because a product already on the count is not
        // priced again.
        bare.product(code);
        p.floorNs += t.nsecsElapsed();
        barcode->setText(code);
        t.start();
        form->scanBarcode();
        p.measuredNs += t.nsecsElapsed();
        ++p.steps;
    }
    // The number of lines must be unchanged while the total quantity has grown beyond the one
    // apiece of the filling, here 3000.
    if (form->sheet().countedLines() != lines || form->sheet().totalQuantity() <= Fixed4::fromInt(lines))
        state.SkipWithError("a repeated scan did not raise its line");
}

// The order is shared with RowsOf, which lists its values in the same sequence, and with
// BareInserts::run, which replaces index 4, the count number. A column added or moved here must
// change in both.
const QStringList kColumns = {"실사일자",     "거래처구분",     "거래처코드", "브랜드",     "실사번호",
                              "실사순번",     "판매구분",       "확정여부",   "단수구분",   "부가세구분",
                              "부가세처리",   "품번",           "색상",       "사이즈위치", "사이즈",
                              "실사수량",     "실사판매금액",   "판매단가",   "수수료율",   "공급단가",
                              "실사공급금액", "실사부가세금액", "입력사번"};

// The rows a save of `sheet` stores, as plain values for bare inserts.
QVector<QVariantList> RowsOf(World& w, const CountSheet& sheet)
{
    QVector<QVariantList> rows;
    // Sheet rows count from 1, and rows without a style are left out. The sequence number is taken
    // from the sheet row, so skipped rows leave gaps: row 7 is stored as 000007 even if row 6 was
    // empty.
    for (int r = 1; r <= sheet.lastRow(); ++r) {
        if (!sheet.hasStyle(r))
            continue;
        // The figures are worked out here, ahead of the timed loop, so the floor holds database
        // work only.
        const CountLineFigures f = FiguresOfLine(sheet, r, w.context.tax);
        const QString style = sheet.cell(r, CountCol::Style);
        rows.append({kSaveDate,
                     "M",
                     "FLOOR",
                     style.left(1),
                     "0000",
                     QStringLiteral("%1").arg(r, 6, 10, QLatin1Char('0')),
                     "0",
                     "0",
                     w.context.tax.단수구분,
                     w.context.tax.부가세구분,
                     w.context.tax.부가세처리,
                     style,
                     sheet.cell(r, CountCol::Colour),
                     sheet.cell(r, CountCol::SizePosition),
                     sheet.cell(r, CountCol::Size),
                     f.quantity.toPlainString(),
                     f.amount.toPlainString(),
                     f.price.toPlainString(),
                     f.rate.toPlainString(),
                     f.unitSupplyPrice.toPlainString(),
                     f.supplyAmount.toPlainString(),
                     f.vat.toPlainString(),
                     "FLOOR"});
    }
    return rows;
}

// Bare multi-row inserts of the same rows in one transaction: 500 rows a
// statement, as the store's inserter sends them.
class BareInserts
{
public:
    // One query keeps the statement for full batches and the other the one for a shorter last
    // batch, so neither has to be prepared again when the sizes alternate.
    explicit BareInserts(World& w) : m_w(w), m_full(w.session.database()), m_rest(w.session.database()) {}
    bool run(const QVector<QVariantList>& rows, const QString& number)
    {
        QSqlDatabase db = m_w.session.database();
        db.transaction();
        // 3000 rows give six full batches and never touch m_rest; 3200 would add a seventh of 200
        // rows. With no rows the loop is skipped and an empty transaction is committed.
        for (qsizetype start = 0; start < rows.size(); start += kPerStatement) {
            const int n = static_cast<int>(std::min<qsizetype>(kPerStatement, rows.size() - start));
            QSqlQuery& q = n == kPerStatement ? m_full : m_rest;
            // The comparison picks the slot, 0 for m_full and 1 for m_rest. A statement is
            // prepared on first use and again only when its row count changes.
            if (n != m_prepared[&q == &m_rest]) {
                q.prepare(sqlFor(n));
                m_prepared[&q == &m_rest] = n;
            }
            // The placeholder index runs on across the rows of a batch: with 23 columns, the
            // second row starts at 23. Column 4 takes this run's number in place of the 0000 from
            // RowsOf.
            int i = 0;
            for (int r = 0; r < n; ++r) {
                const QVariantList& row = rows[start + r];
                for (int c = 0; c < row.size(); ++c)
                    q.bindValue(i++, c == 4 ? QVariant(number) : row[c]);
            }
            // A failed batch undoes the earlier ones too, so a run stores either all its rows or
            // none.
            if (!q.exec()) {
                std::fprintf(stderr, "bare insert: %s\n", q.lastError().text().toUtf8().constData());
                db.rollback();
                return false;
            }
        }
        return db.commit();
    }

private:
    static constexpr int kPerStatement = 500;
    QString sqlFor(int rows) const
    {
        // The entry time has no placeholder: the database's own current-time expression closes
        // each row. For two rows the text ends in two groups, each of 23 question marks and that
        // expression.
        QString sql = QStringLiteral("INSERT INTO 영업재고실사일계 (%1, 입력일) VALUES ")
                          .arg(kColumns.join(QStringLiteral(", ")));
        QString one = QStringLiteral("(");
        for (int c = 0; c < kColumns.size(); ++c)
            one += QStringLiteral("?, ");
        one += m_w.session.dialect().nowExpr() + QLatin1Char(')');
        for (int r = 0; r < rows; ++r)
            sql += (r ? QStringLiteral(", ") : QString()) + one;
        return sql;
    }
    World& m_w;
    QSqlQuery m_full;
    QSqlQuery m_rest;
    // Row count each query is prepared for. Zero means not yet prepared and cannot match a batch,
    // which has at least one row.
    int m_prepared[2] = {0, 0};
};

void DeleteSaved(World& w)
{
    QSqlQuery(w.session.database())
        .exec(QStringLiteral("DELETE FROM 영업재고실사일계 WHERE 실사일자 = '%1'").arg(kSaveDate));
}

// Saving a 3,000-line count as a new count, with the screen's progress bar
// moving and the window painting, against the bare inserts of its rows.
void BM_Save3000(benchmark::State& state)
{
    World& w = *g_world;
    CountTable cells;
    CountSheet sheet(cells);
    sheet.reset();
    CountEntry entry(*w.services, sheet);
    for (int i = 0; i < kCountLines; ++i)
        entry.add(w.codes[i]);
    if (sheet.countedLines() != kCountLines) {
        state.SkipWithError("the count was not filled");
        return;
    }
    // Built once, as the sheet stays the same through the loop; only the count number differs from
    // step to step.
    const QVector<QVariantList> rows = RowsOf(w, sheet);
    BareInserts bare(w);
    StockCountStore store(*w.services);
    QProgressBar bar;
    bar.setRange(0, sheet.lastRow());
    bar.show();
    // Clears rows that an interrupted run may have left under the save date.
    DeleteSaved(w);
    Paired& p = g_paired["saving 3000 lines"];
    QElapsedTimer t;
    int number = 0;
    for (auto _ : state) {
        const QString no = QStringLiteral("%1").arg(++number % 10000, 4, 10, QLatin1Char('0'));
        // Which of the two goes first alternates, so that neither always
        // meets the table just after the other's rows were deleted.
        const auto floor = [&] {
            // The timer is shared by both lambdas and restarted in each, so they must run one
            // after the other. The commit inside run() is part of the time.
            t.start();
            if (!bare.run(rows, no))
                state.SkipWithError("bare inserts failed");
            p.floorNs += t.nsecsElapsed();
        };
        const auto measured = [&] {
            QString stored;
            QElapsedTimer sinceRepaint;
            sinceRepaint.start();
            t.start();
            const CommandOutcome o =
                store.save(kSaveDate, no, false, false, sheet, &stored, [&](int done, int) {
                    bar.setValue(done);
                    // Lets the window paint at most about every 40 ms, and that painting counts
                    // towards the save's time. User input is held back so that it cannot interfere
                    // in mid-save.
                    if (sinceRepaint.elapsed() >= 40) {
                        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
                        sinceRepaint.restart();
                    }
                });
            p.measuredNs += t.nsecsElapsed();
            // The save must also have kept the number it was given; the check comes after the
            // clock is read.
            if (o != CommandOutcome::Done || stored != no)
                state.SkipWithError("the save failed");
        };
        if (number % 2) {
            floor();
            measured();
        } else {
            measured();
            floor();
        }
        ++p.steps;
        // Both sides' rows go after each step, so that the table does not grow by 6000 rows a
        // time. The pause keeps the deletion out of the library's own figure; the paired sums do
        // not include it anyway.
        state.PauseTiming();
        DeleteSaved(w);
        state.ResumeTiming();
    }
}

} // namespace

// Fixed iteration counts spare the library's trial runs, which would refill the count each time
// and add their steps to g_paired. More iterations here need more spare products than main's check
// asks for once they pass 2000.
BENCHMARK(BM_ScanNewProduct)->Arg(0)->Arg(kCountLines)->Iterations(300)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ScanRepeatedProduct)->Arg(kCountLines)->Iterations(600)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Save3000)->Iterations(20)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    // Must come before QApplication, which chooses its platform when constructed. A value already
    // set in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::vector<char*> args = BenchArguments(argc, argv);
    int count = static_cast<int>(args.size()) - 1;
    benchmark::Initialize(&count, args.data());

    World world;
    g_world = &world;
    ConnectBenchSessions(world.session, nullptr);
    world.context.StoreCode = QStringLiteral("S0001");
    world.context.WorkDate = QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));
    world.context.ClosingDate = QStringLiteral("20000101");
    world.context.barcodeLayout = {1, 8, 9, 2, 11, 3};
    world.context.tax = {QStringLiteral("1"), QStringLiteral("0"), QStringLiteral("1")};
    world.services.reset(
        new AppServices{world.session, world.context, world.messages, world.settings, world.trace});
    {
        QSqlQuery q(world.session.database());
        // The fixed order matters: together with the seeded shuffle below it gives the same
        // sequence of codes on each run over the same data.
        q.exec(QStringLiteral("SELECT 품번, 색상, 사이즈 FROM 영업작지디테일 ORDER BY 품번, 색상, 사이즈"));
        while (q.next())
            world.codes << q.value(0).toString() + q.value(1).toString() + q.value(2).toString();
    }
    std::shuffle(world.codes.begin(), world.codes.end(), std::mt19937(5));
    // The 2000 beyond the filled count are the supply of new products. Exit code 2 tells this case
    // from the 1 returned for reported errors.
    if (world.codes.size() < kCountLines + 2000) {
        std::fprintf(stderr, "the benchmark needs at least %d products\n", kCountLines + 2000);
        return 2;
    }
    std::printf("database: %s, %lld products\n", BenchDatabase().displayUrl().toUtf8().constData(),
                static_cast<long long>(world.codes.size()));

    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nmeasured step against its floor, over every repetition:\n");
    for (const auto& [name, p] : g_paired) {
        // An entry exists as soon as its benchmark gets past its set-up, so one that stopped
        // before its first step would divide by zero.
        if (p.steps == 0 || p.floorNs == 0)
            continue;
        // Sums become microseconds per step: 300,000,000 ns over 600 steps prints as 500.0 us.
        std::printf("%-40s %10.1f us vs floor %10.1f us  ratio %.3f\n", name.c_str(),
                    static_cast<double>(p.measuredNs) / static_cast<double>(p.steps) / 1e3,
                    static_cast<double>(p.floorNs) / static_cast<double>(p.steps) / 1e3,
                    static_cast<double>(p.measuredNs) / static_cast<double>(p.floorNs));
    }
    DeleteSaved(world);
    return world.messages.errors == 0 ? 0 : 1;
}
