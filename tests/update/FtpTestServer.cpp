/*
 * Runs a python FTP server script as a child process, makes the short-lived certificates its TLS
 * mode needs, and reads back the commands the script logged. start() passes the settings as
 * arguments and learns the port from the first line the child prints; entry() then builds the
 * database entry from that port. The log lies in a temporary folder owned by the server object, so
 * received() and forget() work on a file and do not talk to the process. start() has to succeed
 * before entry() is of use, and the destructor ends the child through stop().
 */
#include "FtpTestServer.h"

#include "TestTls.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

// Each openssl run needs the files of the one before: the self-signed authority, then the server's
// key and request, then the certificate signed from that request. The || chain ends at the first
// failure, and *out is assigned only after the last run, so a failed call leaves it unchanged.
bool MakeFtpTestCertificates(const QString& folder, FtpTestCertificates* out, QString* error)
{
    const QDir dir(folder);
    const QString config = dir.filePath(QStringLiteral("openssl.cnf"));
    {
        QFile f(config);
        if (!f.open(QIODevice::WriteOnly)) {
            *error = config + QStringLiteral(": ") + f.errorString();
            return false;
        }
        f.write("[req]\ndistinguished_name = dn\nprompt = no\n[dn]\nCN = pos-test FTP CA\n"
                "[ca]\nbasicConstraints = critical,CA:TRUE\nkeyUsage = critical,keyCertSign,cRLSign\n"
                "subjectKeyIdentifier = hash\n"
                "[server]\nbasicConstraints = critical,CA:FALSE\n"
                "keyUsage = critical,digitalSignature,keyEncipherment\nextendedKeyUsage = serverAuth\n"
                "subjectAltName = IP:127.0.0.1,DNS:localhost\nauthorityKeyIdentifier = keyid\n");
    }
    FtpTestCertificates c{dir.filePath(QStringLiteral("ftp-ca.crt")),
                          dir.filePath(QStringLiteral("server.crt")),
                          dir.filePath(QStringLiteral("server.key"))};
    const QString caKey = dir.filePath(QStringLiteral("ftp-ca.key"));
    const QString request = dir.filePath(QStringLiteral("server.csr"));
    // Used for both keys; -nodes leaves them unencrypted, so openssl asks for no pass phrase.
    const QStringList newKey{QStringLiteral("-newkey"), QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
                             QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes")};
    if (!RunOpenssl(QStringList{"req", "-config", config, "-x509"} + newKey +
                        QStringList{"-days", "7", "-extensions", "ca", "-keyout", caKey, "-out", c.authority},
                    error) ||
        !RunOpenssl(QStringList{"req", "-config", config, "-new"} + newKey +
                        QStringList{"-subj", "/CN=localhost", "-keyout", c.key, "-out", request},
                    error) ||
        !RunOpenssl({"x509", "-req", "-in", request, "-CA", c.authority, "-CAkey", caKey, "-CAcreateserial",
                     "-days", "7", "-extfile", config, "-extensions", "server", "-out", c.cert},
                    error))
        return false;
    *out = c;
    return true;
}

FtpTestServer::~FtpTestServer()
{
    stop();
}

bool FtpTestServer::start(const QString& root, const Options& options, QString* error)
{
    // Debian's python3-pyftpdlib (and python3-openssl for TLS) belong to the system interpreter.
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
                     QString::number(options.rate),
                     QStringLiteral("--log"),
                     m_logDir.filePath(QStringLiteral("commands.log"))};
    if (options.tls)
        args << QStringLiteral("--cert") << options.tls->cert << QStringLiteral("--key") << options.tls->key;
    // Only standard error is forwarded; standard output stays readable here, because the port
    // arrives on it.
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start(python, args);
    if (!m_process.waitForStarted(10000)) {
        *error = QStringLiteral("python3 did not start: ") + m_process.errorString();
        return false;
    }
    // Waits for a whole line, at most 100 times 100 ms, about ten seconds.
    for (int i = 0; i < 100 && !m_process.canReadLine(); ++i)
        m_process.waitForReadyRead(100);
    bool ok = false;
    m_port = m_process.readLine().trimmed().toInt(&ok);
    // Text that is not a number converts to 0, so m_port is 0 again, which FtpSuite::server()
    // takes as not started.
    if (!ok || m_port <= 0) {
        *error = QStringLiteral("the FTP server did not report its port (are python3-pyftpdlib and "
                                "python3-openssl installed?)");
        stop();
        return false;
    }
    return true;
}

void FtpTestServer::stop()
{
    // Does nothing without a running child, so it can follow a failed start() and run again from
    // the destructor.
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

QString FtpTestServer::entry(const QString& directory) const
{
    // The password itself holds a colon, so whoever splits this entry cannot take the last colon
    // before the @ as the separator.
    return QStringLiteral("%1:%2@127.0.0.1:%3/%4")
        .arg(QString::fromLatin1(kUser), QString::fromLatin1(kPassword))
        .arg(m_port)
        .arg(directory);
}

QStringList FtpTestServer::received() const
{
    QFile f(m_logDir.filePath(QStringLiteral("commands.log")));
    // No log file, as after forget(), reads as no commands.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QStringList FtpTestServer::received(const QString& verb) const
{
    QStringList out;
    for (const QString& line : received())
        if (line.section(QLatin1Char(' '), 0, 0).compare(verb, Qt::CaseInsensitive) == 0)
            out << line;
    return out;
}

void FtpTestServer::forget()
{
    QFile::remove(m_logDir.filePath(QStringLiteral("commands.log")));
}

// Binding to port 0 lets the kernel choose a free port, getsockname() reads it back, and closing
// the socket leaves it without a listener. Returns 0 when either call fails.
int UnusedPort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    socklen_t len = sizeof addr;
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0)
        port = ntohs(addr.sin_port);
    ::close(fd);
    return port;
}
