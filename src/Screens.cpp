#include "Screens.h"

#include "app/AppServices.h"
#include "reports/TPOS2010RFORM.h"
#include "stock/TPOS1020MForm.h"
#include "stock/TPOS1030MForm.h"

#include <QHash>

#include <functional>

using namespace pos::db;
using namespace pos::app;
using namespace pos::stock;
using namespace pos::reports;

ScreenCatalog MakeScreenCatalog(AppServices& services)
{
    using Maker = std::function<QWidget*(AppServices&)>;
    static const QHash<QString, Maker> screens = {
        {QStringLiteral("TPOS1020MForm"), [](AppServices& s) { return new TPOS1020MForm(s); }},
        {QStringLiteral("TPOS1030MForm"), [](AppServices& s) { return new TPOS1030MForm(s); }},
        {QStringLiteral("TPOS2010RFORM"), [](AppServices& s) { return new TPOS2010RFORM(s); }},
    };
    ScreenCatalog catalog;
    catalog.available = [](const QString& formId) { return screens.contains(formId); };
    catalog.create = [&services](const QString& formId) -> QWidget* {
        const auto it = screens.constFind(formId);
        return it == screens.cend() ? nullptr : (*it)(services);
    };
    return catalog;
}
