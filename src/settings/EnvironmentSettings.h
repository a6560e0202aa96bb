#pragma once

#include <QList>
#include <QMap>
#include <QString>

namespace pos::db {
class Messages;
class Session;
} // namespace pos::db

namespace pos::settings {

// One setting row the settings screen writes: its code and the label stored with it.
struct SettingRow
{
    QString code;
    QString label;
};

// The rows the settings screen's save writes, in the order it writes them:
// '01' to '10'. Other codes of the store are never touched by the save: not
// head office's (such as '11'), and not the password 'PS', which only the
// password change writes, so that a save never puts back a password changed
// meanwhile by head office or on another counter.
const QList<SettingRow>& EditedSettingRows();

// Setting values by code ("02" -> the store's name).
using SettingValues = QMap<QString, QString>;

// True when `value` can be stored as a product-code layout setting: empty, or
// four digits (start and length, two digits each).
bool IsLayoutSetting(const QString& value);

// The store's settings in 환경설정 and its sign-on password. Passwords are
// stored as Argon2id hashes; a value head office stored in the clear is still
// accepted by the check.
class EnvironmentSettings
{
public:
    EnvironmentSettings(db::Session& session, db::Messages& messages);

    // Every setting row of the store, by code. False on a database error
    // (shown to the clerk).
    bool load(const QString& store, SettingValues* values);

    enum class Result
    {
        Saved,
        Refused,  // an input error was shown; nothing was written
        NotFound, // the row to change is not there (any more); the clerk was told
        Failed    // the database refused; rolled back and reconnected
    };
    // Replaces the rows of EditedSettingRows() with `values` in one
    // transaction. A 'PS' value in `values` is ignored.
    Result save(const QString& store, const SettingValues& values);

    // True when `typed` is the store's current password. *error is set when
    // the check could not run (the message has been shown).
    bool checkPassword(const QString& store, const QString& typed, bool* error = nullptr);
    // Stores the hash of `password` as the store's password. Refused with a
    // message when it is empty or longer than the sign-on box takes; NotFound
    // when the store has no password row to change.
    Result changePassword(const QString& store, const QString& password);

private:
    db::Session& m_session;
    db::Messages& m_messages;
};

} // namespace pos::settings
