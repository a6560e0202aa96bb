#pragma once

#include <QStringList>
#include <QTextStream>

namespace pos::db {
class Session;
}

namespace pos::reports {

// `report ID --store CODE --date yyyymmdd --out FILE [--option NAME=VALUE ...] [--choose ITEM ...]`:
// runs a report's builder without a display on a connected session and
// writes the sheet to a .csv, .xlsx or .pdf file. --date is a month (yyyymm)
// or a period (yyyymmdd~yyyymmdd) for the reports that ask for one, and is
// not taken by a report without a date. Each --option goes into the report's
// own boxes (ReportParams::options), each --choose into its selectors
// (ReportParams::choices). `--chart FILE.png` saves the chart of a report that has one.
// `report ID --help` prints what the report takes. Words it does not know
// (such as --db) are the caller's and are skipped. Returns 0 on success, 2 for bad input (one line
// on `err`), 1 when the database or the file fails, 3 when a report that
// stops on an empty result found nothing.
int RunReportCommandLine(const QStringList& args, db::Session& session, QTextStream& out, QTextStream& err);

} // namespace pos::reports
