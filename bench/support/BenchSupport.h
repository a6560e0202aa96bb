#pragma once

#include "db/DbConfig.h"
#include "db/Messages.h"

#include <QString>

#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <set>
#include <string>

// Message boxes a benchmark never shows; a failure is printed instead.
class PrintingMessages : public pos::db::Messages
{
public:
    void error(const QString& text, const QString& caption) override;
    void warning(const QString& text, const QString& caption) override { error(text, caption); }
    void info(const QString&, const QString&) override {}
    void plain(const QString&, const QString&) override {}
    bool ask(const QString&, const QString&) override { return true; }
    void question(const QString& text, const QString& caption) override { error(text, caption); }
    int errors = 0;
};

// The database a benchmark runs on: POS_BENCH_DB (a URL) when set, otherwise a
// SQLite file under /tmp filled once by the generator with 50 stores, 1,000
// styles and 365 days. Exits the program when it cannot be had.
pos::db::DbConfig BenchDatabase();
// The database owner's connection to the same database, for the set-up and
// clean-up a store's login may not do: POS_BENCH_ADMIN_DB when set, otherwise
// BenchDatabase().
pos::db::DbConfig BenchAdminDatabase();
namespace pos::db {
class Session;
}
// Connects `session` to BenchDatabase() and, when that is a store's login,
// `*admin` to BenchAdminDatabase(). Exits the program with the server's text
// when a connection fails.
void ConnectBenchSessions(pos::db::Session& session, std::unique_ptr<pos::db::Session>* admin);

// A paired benchmark's figures: the floor's and the measured time per
// iteration in microseconds under the two names, and their ratio.
void ReportPaired(benchmark::State& state, qint64 floorNs, qint64 measuredNs, const char* floorName,
                  const char* name);

// Google Benchmark's arguments with this project's defaults added: five
// repetitions reported as aggregates, unless the command line says otherwise.
std::vector<char*> BenchArguments(int argc, char** argv);

// Console output as usual, plus the time per iteration of every benchmark (the
// median when it was repeated), so that a program can report ratios against a
// floor measured in the same run.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override;
    double nanosPerIteration(const std::string& name) const;
    void printRatio(const char* label, const std::string& measured, const std::string& floor) const;

private:
    std::map<std::string, double> m_nanos;
    std::set<std::string> m_medians;
};
