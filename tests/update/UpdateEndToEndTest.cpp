// The whole way of a release: head office signs and publishes it with
// pos-admin, an FTP server serves it over TLS, the real program started from a
// copy (its pos.ini naming the server's certificate authority) finds it, puts
// it in place, stores the update code and the serial and starts again up to
// the sign-on dialog (on a private Xvfb display).
#include "FtpTestServer.h"
#include "TestDatabase.h"

#include "update/UpdateCheck.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>

using namespace pos::update;

namespace {

// A file that cannot be opened reads as empty, so a missing file shows up as a failed comparison
// with the expected contents.
QByteArray fileContents(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Shows whether the file at a path was exchanged for another one: moving a new file into place
// changes the inode, writing over the old file does not. Answers -1 when stat() fails.
qint64 inode(const QString& path)
{
    struct stat st
    {
    };
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? static_cast<qint64>(st.st_ino) : -1;
}

// The processes running the program file at `path`.
QList<qint64> processesOf(const QString& path)
{
    QList<qint64> pids;
    // The exe links in /proc hold resolved paths, so a temporary folder reached through a symbolic
    // link would not match without this.
    const QString canonical = QFileInfo(path).canonicalFilePath();
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool ok = false;
        // Entries such as "self" or "net" fail the conversion and are passed over.
        const qint64 pid = entry.toLongLong(&ok);
        if (ok && QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).symLinkTarget() == canonical)
            pids << pid;
    }
    return pids;
}

// Answers -1 when the tool does not start or does not end within 60 seconds, and then leaves
// *output alone. The two channels are merged so that a failed ASSERT can print errors together
// with normal output.
int runTool(const QStringList& args, QString* output)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral(POS_ADMIN_BINARY), args);
    if (!p.waitForFinished(60000))
        return -1;
    *output = QString::fromUtf8(p.readAll());
    return p.exitCode();
}

// Keeps track of what can outlive the test body: the Xvfb child and the restarted program, which
// is no child of this process and is known only by its pid. TearDown ends both, also after an
// ASSERT that left the test early.
class UpdateEndToEndTest : public DbTest
{
protected:
    void TearDown() override
    {
        // The program goes before the display it draws on and before the database fixture it was
        // configured with.
        for (qint64 pid : m_started)
            ::kill(static_cast<pid_t>(pid), SIGKILL);
        if (m_xvfb.state() != QProcess::NotRunning) {
            m_xvfb.kill();
            m_xvfb.waitForFinished(5000);
        }
        DbTest::TearDown();
    }

    // A display of our own; "" when Xvfb is missing.
    QString startDisplay()
    {
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        if (xvfb.isEmpty())
            return QString();
        // With -displayfd Xvfb chooses a free display number itself and writes it to the given
        // descriptor, here standard output, once it is ready. That way no fixed number can collide
        // with another display.
        m_xvfb.start(xvfb, {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"),
                            QStringLiteral("tcp"), QStringLiteral("-screen"), QStringLiteral("0"),
                            QStringLiteral("1024x768x24")});
        for (int i = 0; i < 100 && !m_xvfb.canReadLine(); ++i)
            m_xvfb.waitForReadyRead(100);
        const QString number = QString::fromLatin1(m_xvfb.readLine().trimmed());
        // A printed line of "99" becomes ":99", the form DISPLAY expects.
        return number.isEmpty() ? QString() : QLatin1Char(':') + number;
    }

    // Lists the whole window tree with its titles, which is how the test recognises a dialog that
    // belongs to another process.
    QString windowNames(const QString& display)
    {
        QProcess p;
        p.start(QStringLiteral("xwininfo"),
                {QStringLiteral("-root"), QStringLiteral("-tree"), QStringLiteral("-display"), display});
        p.waitForFinished(10000);
        return QString::fromUtf8(p.readAllStandardOutput());
    }

    QProcess m_xvfb;
    QList<qint64> m_started;
};

