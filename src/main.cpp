#include "db/Session.h"
#include "db/Settings.h"

#include <QApplication>
#include <QTextStream>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    Settings settings;
    QString error;
    if (!Settings::load(app.arguments().mid(1), &settings, &error)) {
        QTextStream(stderr) << error << Qt::endl;
        return 2;
    }
    Session session;
    if (!session.connect(settings.db)) {
        QTextStream(stderr) << session.lastError() << Qt::endl;
        return 1;
    }
    return 0;
}
