#include "AdminCommands.h"

// Headless reports arrive with the report screens.
int RunReportCommand(AdminContext& ctx)
{
    ctx.err << "보고서 명령은 아직 준비되지 않았습니다." << Qt::endl;
    return 2;
}
