#pragma once

#include <QString>

namespace pos::update {

// One FTP entry of the update server, as kept in the 'FT' rows of
// 공통기초코드: "user:password@host:port/directory".
struct FtpEntry
{
    QString user;
    QString password; // never logged or shown
    QString host;
    QString portText;
    int port = 1;
    QString directory; // "." is the login directory

    // The directory to change to, or "" for the login directory.
    QString changeTo() const;
    // host:port/directory with the user but never the password, for messages.
    QString display() const;
};

// Cuts an entry into its parts: the user before the first colon, the
// password up to the first '@' after it, the host up to the next colon, the
// port up to the next slash (text that is not a port number gives port 1),
// and the directory after the first slash of the whole text.
FtpEntry ParseFtpEntry(const QString& text);

// The 'FT' row whose code marks the first entry, and the one tried when the
// first server cannot be reached.
inline constexpr const char* kFirstEntryCode = "FTP2";
inline constexpr const char* kSecondEntryCode = "FTP3";

} // namespace pos::update
