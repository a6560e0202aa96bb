/*
 * Decides from the command line whether the update check is skipped, and holds the build label.
 */
#include "app/StartUp.h"

namespace pos::app {

const char* const kBuildLabel = "[Build 2010-08-31.1] ";

bool SkipsUpdateCheck(const QStringList& arguments)
{
    if (arguments.isEmpty())
        return false;
    return arguments.first() == QLatin1String("NOTUPDATE") || arguments.first() == QLatin1String("notupdate");
}

} // namespace pos::app
