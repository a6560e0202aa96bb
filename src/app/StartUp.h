#pragma once

#include <QStringList>

namespace pos::app {

// The first argument alone decides: "NOTUPDATE" or "notupdate" (exactly
// these two spellings) skips the update check.
bool SkipsUpdateCheck(const QStringList& arguments);

// The build label shown on the sales screen and copied by the sign-on dialog.
extern const char* const kBuildLabel;

} // namespace pos::app
