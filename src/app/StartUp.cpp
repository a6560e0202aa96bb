/*
 * Decides from the command line whether the update check is skipped, and loads Qt's Korean texts
 * for the running application.
 */
#include "app/StartUp.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace pos::app {

const char* const kBuildLabel = "[Build 2010-08-31.1] ";

bool SkipsUpdateCheck(const QStringList& arguments)
{
    if (arguments.isEmpty())
        return false;
    return arguments.first() == QLatin1String("NOTUPDATE") || arguments.first() == QLatin1String("notupdate");
}

QTranslator* InstallQtKoreanTranslations(QObject* owner)
{
    auto* translator = new QTranslator(owner);
    // A translator that failed to load is not installed, and after either failure it is deleted,
    // so the owner keeps no idle child.
    if (!translator->load(QStringLiteral("qtbase_ko"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)) ||
        !QCoreApplication::installTranslator(translator)) {
        delete translator;
        return nullptr;
    }
    return translator;
}

} // namespace pos::app
