#pragma once

#include <QProcess>
#include <QString>

// A real FTP server (pyftpdlib) on loopback for the update tests, serving a
// folder to one user. It ends with this object, or by itself when the test
// program dies.
class FtpTestServer
{
public:
    static constexpr const char* kUser = "posftp";
    static constexpr const char* kPassword = "pw:ftp#2026";

    ~FtpTestServer();
    // Starts serving `root`; `rate` limits the bytes per second it sends (0: no limit).
    bool start(const QString& root, int rate, QString* error);
    void stop();
    int port() const { return m_port; }
    // The 'FT' entry for a directory under the root: "user:password@127.0.0.1:port/dir".
    QString entry(const QString& directory) const;

private:
    QProcess m_process;
    int m_port = 0;
};

// A port on loopback that nobody listens on.
int UnusedPort();
