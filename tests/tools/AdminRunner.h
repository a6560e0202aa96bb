#pragma once

#include "db/DbConfig.h"

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

// What one run of pos-admin left: its exit code and what it printed.
struct AdminRun
{
    int exitCode = -1;
    QString out;
    QString err;
};

// Runs pos-admin as an operator does, without the test's own display and
// runtime settings. With `onDatabase` a pos.ini written into `folder` names
// the database of `config` (on PostgreSQL its own schema) and follows the
// arguments as --config.
inline AdminRun RunPosAdmin(QStringList args, const pos::db::DbConfig& config, const QString& folder,
                            bool onDatabase)
{
    if (onDatabase) {
        const QString ini = folder + QStringLiteral("/pos.ini");
        QFile f(ini);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        const QString url = config.driver == QLatin1String("QPSQL")
                                ? QStringLiteral("postgresql://%1@%2:%3/%4")
                                      .arg(config.user, config.host)
                                      .arg(config.port)
                                      .arg(config.name)
                                : QStringLiteral("sqlite:") + config.name;
        f.write(QStringLiteral("[database]\nurl = %1\noptions = \"%2\"\n").arg(url, config.options).toUtf8());
        f.close();
        args << QStringLiteral("--config") << ini;
    }
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(POS_ADMIN_PATH), args);
    EXPECT_TRUE(p.waitForFinished(300000));
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}
