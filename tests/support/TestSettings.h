#pragma once

#include "db/Settings.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <gtest/gtest.h>

// Writes `text` as the pos.ini at `iniPath` and reads the settings from it as
// the program does (a database named on the command line, as --db gives it).
inline pos::db::Settings LoadSettingsFromIni(const QString& iniPath, const QByteArray& text)
{
    QFile f(iniPath);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text);
    f.close();
    pos::db::Settings s;
    QString error;
    EXPECT_TRUE(pos::db::Settings::load(
        {QStringLiteral("--config"), iniPath, QStringLiteral("--db"), QStringLiteral("sqlite:/tmp/none.db")},
        &s, &error))
        << error.toStdString();
    return s;
}
