// The counter client: update check, sign-on, then the sales screen until the
// clerk ends the program.
#include "Program.h"

#include "app/BoxMessages.h"
#include "app/StartUp.h"
#include "db/Settings.h"
#include "sales/TPOS0000MForm.h"
#include "update/TZZUpdateForm.h"

#include <QApplication>
#include <QFontDatabase>
#include <QLocale>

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
    // Standard buttons and dialogs (message boxes, the file dialog of 저장) in Korean.
    InstallQtKoreanTranslations(&app);
    QLocale::setDefault(QLocale(QLocale::Korean, QLocale::SouthKorea));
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

    pos::CounterProgram program(settings, messages);
    program.start();
    TPOS0000MForm& form = program.salesScreen();
    app.setQuitOnLastWindowClosed(false);
    QObject::connect(&form, &QObject::destroyed, &app, &QApplication::quit);
    // Closing the sales screen ends the program and every screen with it.
    QObject::connect(&app, &QApplication::lastWindowClosed, &app, [&] {
        if (!form.isVisible())
            app.quit();
    });
    const int rc = app.exec();
    return form.signedOn() && rc == 0 ? 0 : 1;
}
