/*
 * Maps form ids to functions that build the matching screen, and wraps that table in the two
 * callbacks of a ScreenCatalog. One callback tells whether an id is known, the other builds the
 * screen on request. Both read the same table, so an id reported as available is also one that can
 * be created. No screen is built until create is called.
 */
#include "Screens.h"

#include "app/AppServices.h"
#include "customers/TZZ00130AForm.h"
#include "messages/TPOS1160MForm.h"
#include "messages/TPOS1170MForm.h"
#include "peers/TPOS1010MForm.h"
#include "peers/TPOS1150MForm.h"
#include "reports/GoodsFlowForms.h"
#include "reports/TPOS2010RFORM.h"
#include "reports/TPOS2020RFORM.h"
#include "reports/TPOS2030RFORM.h"
#include "reports/TPOS2040RFORM.h"
#include "reports/TPOS2050RFORM.h"
#include "reports/TPOS2060RFORM.h"
#include "reports/TPOS2070RFORM.h"
#include "reports/TPOS2080RFORM.h"
#include "reports/TPOS2090RFORM.h"
#include "reports/TPOS2120RFORM.h"
#include "reports/TPOS2130RFORM.h"
#include "reports/TPOS2140RFORM.h"
#include "settings/TPOS1100MForm.h"
#include "settings/TPOS1110MForm.h"
#include "settings/TPOS1120MForm.h"
#include "settings/TPOS1130MForm.h"
#include "settings/TPOS1140MForm.h"
#include "stock/TPOS1020MForm.h"
#include "stock/TPOS1030MForm.h"
#include "stock/TPOS1040MForm.h"
#include "stock/TPOS1050MForm.h"
#include "stock/TPOS1060MForm.h"

#include <QHash>

#include <functional>

using namespace pos::db;
using namespace pos::app;
using namespace pos::stock;
using namespace pos::reports;

// The catalog keeps a reference to `services`, not a copy, so `services` must outlive the catalog
// and every copy of it. CounterProgram meets this by declaring m_catalog after the sales screen
// that hands the services out, which destroys the catalog first.
ScreenCatalog MakeScreenCatalog(AppServices& services)
{
    using Maker = std::function<QWidget*(AppServices&)>;
    // Built once, at the first call, and shared by every catalog made later. That works because
    // the makers capture nothing and receive the services as an argument. A new screen needs its
    // header above and a row here, and its class must derive from QWidget to fit Maker. Row order
    // has no effect; of two rows with the same id the later one would win.
    static const QHash<QString, Maker> screens = {
        {QStringLiteral("TPOS1020MForm"), [](AppServices& s) { return new TPOS1020MForm(s); }},
        {QStringLiteral("TPOS1030MForm"), [](AppServices& s) { return new TPOS1030MForm(s); }},
        {QStringLiteral("TPOS1040MForm"), [](AppServices& s) { return new TPOS1040MForm(s); }},
        {QStringLiteral("TPOS1050MForm"), [](AppServices& s) { return new TPOS1050MForm(s); }},
        {QStringLiteral("TPOS1060MForm"), [](AppServices& s) { return new TPOS1060MForm(s); }},
        {QStringLiteral("TPOS2010RFORM"), [](AppServices& s) { return new TPOS2010RFORM(s); }},
        {QStringLiteral("TPOS2030RFORM"), [](AppServices& s) { return new TPOS2030RFORM(s); }},
        {QStringLiteral("TPOS1010MForm"), [](AppServices& s) { return new pos::peers::TPOS1010MForm(s); }},
        {QStringLiteral("TPOS1150MForm"), [](AppServices& s) { return new pos::peers::TPOS1150MForm(s); }},
        {QStringLiteral("TPOS1160MForm"), [](AppServices& s) { return new pos::messages::TPOS1160MForm(s); }},
        {QStringLiteral("TPOS1170MForm"), [](AppServices& s) { return new pos::messages::TPOS1170MForm(s); }},
        {QStringLiteral("TPOS2020RFORM"), [](AppServices& s) { return new TPOS2020RFORM(s); }},
        {QStringLiteral("TPOS2040RFORM"), [](AppServices& s) { return new TPOS2040RFORM(s); }},
        {QStringLiteral("TPOS2050RFORM"), [](AppServices& s) { return new TPOS2050RFORM(s); }},
        {QStringLiteral("TPOS2090RFORM"), [](AppServices& s) { return new TPOS2090RFORM(s); }},
        {QStringLiteral("TPOS2100RFORM"), [](AppServices& s) { return new TPOS2100RFORM(s); }},
        {QStringLiteral("TPOS2110RFORM"), [](AppServices& s) { return new TPOS2110RFORM(s); }},
        {QStringLiteral("TPOS2120RFORM"), [](AppServices& s) { return new TPOS2120RFORM(s); }},
        {QStringLiteral("TPOS2130RFORM"), [](AppServices& s) { return new TPOS2130RFORM(s); }},
        {QStringLiteral("TZZ00130AForm"),
         [](AppServices& s) { return new pos::customers::TZZ00130AForm(s); }},
        {QStringLiteral("TPOS2060RFORM"), [](AppServices& s) { return new TPOS2060RFORM(s); }},
        {QStringLiteral("TPOS2070RFORM"), [](AppServices& s) { return new TPOS2070RFORM(s); }},
        {QStringLiteral("TPOS2080RFORM"), [](AppServices& s) { return new TPOS2080RFORM(s); }},
        {QStringLiteral("TPOS2140RFORM"), [](AppServices& s) { return new TPOS2140RFORM(s); }},
        {QStringLiteral("TPOS1100MForm"), [](AppServices& s) { return new pos::settings::TPOS1100MForm(s); }},
        {QStringLiteral("TPOS1110MForm"), [](AppServices& s) { return new pos::settings::TPOS1110MForm(s); }},
        {QStringLiteral("TPOS1120MForm"), [](AppServices& s) { return new pos::settings::TPOS1120MForm(s); }},
        {QStringLiteral("TPOS1130MForm"), [](AppServices& s) { return new pos::settings::TPOS1130MForm(s); }},
        {QStringLiteral("TPOS1140MForm"), [](AppServices& s) { return new pos::settings::TPOS1140MForm(s); }},
    };
    ScreenCatalog catalog;
    // The table is static, so this lambda uses it without a capture and it remains valid after the
    // function returns. Ids match exactly, case included: "TPOS2010RFORM" is found,
    // "TPOS2010RForm" is not.
    catalog.available = [](const QString& formId) { return screens.contains(formId); };
    // Each call makes a new widget, even for an id that was opened before, and passes it no parent
    // here, so the caller has to take charge of it. An id outside the table gives null instead of
    // an error, so callers check available first or test the result.
    catalog.create = [&services](const QString& formId) -> QWidget* {
        const auto it = screens.constFind(formId);
        return it == screens.cend() ? nullptr : (*it)(services);
    };
    return catalog;
}
