#pragma once

#include <QStringList>
#include <QTextStream>

namespace pos::db {
class Session;
}

namespace pos::reports {

// `report ID --store CODE --date yyyymmdd --out FILE [--option NAME=VALUE ...]`:
// runs a report's builder without a display on a connected session and
// writes the sheet to a .csv, .xlsx or .pdf file. Each --option goes into the
// report's own selectors (ReportParams::options). Words it does not know
// (such as --db) are the caller's and are skipped. Returns 0 on success, 2 for bad input (one line
// on `err`), 1 when the database or the file fails, 3 when a report that
// stops on an empty result found nothing.
int RunReportCommandLine(const QStringList& args, db::Session& session, QTextStream& out, QTextStream& err);

} // namespace pos::reports
