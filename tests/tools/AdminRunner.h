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

// Writes a pos.ini into `folder` that names the database of `config` (on
// PostgreSQL its own schema) and returns its path.
inline QString WritePosIni(const pos::db::DbConfig& config, const QString& folder)
{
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
    return ini;
}

// Starts pos-admin as an operator does, without the test's own display and
// runtime settings; the caller waits for it or ends it.
inline void StartPosAdmin(QProcess& p, const QStringList& args)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(POS_ADMIN_PATH), args);
}

// Runs pos-admin as an operator does. With `onDatabase` a pos.ini written
// into `folder` names the database of `config` and follows the arguments as
// --config.
inline AdminRun RunPosAdmin(QStringList args, const pos::db::DbConfig& config, const QString& folder,
                            bool onDatabase)
{
    if (onDatabase)
        args << QStringLiteral("--config") << WritePosIni(config, folder);
    QProcess p;
    StartPosAdmin(p, args);
    EXPECT_TRUE(p.waitForFinished(300000));
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}
