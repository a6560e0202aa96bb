// The counter client: update check, sign-on, then the sales screen until the
// clerk ends the program.
#include "Screens.h"

#include "app/BoxMessages.h"
#include "app/StartUp.h"
#include "app/TForm2.h"
#include "app/TPOS1000MForm.h"
#include "db/Session.h"
#include "db/Settings.h"
#include "db/StatementTrace.h"
#include "sales/TPOS0000MForm.h"
#include "update/TZZUpdateForm.h"

#include <QApplication>
#include <QFontDatabase>

using namespace pos::db;
using namespace pos::app;
using namespace pos::sales;

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("pos-counter"));
    QApplication::setApplicationDisplayName(QStringLiteral("매장 판매 관리"));
    if (QFontDatabase::families().contains(QStringLiteral("NanumGothic"))) {
        QFont f(QStringLiteral("NanumGothic"), 9);
        QApplication::setFont(f);
    }
    const QStringList args = app.arguments().mid(1);
    BoxMessages messages;

    Settings settings;
    QString error;
    if (!Settings::load(args, &settings, &error)) {
        messages.error(error, QStringLiteral("설정 오류"));
        return 2;
    }
    if (!SkipsUpdateCheck(args)) {
        // A new release is put in place and the program started again; this run ends.
        if (pos::update::RunStartupUpdate(settings, messages, args))
            return 0;
    }

    // The session knows its database (and so its SQL dialect) from the settings
    // before the sales screen builds anything; the screen connects it.
    Session session(settings.db);
    SessionContext context;
    StatementTrace trace(settings.traceFolder);
    TPOS0000MForm form(session, context, messages, settings, trace);
    const ScreenCatalog catalog = MakeScreenCatalog(form.services());
    form.setMenuOpener([&catalog](TPOS0000MForm* sales) {
        auto* menu = new TPOS1000MForm(sales->services(), catalog);
        QObject::connect(menu, &TPOS1000MForm::closed, sales, [sales] { sales->show(); });
        menu->show();
    });
    form.setNoticesOpener([&form, &context](QWidget* parent) {
        TForm2 notices(form.services(), context.StoreCode, parent);
        notices.exec();
    });
    form.runCreationSteps();
    app.setQuitOnLastWindowClosed(false);
    QObject::connect(&form, &QObject::destroyed, &app, &QApplication::quit);
    form.show();
    // Closing the sales screen ends the program and every screen with it.
    QObject::connect(&app, &QApplication::lastWindowClosed, &app, [&] {
        if (!form.isVisible())
            app.quit();
    });
    const int rc = app.exec();
    return form.signedOn() && rc == 0 ? 0 : 1;
}
