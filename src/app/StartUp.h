#pragma once

#include <QStringList>

class QObject;
class QTranslator;

namespace pos::app {

// The first argument alone decides: "NOTUPDATE" or "notupdate" (exactly
// these two spellings) skips the update check.
bool SkipsUpdateCheck(const QStringList& arguments);

// The build label shown on the sales screen and copied by the sign-on dialog.
extern const char* const kBuildLabel;

// Qt's own Korean texts (qtbase_ko: the standard buttons "확인", "예",
// "아니요", the file dialog, the print dialog), installed into the running
// application with `owner` as the translator's parent. Null when Qt's
// translations are not installed (Debian's qt6-translations-l10n); the
// program then runs with Qt's English texts.
QTranslator* InstallQtKoreanTranslations(QObject* owner);

} // namespace pos::app
