#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace pos::db {
class Messages;
class Session;
} // namespace pos::db

namespace pos::settings {

// One row of 기초코드.
struct BasicCode
{
    QString group;
    QString code;
    QString name;
};

// The group a group list's text stands for: its first two characters.
QString GroupOf(const QString& groupText);

// The local code lists (기초코드): group 'ZZ' names the groups, every other
// group holds its codes.
class BasicCodes
{
public:
    BasicCodes(db::Session& session, db::Messages& messages);

    // The groups as the list shows them: code, ":" and name, in stored order.
    bool groups(QStringList* items);
    bool codes(const QString& group, QList<BasicCode>* codes);

    enum class Result
    {
        Done,
        Refused, // an input error was shown; nothing was written
        Failed   // the database refused; rolled back and reconnected
    };
    // Replaces the code of the group (the remark becomes a single blank).
    Result registerCode(const QString& group, const QString& code, const QString& name);
    Result remove(const QString& group, const QString& code);

private:
    bool checkKey(const QString& group, const QString& code);

    db::Session& m_session;
    db::Messages& m_messages;
};

} // namespace pos::settings
