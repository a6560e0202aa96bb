/*
 * Prepares what a benchmark program needs around its measurements: a filled database, default
 * command-line arguments and a reporter that compares timings. BenchDatabase returns a connection
 * configuration and first runs generate when the database has no schema or the local file is not
 * marked as complete. Failures to parse, connect or generate go through fail, which ends the
 * process, so callers have no error to handle. RatioReporter collects times while benchmarks
 * report, so ratios can be printed only after the runs have finished.
 */
#include "BenchSupport.h"

#include "Generator.h"

#include "db/Schema.h"
#include "db/Session.h"

#include <QFile>
#include <QTextStream>

#include <cstdio>
#include <cstdlib>

using namespace pos::db;

// Warnings and questions are routed here too, so the counter covers all three kinds of message.
void PrintingMessages::error(const QString& text, const QString& caption)
{
    ++errors;
    std::fprintf(stderr, "message: %s [%s]\n", text.toUtf8().constData(), caption.toUtf8().constData());
}

static void fail(const QString& error)
{
    std::fprintf(stderr, "%s\n", error.toUtf8().constData());
    std::exit(2);
}

// Fills an empty database with the benchmark data.
static void generate(DbConfig cfg)
{
    QString error;
    // cfg is a copy, so the permission to create the database does not leak into the configuration
    // the caller returns.
    cfg.createIfMissing = true;
    Session s;
    if (!s.connect(cfg))
        fail(s.lastError());
    if (!ApplySchema(s, false, &error))
        fail(error);
    std::fprintf(stderr, "generating benchmark data into %s ...\n", cfg.displayUrl().toUtf8().constData());
    GeneratorOptions o;
    if (!GenerateData(
            s, o, [](const QString& line) { std::fprintf(stderr, "  %s\n", line.toUtf8().constData()); },
            &error))
        fail(error);
}

DbConfig BenchDatabase()
{
    DbConfig cfg;
    QString error;
    const QString url = qEnvironmentVariable("POS_BENCH_DB");
    if (!url.isEmpty()) {
        if (!parseDbUrl(url, &cfg, &error) || !resolvePassword(&cfg, QString(), &error))
            fail(error);
        Session s;
        if (!s.connect(cfg))
            fail(s.lastError());
        if (!SchemaExists(s))
            generate(cfg);
        return cfg;
    }
    const QString path = QStringLiteral("/tmp/pos-bench-50-1000-365.db");
    cfg.driver = QStringLiteral("QSQLITE");
    cfg.name = path;
    if (QFile::exists(path + QStringLiteral(".ready")))
        return cfg;
    // Without the marker the file may be left from an interrupted run; it is deleted so that
    // generation starts from nothing.
    QFile::remove(path);
    generate(cfg);
    // Written after generate returns. A failure in there exits the process, so a half-filled file
    // gets no marker and is rebuilt next time.
    QFile marker(path + QStringLiteral(".ready"));
    marker.open(QIODevice::WriteOnly);
    return cfg;
}

DbConfig BenchAdminDatabase()
{
    const QString url = qEnvironmentVariable("POS_BENCH_ADMIN_DB");
    if (url.isEmpty())
        return BenchDatabase();
    DbConfig cfg;
    QString error;
    if (!parseDbUrl(url, &cfg, &error))
        fail(error);
    return cfg;
}

void RatioReporter::ReportRuns(const std::vector<Run>& runs)
{
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs) {
        // The adjusted time is in the unit the benchmark chose, so it is brought to nanoseconds
        // before storing: 2.5 with kMicrosecond becomes 2500.
        const double nanos = r.GetAdjustedRealTime() * (r.time_unit == benchmark::kMicrosecond   ? 1e3
                                                        : r.time_unit == benchmark::kMillisecond ? 1e6
                                                        : r.time_unit == benchmark::kSecond      ? 1e9
                                                                                                 : 1.0);
        // With repetitions the median stands for the benchmark; a single run stands for itself.
        if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median") {
            m_nanos[r.run_name.str()] = nanos;
            // Remembering the name stops a later single run from overwriting the median.
            m_medians.insert(r.run_name.str());
        } else if (r.run_type == Run::RT_Iteration && r.iterations > 0 &&
                   !m_medians.count(r.run_name.str())) {
            m_nanos[r.run_name.str()] = nanos;
        }
    }
}

double RatioReporter::nanosPerIteration(const std::string& name) const
{
    const auto it = m_nanos.find(name);
    // Zero stands for a name that was not measured; printRatio prints nothing for it, which also
    // avoids a division by zero.
    return it == m_nanos.end() ? 0 : it->second;
}

void RatioReporter::printRatio(const char* label, const std::string& measured, const std::string& floor) const
{
    const double m = nanosPerIteration(measured);
    const double f = nanosPerIteration(floor);
    if (m <= 0 || f <= 0)
        return;
    // Times are held in nanoseconds and shown in microseconds: 1500 against 1000 prints 1.5 us,
    // floor 1.0 us, ratio 1.500.
    std::printf("%-52s %10.1f us vs floor %10.1f us  ratio %.3f\n", label, m / 1e3, f / 1e3, m / f);
}

std::vector<char*> BenchArguments(int argc, char** argv)
{
    // Static because the returned vector holds pointers to these arrays after the function has
    // ended.
    static char repetitions[] = "--benchmark_repetitions=5";
    static char aggregates[] = "--benchmark_report_aggregates_only=true";
    std::vector<char*> args(argv, argv + argc);
    bool repeated = false;
    for (int i = 1; i < argc; ++i)
        if (std::string(argv[i]).rfind("--benchmark_repetitions", 0) == 0)
            repeated = true;
    if (!repeated) {
        args.push_back(repetitions);
        args.push_back(aggregates);
    }
    // Ends the list as argv does; the argument count is therefore the vector's size minus one.
    args.push_back(nullptr);
    return args;
}
