#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// A certificate authority made for the tests and a server certificate for
// 127.0.0.1 and localhost signed by it.
struct FtpTestCertificates
{
    QString authority; // the authority's certificate, for [update] ca_file
    QString cert;      // the server's certificate and key
    QString key;
};
// Writes them into `folder` with openssl. Returns false with *error.
bool MakeFtpTestCertificates(const QString& folder, FtpTestCertificates* out, QString* error);

// A real FTP server (pyftpdlib) on loopback for the update tests, serving a
// folder to one user, plain or with explicit TLS required on the control and
// the data connections. It writes down every command it receives. It ends
// with this object, or by itself when the test program dies.
class FtpTestServer
{
public:
    static constexpr const char* kUser = "posftp";
    static constexpr const char* kPassword = "pw:ftp#2026";

    struct Options
    {
        int rate = 0;                             // bytes a second it sends (0: no limit)
        const FtpTestCertificates* tls = nullptr; // null: plain FTP
    };

    ~FtpTestServer();
    bool start(const QString& root, const Options& options, QString* error);
    void stop();
    int port() const { return m_port; }
    // The 'FT' entry for a directory under the root: "user:password@127.0.0.1:port/dir".
    QString entry(const QString& directory) const;
    // The commands received since the start or the last forget(), one a line
    // as sent ("USER posftp", "RETR pos.CAB"); a password reads "PASS ***".
    QStringList received() const;
    // The received commands that begin with `verb` ("RETR", "USER").
    QStringList received(const QString& verb) const;
    void forget();

private:
    QProcess m_process;
    QTemporaryDir m_logDir;
    int m_port = 0;
};

// A port on loopback that nobody listens on.
int UnusedPort();
