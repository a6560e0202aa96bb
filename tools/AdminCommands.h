#pragma once

#include <QStringList>
#include <QTextStream>

namespace pos::db {
class Session;
struct DbConfig;
} // namespace pos::db

// A pos-admin command: its words after the command name, the connected
// session, and where to print. Returns the exit code.
struct AdminContext
{
    QStringList args;
    pos::db::Session& session;
    QTextStream& out;
    QTextStream& err;
};

// The value after `--name`, or `fallback`.
QString optionValue(const QStringList& args, const QString& name, const QString& fallback = QString());
bool hasFlag(const QStringList& args, const QString& name);
// Connects the session to `db`; a refusal is one line on `err`, naming the database.
bool connectOrSay(pos::db::Session& session, const pos::db::DbConfig& db, QTextStream& err);