TEST_F(UpdateEndToEndTest, PublishedReleaseIsInstalledAndTheProgramRestartsToSignOn)
{
    // Both tools are looked for before any file or server is made, so a machine without them skips
    // the test instead of failing it.
    if (QStandardPaths::findExecutable(QStringLiteral("xwininfo")).isEmpty())
        GTEST_SKIP() << "xwininfo is not installed";
    const QString display = startDisplay();
    if (display.isEmpty())
        GTEST_SKIP() << "Xvfb is not available";

    QTemporaryDir work;
    const QString root = work.filePath(QStringLiteral("ftp"));
    const QString install = work.filePath(QStringLiteral("counter"));
    const QString head = work.filePath(QStringLiteral("head"));
    const QString certs = work.filePath(QStringLiteral("certs"));
    for (const QString& d : {root, install, head, certs, install + QStringLiteral("/tls")})
        ASSERT_TRUE(QDir().mkpath(d));
    QString error;
    FtpTestCertificates tls;
    ASSERT_TRUE(MakeFtpTestCertificates(certs, &tls, &error)) << error.toStdString();
    FtpTestServer server;
    FtpTestServer::Options options;
    options.tls = &tls;
    ASSERT_TRUE(server.start(root, options, &error)) << error.toStdString();

    // Head office: a key pair and the release of the program and a notice.
    QString output;
    // The tool gets a base name; the steps below use release.key for signing and release.pub for
    // the counter.
    ASSERT_EQ(runTool({QStringLiteral("keygen"), QStringLiteral("--out"), head + QStringLiteral("/release")},
                      &output),
              0)
        << output.toStdString();
    const QString notice = head + QStringLiteral("/notice.txt");
    {
        QFile f(notice);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("새 공지\n");
    }
    ASSERT_EQ(
        runTool({QStringLiteral("release"), QStringLiteral("--key"), head + QStringLiteral("/release.key"),
                 QStringLiteral("--program"), QStringLiteral("pos"), QStringLiteral("--serial"),
                 QStringLiteral("7"), QStringLiteral("--out"), root + QStringLiteral("/release"),
                 QStringLiteral(POS_BINARY), notice},
                &output),
        0)
        << output.toStdString();

    // The counter: a copy of the program, its settings and the 'FT' row.
    const QString program = install + QStringLiteral("/pos");
    ASSERT_TRUE(QFile::copy(QStringLiteral(POS_BINARY), program));
    // The release carries the same POS_BINARY that was copied here, so equal contents could not
    // prove a replacement. The inode taken before the run can.
    const qint64 oldInode = inode(program);
    const QString ini = install + QStringLiteral("/pos.ini");
    {
        // The settings reach the disk at the latest when this object is destroyed at the end of
        // the block, which is before the program starts.
        QSettings s(ini, QSettings::IniFormat);
        const pos::db::DbConfig& db = database().config();
        s.setValue(QStringLiteral("database/url"), db.displayUrl());
        s.setValue(QStringLiteral("database/options"), db.options);
        s.setValue(QStringLiteral("files/trace_folder"), work.filePath(QStringLiteral("trace")));
        s.setValue(QStringLiteral("update/public_key_file"), head + QStringLiteral("/release.pub"));
        // Beside pos.ini, as a deployment keeps it.
        s.setValue(QStringLiteral("update/ca_file"), QStringLiteral("tls/ftp-ca.crt"));
    }
    ASSERT_TRUE(QFile::copy(tls.authority, install + QStringLiteral("/tls/ftp-ca.crt")));
    // The entry names "release", the folder below the served root into which the release was
    // published above.
    insertRow(QStringLiteral("공통기초코드"),
              {QStringLiteral("구분"), QStringLiteral("코드"), QStringLiteral("코드명")},
              {QStringLiteral("FT"), QStringLiteral("FTP2"), server.entry(QStringLiteral("release"))});

    QProcess counter;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    counter.setProcessEnvironment(env);
    // The restarted program inherits these channels; they must outlive the first run.
    counter.setProcessChannelMode(QProcess::ForwardedChannels);
    // The working folder is the parent of the one with pos.ini, so the relative ca_file
    // "tls/ftp-ca.crt" does not exist from here. The run can succeed only if the path is resolved
    // against pos.ini.
    counter.setWorkingDirectory(work.path());
    counter.start(program, {QStringLiteral("--config"), ini});
    ASSERT_TRUE(counter.waitForFinished(90000)) << "the first run did not end";
    EXPECT_EQ(counter.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(counter.exitCode(), 0);

    EXPECT_EQ(fileContents(install + QStringLiteral("/Data/notice.txt")), QByteArray("새 공지\n"));
    EXPECT_NE(inode(program), oldInode) << "the program file was not replaced";
    EXPECT_EQ(fileContents(program), fileContents(QStringLiteral(POS_BINARY)));
    EXPECT_TRUE(QFileInfo(program).isExecutable());
    // pos.INI is not the pos.ini written above: on a file system that tells case apart these are
    // two files, one for the stored update state and one for the settings.
    EXPECT_TRUE(ReadUpdateCode(install + QStringLiteral("/pos.INI")).endsWith(QStringLiteral("POS.CAB")));
    EXPECT_EQ(ReadReleaseSerial(install + QStringLiteral("/pos.INI")), 7);
    // Every connection asked for TLS before its login (the restarted program
    // may be connecting right now).
    ASSERT_FALSE(server.received().isEmpty());
    EXPECT_EQ(server.received().first(), QStringLiteral("AUTH TLS"));
    // At least as many, not equally many: a connection of the restarted program may have sent AUTH
    // and not yet USER.
    EXPECT_GE(server.received(QStringLiteral("AUTH")).size(), server.received(QStringLiteral("USER")).size());

    // The new program runs from the program's path and reaches the sign-on dialog.
    QList<qint64> pids;
    // Up to 300 rounds of 100 ms, about 30 seconds, for the new process to appear.
    for (int i = 0; i < 300 && pids.isEmpty(); ++i) {
        pids = processesOf(program);
        if (pids.isEmpty())
            QThread::msleep(100);
    }
    // Stored before the ASSERT, so that TearDown also ends the processes when their number is
    // wrong.
    m_started = pids;
    ASSERT_EQ(pids.size(), 1) << "the program did not start again";
    bool signOn = false;
    for (int i = 0; i < 300 && !signOn; ++i) {
        signOn = windowNames(display).contains(QStringLiteral("로그인"));
        if (!signOn)
            QThread::msleep(100);
    }
    EXPECT_TRUE(signOn) << windowNames(display).toStdString();
    // The kernel separates the arguments with NUL bytes. As spaces they let the option and its
    // value be searched as one text, which shows that the restart kept the arguments.
    const QString cmdline = QString::fromUtf8(fileContents(QStringLiteral("/proc/%1/cmdline").arg(pids[0])))
                                .replace(QLatin1Char('\0'), QLatin1Char(' '));
    EXPECT_TRUE(cmdline.contains(QStringLiteral("--config ") + ini)) << cmdline.toStdString();
}

} // namespace
