/*
 * Runs the FTP server script as a child Python process and learns its port from the first line the
 * script prints. start() launches the child and waits for that line; entry() builds its text from
 * the port read there, so it is of use only after a successful start. stop() kills the child, and
 * both the destructor and a failed start go through it. UnusedPort() works without the server and
 * asks the kernel for a free loopback port.
 */
#include "FtpTestServer.h"

#include <QFileInfo>
#include <QStandardPaths>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

FtpTestServer::~FtpTestServer()
{
    stop();
}

bool FtpTestServer::start(const QString& root, int rate, QString* error)
{
    // Debian's python3-pyftpdlib belongs to the system interpreter.
    QString python = QStringLiteral("/usr/bin/python3");
    if (!QFileInfo::exists(python))
        python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    QStringList args{QStringLiteral(POS_FTP_SERVER_SCRIPT),
                     root,
                     QStringLiteral("--user"),
                     QString::fromLatin1(kUser),
                     QStringLiteral("--password"),
                     QString::fromLatin1(kPassword),
                     QStringLiteral("--rate"),
                     QString::number(rate)};
    // Error output goes straight to the test's own, which keeps standard output free for the port
    // line.
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start(python, args);
    if (!m_process.waitForStarted(10000)) {
        *error = QStringLiteral("python3 did not start: ") + m_process.errorString();
        return false;
    }
    // Waits up to 100 times 100 ms, about ten seconds, for a complete line. A child that printed
    // nothing leaves an empty line, which toInt rejects below.
    for (int i = 0; i < 100 && !m_process.canReadLine(); ++i)
        m_process.waitForReadyRead(100);
    bool ok = false;
    m_port = m_process.readLine().trimmed().toInt(&ok);
    if (!ok || m_port <= 0) {
        *error = QStringLiteral("the FTP server did not report its port (is python3-pyftpdlib installed?)");
        stop();
        return false;
    }
    return true;
}

void FtpTestServer::stop()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

QString FtpTestServer::entry(const QString& directory) const
{
    return QStringLiteral("%1:%2@127.0.0.1:%3/%4")
        .arg(QString::fromLatin1(kUser), QString::fromLatin1(kPassword))
        .arg(m_port)
        .arg(directory);
}

int UnusedPort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel choose; getsockname then tells which one it took. Closing the socket
    // leaves the port without a listener, and a failed bind returns 0.
    addr.sin_port = 0;
    socklen_t len = sizeof addr;
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0)
        port = ntohs(addr.sin_port);
    ::close(fd);
    return port;
}
