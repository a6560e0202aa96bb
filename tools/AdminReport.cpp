#include "AdminCommands.h"

#include "reports/ReportCommand.h"

using namespace pos::db;
using namespace pos::reports;

// `pos-admin report ID --db URL --store CODE --date yyyymmdd --out FILE`:
// the report's builder runs headless on the connected session.
int RunReportCommand(AdminContext& ctx)
{
    return RunReportCommandLine(ctx.args, ctx.session, ctx.out, ctx.err);
}
