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

// The rows the settings screen writes, in the order it writes them: '01' to
// '10' and 'PS'. Other codes of the store (such as '11') are never touched.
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
        Refused, // an input error was shown; nothing was written
        Failed   // the database refused; rolled back and reconnected
    };
    // Replaces the rows of EditedSettingRows() with `values` in one
    // transaction. 'PS' is written as given: the stored value, never a
    // typed password.
    Result save(const QString& store, const SettingValues& values);

    // True when `typed` is the store's current password. *error is set when
    // the check could not run (the message has been shown).
    bool checkPassword(const QString& store, const QString& typed, bool* error = nullptr);
    // Stores the hash of `password` as the store's password; *stored gets
    // the value now stored. Failed writes recover and return false.
    bool changePassword(const QString& store, const QString& password, QString* stored);

private:
    db::Session& m_session;
    db::Messages& m_messages;
};

} // namespace pos::settings
