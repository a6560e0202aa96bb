#pragma once

#include "db/DbConfig.h"

#include <QString>
#include <QStringList>

namespace pos::db {

// The program's settings: pos.ini (INI format) overridden by the command line.
//   [database] url, or driver/host/port/name/user; password_file; options
//              (driver connect options "key=value;key=value", e.g. TLS)
//   [files]    trace_folder, operator_ini, journal
//   [update]   public_key, ftp_tls, ca_file, ...
//   [menu]     show_hidden
//   [customers] resident_key_file, resident_numbers
// The database password never comes from the command line. Every value is
// read as the text written after "key =" (commas, '=' and ';' between options
// included; a ';' after a blank starts a comment).
struct Settings
{
    QString configPath; // the INI file read (may not exist)
    QString dbUrl;      // as given, for messages (never holds a password)
    DbConfig db;
    QString passwordFile;
    QString traceFolder;
    QString operatorIniPath;
    QString updatePublicKey;
    QString updatePublicKeyFile;   // [update] public_key_file, absolute
    bool updateFtpPassive = false; // [update] ftp_passive
    QString updateMarkerIni;
    QString updateFtpTls;        // [update] ftp_tls: "required" (also when empty) or "try"
    QString updateCaFile;        // [update] ca_file: the FTP server's certificate authority
    bool showHiddenMenu = false; // [menu] show_hidden: the work menu shows the items it keeps hidden
    QString residentKeyFile;     // [customers] resident_key_file: the key resident numbers are stored under
    // [customers] resident_numbers: "on" (also true, yes, 1) keeps resident
    // numbers, stored encrypted, for a chain with a legal basis to collect
    // them; anything else, and the default, leaves them out: the box and the
    // list's column are not there, nothing is read or stored.
    bool residentNumbers = false;
    // [files] journal: the counter's journal of taken slips (default journal.db in the data folder);
    // empty only in settings made by hand, which then post without a journal.
    QString journalPath;

    // Reads the settings. `args` are the program's arguments after the program
    // name; --config FILE and --db URL are taken from them. Returns false with
    // a Korean message in *error.
    static bool load(const QStringList& args, Settings* out, QString* error);
    static QString defaultConfigPath();
    static QString defaultDataFolder();
};

} // namespace pos::db
