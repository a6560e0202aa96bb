#pragma once

#include "update/FtpEntry.h"

#include <QString>
#include <QStringList>

#include <functional>

class QIODevice;

namespace pos::update {

// Whether the connection must be encrypted ([update] ftp_tls): Required
// refuses a server that does not take AUTH TLS, so the login never crosses
// the line in clear; Try uses TLS only when the server offers it.
enum class FtpTls
{
    Required,
    Try,
};

struct FtpOptions
{
    FtpTls tls = FtpTls::Required;
    // The certificate authority the server's certificate must come from
    // ([update] ca_file); empty: the system's authorities. The certificate
    // must also name the host of the entry.
    QString caFile;
    // Active mode unless the deployment asks for passive ([update] ftp_passive).
    // Under FtpTls::Required data connections are always passive: a firewall
    // cannot follow a PORT command it cannot read, and libcurl 7.87 and 7.88
    // (Debian 12) do not start TLS on an accepted data connection at all.
    bool passive = false;
    int connectTimeoutMs = 3000;
    // A reply or a data transfer that stays silent this long ends the command.
    int idleTimeoutSeconds = 30;
};

struct FtpResult
{
    enum class Error
    {
        None,
        Unreachable, // no connection, or the server did not answer as an FTP server
        LoginDenied,
        NoFolder,       // the directory could not be entered
        NotFound,       // the file or listing does not exist
        TlsUnavailable, // TLS is required and the server does not offer it
        TlsFailed,      // the server's certificate was not trusted, or the TLS handshake failed
        Aborted,        // stopped by the caller
        Failed,         // anything else
    } error = Error::None;
    QString text; // the client library's description; never holds the password

    bool ok() const { return error == Error::None; }
};

// An FTP connection on libcurl, for one thread at a time, with explicit TLS
// (AUTH TLS) as FtpOptions::tls says; the server's certificate is verified
// and must name the host. The password goes to the server only.
class FtpClient
{
public:
    explicit FtpClient(const FtpOptions& options = {});
    ~FtpClient();
    FtpClient(const FtpClient&) = delete;
    FtpClient& operator=(const FtpClient&) = delete;

    // Connects and logs in; the entry's directory is not entered yet.
    FtpResult connect(const FtpEntry& entry);
    // Enters the entry's directory ("/" + directory) unless it is ".".
    FtpResult changeDirectory();
    // The detailed listing of "*.*"; a server that refuses the mask is asked
    // for the plain listing.
    FtpResult list(QStringList* lines);
    // The bare names of "*.*", with the same fallback.
    FtpResult nameList(QStringList* names);

    // Receives bytes so far and the file's size (0 when unknown); returning
    // false stops the transfer.
    using Progress = std::function<bool(qint64 received, qint64 total)>;
    // Fetches `name` from the entry's directory into `out`.
    FtpResult retrieve(const QString& name, QIODevice* out, const Progress& progress);

    void disconnect();
    bool isConnected() const { return m_handle != nullptr; }

private:
    FtpResult perform(const QString& url, bool noBody);
    FtpResult listing(const char* command, const char* fallback, bool namesOnly, QStringList* out);
    QString baseUrl() const;
    QString directoryUrl() const;

    FtpOptions m_options;
    FtpEntry m_entry;
    void* m_handle = nullptr; // CURL*
};

} // namespace pos::update
