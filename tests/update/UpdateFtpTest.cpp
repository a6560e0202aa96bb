// The update form against a real FTP server on loopback, with TLS required
// as a counter runs by default: the check, the download, the authenticity
// checks, the release serials, putting the release in place, and the
// messages of every way it can end; servers without TLS or with a certificate
// from another authority are refused before the login.
#include "FtpTestServer.h"
#include "RecordingMessages.h"
#include "ReleaseWriter.h"
#include "TestDatabase.h"
#include "TestTls.h"

#include "update/ReleaseFormat.h"
#include "update/TZZUpdateForm.h"
#include "update/UpdateCheck.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

using namespace pos::update;

namespace {

// The one text each case of UpdateDamagedTest expects, whichever of the checks turned the release
// down.
const QString kDamagedText = QStringLiteral("[*] 수신받은 파일이 손상되었습니다.\n\n서버에서 업데이트가 "
                                            "이루어지고있거나 회선 이상일 가능성이 높습니다.\n"
                                            "잠시후 다시 수신받으시기바랍니다.");

// A missing file reads as empty, so comparisons with known contents fail instead of ending the
// test.
QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A failed ASSERT leaves only this helper. The failure is recorded, but the calling test goes on.
void writeFile(const QString& path, const QByteArray& data)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    f.write(data);
}

// Incompressible bytes, so a cabinet of them is as large as they are.
QByteArray noise(int size)
{
    QByteArray out;
    out.reserve(size);
    // A xorshift generator with a fixed start value, so the same size gives the same bytes in each
    // run. The start value must not be zero, because zero shifted and combined with itself stays
    // zero. The low byte of each step goes into the result.
    quint32 x = 2463534242u;
    while (out.size() < size) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        out.append(static_cast<char>(x & 0xff));
    }
    return out;
}

// One FTP server of each kind for all tests of a program; each test serves
// its own folder. The TLS servers' certificate comes from an authority made
// for them.
class FtpSuite
{
public:
    // The values index the array in server(), so another kind needs a larger array too.
    enum class Kind
    {
        Tls,
        TlsThrottled, // 256 KB a second
        Plain,
    };
    // Starts a server at its first use, recognised by port 0, and keeps it for the rest of the
    // program. When no port could be read the value stays 0, so the next call tries again and
    // reports its own failure.
    static FtpTestServer& server(Kind kind)
    {
        static FtpTestServer servers[3];
        FtpTestServer& s = servers[static_cast<int>(kind)];
        if (s.port() == 0) {
            FtpTestServer::Options options;
            // 256 * 1024 is 262144 bytes a second; 0 sets no limit.
            options.rate = kind == Kind::TlsThrottled ? 256 * 1024 : 0;
            options.tls = kind == Kind::Plain ? nullptr : &certificates();
            QString error;
            if (!s.start(root(), options, &error))
                ADD_FAILURE() << error.toStdString();
        }
        return s;
    }
    // The three servers share this root. A release published once can therefore be fetched from
    // whichever server the database entry names, which the TLS tests use to offer the same folder
    // with and without TLS.
    static QString root()
    {
        static QTemporaryDir dir;
        return dir.path();
    }
    static const FtpTestCertificates& certificates()
    {
        static QTemporaryDir dir;
        static FtpTestCertificates certs;
        // The authority path stays empty until MakeFtpTestCertificates() succeeds, because that
        // function fills its result only at the end. The test is thus enough to tell whether the
        // files were made. The returned reference stays valid for the whole program.
        if (certs.authority.isEmpty()) {
            QString error;
            if (!MakeFtpTestCertificates(dir.path(), &certs, &error))
                ADD_FAILURE() << error.toStdString();
        }
        return certs;
    }
};

// Gives each test its own served folder, install folder, key pair and message recorder, while the
// FTP servers are shared. publish() and its relatives play head office, addEntry() and useServer()
// write the database rows, and makeForm() and startOnce() play a counter starting up. setup()
// copies the fields into the form's settings, so a test has to change m_publicKey, m_tls,
// m_passive or m_caFile before it makes the form.
class UpdateFtpTest : public DbTest
{
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // One number for all tests in the program, also those of derived classes, so the folders
        // rel1, rel2 and so on are not used twice below the shared root.
        static int counter = 0;
        m_folder = QStringLiteral("rel%1").arg(++counter);
        ASSERT_TRUE(QDir(FtpSuite::root()).mkpath(m_folder));
        // The server outlives the single test, so commands of the test before would otherwise be
        // counted in this one.
        server().forget();
        m_program = m_install.filePath(QStringLiteral("pos"));
        writeFile(m_program, "old program");
        m_keys = GenerateKeyPair();
        // The key the counter checks with is a copy. A test can spoil it while m_keys goes on
        // signing correctly.
        m_publicKey = m_keys.publicKey;
        m_caFile = FtpSuite::certificates().authority;
    }

    // server() goes through this function, so an override moves the whole fixture, from SetUp() to
    // useServer(), to another server.
    virtual FtpSuite::Kind kind() const { return FtpSuite::Kind::Tls; }
    FtpTestServer& server() { return FtpSuite::server(kind()); }
    QString serverFolder() const { return QDir(FtpSuite::root()).filePath(m_folder); }
    QString serverFile(const QString& name) const { return QDir(serverFolder()).filePath(name); }
    QString installed(const QString& name) const { return m_install.filePath(name); }

    // Adds one server row of group "FT". The tests give the first server the code FTP2 and a
    // second one FTP3.
    void addEntry(const QString& code, const QString& entry)
    {
        insertRow(QStringLiteral("공통기초코드"),
                  {QStringLiteral("구분"), QStringLiteral("코드"), QStringLiteral("코드명")},
                  {QStringLiteral("FT"), code, entry});
    }
    void useServer() { addEntry(QStringLiteral("FTP2"), server().entry(m_folder)); }

    // Publishes a release of files (name -> bytes) with its serial into
    // `folder` (the served folder unless given).
    void publish(const QList<QPair<QString, QByteArray>>& files, qint64 serial = 1, QString folder = {})
    {
        // PublishRelease() is given paths, so the bytes are first written out here; the folder
        // goes away again when the function returns.
        QTemporaryDir source;
        ReleaseRequest request;
        request.program = QStringLiteral("pos");
        request.serial = serial;
        for (const auto& [name, data] : files) {
            writeFile(source.filePath(name), data);
            request.files << source.filePath(name);
        }
        request.secretKey = m_keys.secretKey;
        request.outFolder = folder.isEmpty() ? serverFolder() : folder;
        QStringList written;
        QString error;
        ASSERT_TRUE(PublishRelease(request, &written, &error)) << error.toStdString();
        // newListingLine() works on the cabinet in the served folder. A release published
        // elsewhere gets its time stamp when serveAgain() copies it there.
        if (folder.isEmpty())
            newListingLine();
    }
    // Covers both destinations: "pos" replaces the program file, "notice.txt" goes into the Data
    // folder.
    void publishDefault(qint64 serial = 1)
    {
        publish({{QStringLiteral("pos"), "new program"}, {QStringLiteral("notice.txt"), "new notice"}},
                serial);
    }
    // Serves a release published earlier into `folder` again, as it was signed.
    void serveAgain(const QString& folder)
    {
        for (const QString& name : QDir(folder).entryList(QDir::Files)) {
            // QFile::copy() does not write over an existing file, so the served one has to go
            // first.
            QFile::remove(serverFile(name));
            ASSERT_TRUE(QFile::copy(QDir(folder).filePath(name), serverFile(name)));
        }
        newListingLine();
    }
    // Gives the cabinet a time stamp of its own, so two releases published
    // within one minute never share a listing line.
    void newListingLine()
    {
        // Runs on over all tests. The first call stamps the cabinet with 2 January 2026, the
        // second with 3 January, so two releases of equal size still differ in their listing line.
        static int days = 0;
        QFile cab(serverFile(QStringLiteral("pos.CAB")));
        // setFileTime() needs an open file; ReadWrite opens it without emptying it.
        ASSERT_TRUE(cab.open(QIODevice::ReadWrite));
        ASSERT_TRUE(cab.setFileTime(QDateTime(QDate(2026, 1, 1), QTime(9, 0)).addDays(++days),
                                    QFileDevice::FileModificationTime));
    }
    // Publishes a signed release around a cabinet made by hand; serial 0
    // writes a control file without a serial, as releases were made before.
    void publishCabinet(const QByteArray& cabinet, const QList<ReleaseFile>& files, qint64 serial = 1)
    {
        // The given list is taken as it is and not compared with the cabinet. Callers rely on that
        // to sign a list that does not match the contents.
        ReleaseControl control;
        control.program = QStringLiteral("pos");
        control.serial = serial;
        control.cabinet = {QStringLiteral("pos.CAB"), cabinet.size(), Sha256(cabinet)};
        control.files = files;
        const QByteArray text = FormatControl(control);
        writeFile(serverFile(QStringLiteral("pos.CAB")), cabinet);
        writeFile(serverFile(QStringLiteral("pos.UPI")), text);
        // Both signatures are genuine and cover the very bytes written above, first the control
        // text, then the cabinet. A release made here is therefore not turned down for its
        // signatures, only for what it holds or lists.
        writeFile(serverFile(QStringLiteral("pos.SIG")),
                  FormatSignatures({Sign(text, m_keys.secretKey), Sign(cabinet, m_keys.secretKey)}));
        newListingLine();
    }

    // Collects the current fields into the settings of one form. The restart function captures
    // this fixture, so a form must not outlive the test.
    UpdateSetup setup()
    {
        UpdateSetup s;
        s.database = database().config();
        s.programPath = m_program;
        s.arguments = {QStringLiteral("--config"), QStringLiteral("pos.ini")};
        // A folder other than the install folder, so that a restart in the wrong one of the two
        // would be noticed.
        s.workingDirectory = m_start.path();
        s.publicKey = m_publicKey;
        s.passive = m_passive;
        s.tls = m_tls;
        s.caFile = m_caFile;
        // Takes the place of a real restart: it notes the program, the arguments joined by spaces
        // and the folder, and reports success. Without it a successful update would start the file
        // "new program" as a process.
        s.restart = [this](const QString& program, const QStringList& args, const QString& folder) {
            m_restarts << QStringList{program, args.join(QLatin1Char(' ')), folder};
            return true;
        };
        return s;
    }
    // A new form stands for a new program start. What one start tells the next travels through the
    // files in the install folder, so a test that calls this twice also checks that the state was
    // written.
    std::unique_ptr<TZZUpdateForm> makeForm() { return std::make_unique<TZZUpdateForm>(setup(), m_messages); }
    QString storedCode() const { return ReadUpdateCode(installed(QStringLiteral("pos.INI"))); }
    qint64 storedSerial() const { return ReadReleaseSerial(installed(QStringLiteral("pos.INI"))); }
    // One start of the program: the check and, when it answers yes, the update.
    std::optional<TZZUpdateForm::Outcome> startOnce()
    {
        auto form = makeForm();
        // nullopt keeps a check that answered no apart from the outcomes of start().
        if (!form->check())
            return std::nullopt;
        return form->start();
    }
    // Nothing of a refused or cancelled update is left behind.
    void expectUntouched()
    {
        EXPECT_EQ(readFile(m_program), "old program");
        // The stored code matters as much as the files: with the new code kept, the next check
        // would answer no and the release would not be tried again.
        EXPECT_EQ(storedCode(), QString());
        EXPECT_FALSE(QFileInfo::exists(installed(QStringLiteral("Data/notice.txt"))));
        // Names that begin with a dot are hidden, so without QDir::Hidden a work folder left
        // behind would not be listed and the check would pass by mistake.
        EXPECT_TRUE(QDir(m_install.path())
                        .entryList(QStringList{QStringLiteral(".update-*")}, QDir::AllEntries | QDir::Hidden)
                        .isEmpty());
        EXPECT_TRUE(m_restarts.isEmpty());
    }
    QString boxes() const { return m_messages.texts().join(QLatin1Char('|')); }

    QString m_folder;
    QTemporaryDir m_install;
    QTemporaryDir m_start;
    QString m_program;
    KeyPair m_keys;
    QByteArray m_publicKey;
    bool m_passive = false;
    FtpTls m_tls = FtpTls::Required;
    QString m_caFile;
    RecordingMessages m_messages;
    // One entry for each restart: program, joined arguments, working folder.
    QList<QStringList> m_restarts;
};

TEST_F(UpdateFtpTest, FirstStartInstallsTheReleaseStoresTheCodeAndRestarts)
{
    useServer();
    publishDefault();
    auto form = makeForm();
    // The install folder held only the program until now, so the file comes from making the form,
    // before check() is called.
    ASSERT_TRUE(QFileInfo::exists(installed(QStringLiteral("pos.INI"))));
    ASSERT_TRUE(form->check()) << m_messages.texts().join(QLatin1Char('|')).toStdString();
    QList<int> steps;
    // Connected after check(), so the list holds only the steps that start() goes through.
    QObject::connect(form.get(), &TZZUpdateForm::stepChanged, [&](int s) { steps << s; });
    EXPECT_EQ(form->start(), TZZUpdateForm::Outcome::Restarted);
    EXPECT_TRUE(m_messages.empty()) << m_messages.texts().join(QLatin1Char('|')).toStdString();

    EXPECT_EQ(readFile(m_program), "new program");
    EXPECT_TRUE(QFileInfo(m_program).isExecutable());
    EXPECT_EQ(readFile(installed(QStringLiteral("Data/notice.txt"))), "new notice");
    // The program file goes to its own path and must not also be put among the data files.
    EXPECT_FALSE(QFileInfo::exists(installed(QStringLiteral("Data/pos"))));
    // The code is the cabinet's listing line in capitals, which is why the served pos.CAB appears
    // as POS.CAB.
    EXPECT_TRUE(storedCode().endsWith(QStringLiteral("POS.CAB"))) << storedCode().toStdString();
    EXPECT_EQ(storedCode(), form->newUpdateCode());
    EXPECT_EQ(storedSerial(), 1) << "the first release a counter meets is installed and its serial kept";
    ASSERT_EQ(m_restarts.size(), 1);
    // The program path, its original arguments and the start folder all come back unchanged, so
    // the new program runs as the old one did.
    EXPECT_EQ(m_restarts[0], (QStringList{m_program, QStringLiteral("--config pos.ini"), m_start.path()}));
    ASSERT_FALSE(steps.isEmpty());
    EXPECT_EQ(steps.first(), 0);
    EXPECT_TRUE(steps.contains(1));
    EXPECT_EQ(steps.last(), 2);
    const QString size = form->findChild<QLabel*>(QStringLiteral("fileSizeLabel"))->text();
    EXPECT_TRUE(size.endsWith(QStringLiteral(" Byte")) && size.contains(QStringLiteral(" / ")))
        << size.toStdString();

    // Both connections (the check's and the update's) asked for TLS before the
    // login and protected their data connections, which were passive although
    // the settings ask for active mode.
    const QStringList received = server().received();
    ASSERT_FALSE(received.isEmpty());
    EXPECT_EQ(received.first(), QStringLiteral("AUTH TLS"));
    EXPECT_EQ(server().received(QStringLiteral("USER")).size(), 2);
    EXPECT_EQ(server().received(QStringLiteral("AUTH")), QStringList(2, QStringLiteral("AUTH TLS")));
    EXPECT_EQ(server().received(QStringLiteral("PROT")), QStringList(2, QStringLiteral("PROT P")));
    EXPECT_TRUE(server().received(QStringLiteral("PORT")).isEmpty() &&
                server().received(QStringLiteral("EPRT")).isEmpty())
        << received.join(QLatin1Char('|')).toStdString();

    // The same cabinet again is current; a re-upload with a new time stamp is new.
    form.reset();
    m_restarts.clear();
    // A fresh form knows of the installation only through pos.INI, so a "no" here proves that the
    // code was stored and is read again.
    EXPECT_FALSE(makeForm()->check());
    EXPECT_TRUE(m_messages.empty());
    QFile cab(serverFile(QStringLiteral("pos.CAB")));
    ASSERT_TRUE(cab.open(QIODevice::ReadWrite));
    ASSERT_TRUE(cab.setFileTime(QDateTime::currentDateTime().addDays(-3), QFileDevice::FileModificationTime));
    cab.close();
    // Only the time stamp has changed; the bytes and the serial 1 are the same. check() answers
    // yes because it compares listing lines. Whether the serial allows the release is decided
    // later, in start().
    EXPECT_TRUE(makeForm()->check());
}

TEST_F(UpdateFtpTest, LowerCaseNamesAndAReleaseWithoutTheProgramFile)
{
    useServer();
    publish({{QStringLiteral("notice.txt"), "only a notice"}});
    // The signatures cover the contents and not the names on the server, so renaming the three
    // files leaves them valid.
    for (const char* name : {"pos.CAB", "pos.UPI", "pos.SIG"})
        ASSERT_TRUE(QFile::rename(serverFile(QString::fromLatin1(name)),
                                  serverFile(QString::fromLatin1(name).toLower())));
    auto form = makeForm();
    ASSERT_TRUE(form->check());
    // The update ends in a restart even though the program file is not part of the release.
    EXPECT_EQ(form->start(), TZZUpdateForm::Outcome::Restarted)
        << m_messages.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(readFile(m_program), "old program");
    EXPECT_EQ(readFile(installed(QStringLiteral("Data/notice.txt"))), "only a notice");
    // The code is stored all the same, so the release is not installed at every start.
    EXPECT_TRUE(storedCode().endsWith(QStringLiteral("POS.CAB")));
    EXPECT_EQ(m_restarts.size(), 1);
    EXPECT_FALSE(makeForm()->check());
}

TEST_F(UpdateFtpTest, SecondEntryIsTriedWhenTheFirstServerCannotBeReached)
{
    // The first entry differs from a working one only in its port, where a connection is refused.
    addEntry(QStringLiteral("FTP2"), QStringLiteral("%1:%2@127.0.0.1:%3/%4")
                                         .arg(QString::fromLatin1(FtpTestServer::kUser),
                                              QString::fromLatin1(FtpTestServer::kPassword))
                                         .arg(UnusedPort())
                                         .arg(m_folder));
    addEntry(QStringLiteral("FTP3"), server().entry(m_folder));
    publishDefault();
    auto form = makeForm();
    EXPECT_TRUE(form->check()) << m_messages.texts().join(QLatin1Char('|')).toStdString();
    // User, host and folder are equal in both entries, so the port is what tells which one was
    // used.
    EXPECT_EQ(form->connection().port, server().port());
    EXPECT_EQ(form->start(), TZZUpdateForm::Outcome::Restarted);
}

// ---- release serials -----------------------------------------------------------

TEST_F(UpdateFtpTest, SerialsOnlyGoUpAnOlderReleaseIsSkippedWithoutItsCabinet)
{
    useServer();
    // Release 1 is kept in a folder of its own, because publishing release 2 replaces the served
    // files. serveAgain() can then bring back the same signed bytes.
    QTemporaryDir first;
    publish({{QStringLiteral("pos"), "program 1"}}, 1, first.path());
    serveAgain(first.path());
    ASSERT_EQ(startOnce(), TZZUpdateForm::Outcome::Restarted) << boxes().toStdString();
    EXPECT_EQ(readFile(m_program), "program 1");
    EXPECT_EQ(storedSerial(), 1);

    publish({{QStringLiteral("pos"), "program 2"}}, 2);
    ASSERT_EQ(startOnce(), TZZUpdateForm::Outcome::Restarted) << boxes().toStdString();
    EXPECT_EQ(readFile(m_program), "program 2");
    EXPECT_EQ(storedSerial(), 2);
    EXPECT_EQ(m_restarts.size(), 2);

    // Release 1, signed as it was, served again: its control file is read,
    // its cabinet is not fetched, nothing changes and nothing restarts.
    serveAgain(first.path());
    // Emptied here, so the RETR commands read below are those of this third start alone.
    server().forget();
    auto form = makeForm();
    ASSERT_TRUE(form->check()) << "a new listing line";
    // The signatures of the old release are genuine, so nothing is wrong with it and no message
    // appears. It is passed over for its serial alone, and the outcome is Skipped rather than
    // Refused.
    EXPECT_EQ(form->start(), TZZUpdateForm::Outcome::Skipped);
    EXPECT_TRUE(m_messages.empty()) << boxes().toStdString();
    EXPECT_EQ(readFile(m_program), "program 2");
    EXPECT_EQ(storedSerial(), 2);
    EXPECT_EQ(m_restarts.size(), 2);
    const QStringList fetched = server().received(QStringLiteral("RETR"));
    EXPECT_TRUE(fetched.contains(QStringLiteral("RETR pos.UPI")))
        << fetched.join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(fetched.contains(QStringLiteral("RETR pos.CAB")))
        << fetched.join(QLatin1Char('|')).toStdString();
    // Its listing line is remembered: the next start fetches nothing.
    EXPECT_EQ(storedCode(), form->newUpdateCode());
    // The form of the skipped start is destroyed first, so the next answer comes from a new form
    // and the stored code.
    form.reset();
    server().forget();
    EXPECT_EQ(startOnce(), std::nullopt);
    EXPECT_TRUE(server().received(QStringLiteral("RETR")).isEmpty());
    EXPECT_TRUE(m_messages.empty()) << boxes().toStdString();
}

// One pairing of an installed and a served serial with the expected result. A serial installs when
// it is above the installed one; a control file without a serial installs only as long as none is
// installed.
struct SerialCase
{
    const char* name;
    qint64 installed; // the serial the counter holds (0: none)
    qint64 served;    // the serial the served control file holds (0: a file without one)
    bool installs;
};

class ReleaseSerialTest : public UpdateFtpTest, public ::testing::WithParamInterface<SerialCase>
{
};

TEST_P(ReleaseSerialTest, InstallsOnlyASerialAboveTheInstalledOne)
{
    const SerialCase& c = GetParam();
    useServer();
    const QString ini = installed(QStringLiteral("pos.INI"));
    // Puts the counter in the state after an earlier update. The listing line is in the stored
    // form but matches no cabinet served here, so check() answers yes and the serial alone decides
    // what start() does.
    ASSERT_TRUE(WriteInstalledRelease(ini, QStringLiteral("-RW-R--R-- 1 FTP FTP 9 JAN 01 2026 POS.CAB"),
                                      c.installed));
    // publish() always writes a serial, so the case without one is built by hand through
    // publishCabinet().
    if (c.served > 0) {
        publishDefault(c.served);
    } else {
        QTemporaryDir dir;
        const QString cab = dir.filePath(QStringLiteral("x.cab"));
        QString error;
        ASSERT_TRUE(WriteCabinet(cab, {{QStringLiteral("pos"), {}, QByteArray("new program")}}, &error));
        // The listed size 11 is the length of "new program". Size and hash have to fit the
        // cabinet, or the release would be refused as damaged before the serial rule could be seen
        // at work.
        publishCabinet(readFile(cab), {{QStringLiteral("pos"), 11, Sha256("new program")}}, 0);
        // Confirms that serial 0 leaves the field out of the text, since the case is about a
        // control file without it and not about the number zero.
        ASSERT_FALSE(readFile(serverFile(QStringLiteral("pos.UPI"))).contains("serial"));
    }
    server().forget();
    auto form = makeForm();
    ASSERT_TRUE(form->check()) << boxes().toStdString();
    const TZZUpdateForm::Outcome outcome = form->start();
    EXPECT_TRUE(m_messages.empty()) << boxes().toStdString();
    EXPECT_EQ(storedCode(), form->newUpdateCode()) << "installed or skipped, the listing line is kept";
    const bool cabinetFetched =
        server().received(QStringLiteral("RETR")).contains(QStringLiteral("RETR pos.CAB"));
    if (c.installs) {
        EXPECT_EQ(outcome, TZZUpdateForm::Outcome::Restarted);
        EXPECT_EQ(readFile(m_program), "new program");
        // A release without a serial leaves the stored value alone. In the table that happens with
        // none installed, so the expected value is 0.
        EXPECT_EQ(storedSerial(), c.served > 0 ? c.served : c.installed);
        EXPECT_EQ(m_restarts.size(), 1);
        EXPECT_TRUE(cabinetFetched);
    } else {
        EXPECT_EQ(outcome, TZZUpdateForm::Outcome::Skipped);
        EXPECT_EQ(readFile(m_program), "old program");
        EXPECT_EQ(storedSerial(), c.installed);
        EXPECT_TRUE(m_restarts.isEmpty());
        // The serial stands in the small control file, so a skipped release costs no transfer of
        // the cabinet.
        EXPECT_FALSE(cabinetFetched);
        // A missing Data folder shows that not even an empty target was prepared.
        EXPECT_FALSE(QFileInfo::exists(installed(QStringLiteral("Data"))));
    }
    // Both branches have stored the listing line, so the same release is not offered a second
    // time.
    EXPECT_FALSE(makeForm()->check());
}

// With 5 installed, 6 is installed while 5 and 4 are skipped: an equal serial is not enough. The
// last two rows serve a file without a serial, which is accepted at 0 and skipped at 5.
INSTANTIATE_TEST_SUITE_P(Serials, ReleaseSerialTest,
                         ::testing::Values(SerialCase{"FirstReleaseMet", 0, 5, true},
                                           SerialCase{"Higher", 5, 6, true}, SerialCase{"Equal", 5, 5, false},
                                           SerialCase{"Lower", 5, 4, false},
                                           SerialCase{"NoSerialWhileNoneIsInstalled", 0, 0, true},
                                           SerialCase{"NoSerialOnceOneIsInstalled", 5, 0, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- TLS ----------------------------------------------------------------------

class UpdatePlainServerTest : public UpdateFtpTest, public ::testing::WithParamInterface<bool>
{
protected:
    // The release is the same as in the other tests; only the server, which offers no TLS, is
    // different.
    FtpSuite::Kind kind() const override { return FtpSuite::Kind::Plain; }
};

// ftp_tls = try: a server without TLS still serves the release, in the
// transfer mode the settings ask for.
TEST_P(UpdatePlainServerTest, TryFetchesTheReleaseFromAServerWithoutTls)
{
    // Under the default, Required, this server would be refused before the login, as
    // UpdateTlsRefusedTest shows.
    m_tls = FtpTls::Try;
    m_passive = GetParam();
    useServer();
    publishDefault();
    EXPECT_EQ(startOnce(), TZZUpdateForm::Outcome::Restarted) << boxes().toStdString();
    EXPECT_EQ(readFile(m_program), "new program");
    // A client asks for active mode with either PORT or EPRT, so both are looked for. With neither
    // in the log the transfers were passive.
    const bool active = !server().received(QStringLiteral("PORT")).isEmpty() ||
                        !server().received(QStringLiteral("EPRT")).isEmpty();
    EXPECT_EQ(active, !m_passive) << server().received().join(QLatin1Char('|')).toStdString();
}

INSTANTIATE_TEST_SUITE_P(TransferModes, UpdatePlainServerTest, ::testing::Values(false, true),
                         [](const auto& info) { return std::string(info.param ? "Passive" : "Active"); });

// Declared ahead because the cases hold functions that take the test class, while the class itself
// is built on the cases.
class UpdateTlsRefusedTest;
// arrange runs inside the test body with the running fixture and sets the database rows and the
// authority file. text is the message the check must then show.
struct TlsCase
{
    const char* name;
    std::function<void(UpdateTlsRefusedTest&)> arrange;
    const char* text;
};

const char* const kNoTls =
    "FTP 서버가 TLS 보안 연결을 지원하지 않아 접속하지 않았습니다 (pos.ini [update] ftp_tls)";
const char* const kUntrusted =
    "FTP 서버의 인증서를 확인할 수 없어 접속하지 않았습니다 (pos.ini [update] ca_file)";

// The functions in the cases are not members of the class, so the protected helpers they need are
// made public here.
class UpdateTlsRefusedTest : public UpdateFtpTest, public ::testing::WithParamInterface<TlsCase>
{
public:
    using UpdateFtpTest::addEntry;
    using UpdateFtpTest::useServer;
    // A reference, so a case can replace the path before makeForm() copies it into the settings.
    QString& caFile() { return m_caFile; }
    QString folder() const { return m_folder; }
    QString scratch() const { return m_scratch.path(); }
    FtpTestServer& plain() { return FtpSuite::server(FtpSuite::Kind::Plain); }

private:
    // Holds the other authorities' certificates and lives as long as the test, so the files still
    // exist when the form reads them.
    QTemporaryDir m_scratch;
};

// Under ftp_tls = required (the default) a server that does not offer TLS, or
// whose certificate does not come from the configured authority, never sees
// the login: the check ends with its message and nothing is fetched.
TEST_P(UpdateTlsRefusedTest, RefusesBeforeTheLoginAndFetchesNothing)
{
    // A complete release lies ready in the served folder, so an empty list of fetched files is due
    // to the refusal and not to a lack of files.
    publishDefault();
    // SetUp() has emptied only the log of server(), which is the TLS one for this class.
    plain().forget();
    GetParam().arrange(*this);
    EXPECT_FALSE(makeForm()->check());
    ASSERT_EQ(m_messages.count(), 1) << boxes().toStdString();
    EXPECT_EQ(m_messages.last().kind, QStringLiteral("error"));
    EXPECT_EQ(m_messages.last().text, QString::fromUtf8(GetParam().text));
    EXPECT_EQ(m_messages.last().caption, QStringLiteral("FTP 연결 오류"));
    // Both servers are looked at, whichever one the case used; one that was not contacted has an
    // empty log and passes. The listing command NLST is included, so not even the names in the
    // folder were asked for.
    for (FtpTestServer* s : {&server(), &plain()}) {
        EXPECT_TRUE(s->received(QStringLiteral("USER")).isEmpty() &&
                    s->received(QStringLiteral("PASS")).isEmpty())
            << s->received().join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(s->received(QStringLiteral("NLST")).isEmpty() &&
                    s->received(QStringLiteral("RETR")).isEmpty());
    }
    expectUntouched();
}

INSTANTIATE_TEST_SUITE_P(
    Servers, UpdateTlsRefusedTest,
    ::testing::Values(TlsCase{"ServerWithoutTls",
                              [](UpdateTlsRefusedTest& t) {
                                  // The folder is the same one the TLS server offers, so the lack
                                  // of TLS is all that keeps the release out of reach.
                                  t.addEntry(QStringLiteral("FTP2"), t.plain().entry(t.folder()));
                              },
                              kNoTls},
                      TlsCase{"ServerWithoutTlsSecondUnreachable",
                              [](UpdateTlsRefusedTest& t) {
                                  // The second entry fails in another way, as unreachable. The
                                  // expected text is still that of the first server, so a later
                                  // connection failure must not hide the TLS refusal.
                                  t.addEntry(QStringLiteral("FTP2"), t.plain().entry(t.folder()));
                                  t.addEntry(QStringLiteral("FTP3"),
                                             QStringLiteral("%1:%2@127.0.0.1:%3/%4")
                                                 .arg(QString::fromLatin1(FtpTestServer::kUser),
                                                      QString::fromLatin1(FtpTestServer::kPassword))
                                                 .arg(UnusedPort())
                                                 .arg(t.folder()));
                              },
                              kNoTls},
                      TlsCase{"CertificateFromAnotherAuthority",
                              [](UpdateTlsRefusedTest& t) {
                                  QString error;
                                  // Carries the name that openssl.cnf gives the real authority, so
                                  // a comparison by name alone would accept it and the test would
                                  // fail.
                                  t.caFile() = MakeRootCert(t.scratch(), QStringLiteral("other.crt"),
                                                            QStringLiteral("pos-test FTP CA"), &error);
                                  ASSERT_FALSE(t.caFile().isEmpty()) << error.toStdString();
                                  t.useServer();
                              },
                              kUntrusted},
                      TlsCase{"LookAlikeAuthority",
                              [](UpdateTlsRefusedTest& t) {
                                  QString error;
                                  t.caFile() = MakeImpostorRootCert(FtpSuite::certificates().authority,
                                                                    t.scratch(), &error);
                                  ASSERT_FALSE(t.caFile().isEmpty()) << error.toStdString();
                                  t.useServer();
                              },
                              kUntrusted},
                      TlsCase{"NoAuthorityConfigured",
                              [](UpdateTlsRefusedTest& t) {
                                  // The system's authorities do not know the test's.
                                  t.caFile().clear();
                                  t.useServer();
                              },
                              kUntrusted},
                      TlsCase{"AuthorityFileMissing",
                              [](UpdateTlsRefusedTest& t) {
                                  // A configured file that does not exist has to end in the same
                                  // refusal, not in a connection without the check.
                                  t.caFile() = t.scratch() + QStringLiteral("/missing.crt");
                                  t.useServer();
                              },
                              kUntrusted}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- checks that end with a message ------------------------------------------

class UpdateCheckFailureTest;
// The caption belongs to the case as well, because missing base data, connection failures and
// missing files each have their own.
struct CheckCase
{
    const char* name;
    std::function<void(UpdateCheckFailureTest&)> arrange;
    const char* text;
    const char* caption;
};

// Opens the protected helpers to the functions in the cases, as UpdateTlsRefusedTest does.
class UpdateCheckFailureTest : public UpdateFtpTest, public ::testing::WithParamInterface<CheckCase>
{
public:
    using UpdateFtpTest::addEntry;
    using UpdateFtpTest::publishDefault;
    using UpdateFtpTest::server;
    using UpdateFtpTest::serverFile;
    using UpdateFtpTest::useServer;
    QString folder() const { return m_folder; }
};

TEST_P(UpdateCheckFailureTest, AnswersNoWithItsMessage)
{
    // Comes before makeForm(), so the rows and files are in place when the form is made and
    // checks.
    GetParam().arrange(*this);
    EXPECT_FALSE(makeForm()->check());
    ASSERT_EQ(m_messages.count(), 1) << m_messages.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(m_messages.last().kind, QStringLiteral("error"));
    EXPECT_EQ(m_messages.last().text, QString::fromUtf8(GetParam().text));
    EXPECT_EQ(m_messages.last().caption, QString::fromUtf8(GetParam().caption));
    // The database entry holds the password in plain text, so a message that quoted the entry
    // would be caught here.
    EXPECT_FALSE(m_messages.last().text.contains(QString::fromLatin1(FtpTestServer::kPassword)));
    // A failed check keeps no code, so the next start looks at the server again.
    EXPECT_EQ(storedCode(), QString());
}

// Takes the port as text, so a case can put a word where the number belongs. Host, user and folder
// stay valid, which leaves the port or the password as the only thing wrong.
QString entryWithPort(UpdateCheckFailureTest& t, const QString& port, const QString& password)
{
    return QStringLiteral("%1:%2@127.0.0.1:%3/%4")
        .arg(QString::fromLatin1(FtpTestServer::kUser), password, port, t.folder());
}

// Shared by three cases: a port without a listener, a port that is no number, and a rejected login
// all end with this text.
const char* const kUnreachable = "FTP 서버에 접속할수가 없습니다";
const char* const kConnectCaption = "FTP 연결 오류";
const char* const kFilesMissing = "업데이트 정보파일이나 업데이트 파일이 존재하지 않습니다";

INSTANTIATE_TEST_SUITE_P(
    Failures, UpdateCheckFailureTest,
    ::testing::Values(CheckCase{"NoFtRows", [](UpdateCheckFailureTest&) {},
                                "업데이트 할수있는 기초코드 정보가 부족합니다", "기초코드 오류"},
                      CheckCase{"UnreachableServer",
                                [](UpdateCheckFailureTest& t) {
                                    t.addEntry(QStringLiteral("FTP2"),
                                               entryWithPort(t, QString::number(UnusedPort()),
                                                             QString::fromLatin1(FtpTestServer::kPassword)));
                                },
                                kUnreachable, kConnectCaption},
                      CheckCase{"PortTextNotANumberMeansPortOne",
                                [](UpdateCheckFailureTest& t) {
                                    // The word "ftp" stands in the place of the port. It must end
                                    // with the same message as a port without a listener.
                                    t.addEntry(QStringLiteral("FTP2"),
                                               entryWithPort(t, QStringLiteral("ftp"),
                                                             QString::fromLatin1(FtpTestServer::kPassword)));
                                },
                                kUnreachable, kConnectCaption},
                      CheckCase{"WrongPassword",
                                [](UpdateCheckFailureTest& t) {
                                    // Address and port are right, so the connection is made and it
                                    // is the login that fails.
                                    t.addEntry(QStringLiteral("FTP2"),
                                               entryWithPort(t, QString::number(t.server().port()),
                                                             QStringLiteral("wrong")));
                                },
                                kUnreachable, kConnectCaption},
                      CheckCase{"MissingFolder",
                                [](UpdateCheckFailureTest& t) {
                                    // Here the login succeeds and the change of folder fails,
                                    // which has a text of its own.
                                    t.addEntry(QStringLiteral("FTP2"),
                                               t.server().entry(QStringLiteral("no/such/folder")));
                                },
                                "FTP 서버에 폴더가 존재하지 않습니다", kConnectCaption},
                      CheckCase{"ControlFileWithoutCabinet",
                                [](UpdateCheckFailureTest& t) {
                                    t.useServer();
                                    t.publishDefault();
                                    // Publishing first and removing one file leaves half of a
                                    // valid pair. The check needs both the cabinet and the control
                                    // file in the folder.
                                    QFile::remove(t.serverFile(QStringLiteral("pos.CAB")));
                                },
                                kFilesMissing, "FTP 파일정보 오류"},
                      CheckCase{"CabinetWithoutControlFile",
                                [](UpdateCheckFailureTest& t) {
                                    t.useServer();
                                    t.publishDefault();
                                    // The signature file is not part of this check. Without
                                    // pos.SIG the check still answers yes and start() refuses the
                                    // release, as the SignatureFileMissing case shows.
                                    QFile::remove(t.serverFile(QStringLiteral("pos.UPI")));
                                },
                                kFilesMissing, "FTP 파일정보 오류"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- releases that must not be installed ---------------------------------------

class UpdateDamagedTest;
// spoil runs after a good release was published. It may change a served file, put another release
// in its place or change the counter's key.
struct DamageCase
{
    const char* name;
    std::function<void(UpdateDamagedTest&)> spoil;
};

class UpdateDamagedTest : public UpdateFtpTest, public ::testing::WithParamInterface<DamageCase>
{
public:
    using UpdateFtpTest::publishCabinet;
    using UpdateFtpTest::serverFile;
    // Gives access to the counter's key only; the release stays signed with the fixture's secret
    // key.
    QByteArray& publicKey() { return m_publicKey; }
};

TEST_P(UpdateDamagedTest, IsRefusedWithTheReceiveErrorAndChangesNothing)
{
    useServer();
    // The release is valid up to this point, so a refusal can only come from what the case does
    // next.
    publishDefault();
    GetParam().spoil(*this);
    auto form = makeForm();
    // The check goes by the folder listing and still answers yes. The damage is found in start(),
    // once the files themselves have been fetched.
    ASSERT_TRUE(form->check());
    EXPECT_EQ(form->start(), TZZUpdateForm::Outcome::Refused);
    EXPECT_TRUE(form->damaged());
    ASSERT_EQ(m_messages.count(), 1) << m_messages.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(m_messages.last().kind, QStringLiteral("error"));
    EXPECT_EQ(m_messages.last().text, kDamagedText);
    EXPECT_EQ(m_messages.last().caption, QStringLiteral("수신에러"));
    expectUntouched();
    // Shows that the path in the PathEscapingEntry case was not followed. Taken from a folder
    // directly below the install folder, "..\..\evil.txt" leads to the install folder's parent;
    // taken from one level deeper, it leads to the install folder itself. Neither may hold the
    // file.
    EXPECT_FALSE(QFileInfo::exists(m_install.filePath(QStringLiteral("evil.txt"))));
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(m_install.path()).absolutePath() + QStringLiteral("/evil.txt")));
    // The next start tries again.
    EXPECT_TRUE(makeForm()->check());
}

INSTANTIATE_TEST_SUITE_P(
    Releases, UpdateDamagedTest,
    ::testing::Values(
        DamageCase{"TamperedCabinet",
                   [](UpdateDamagedTest& t) {
                       const QString path = t.serverFile(QStringLiteral("pos.CAB"));
                       QByteArray bytes = readFile(path);
                       // XOR with a value other than zero always changes the byte. The size stays
                       // the same, so a comparison of sizes would not notice.
                       bytes[bytes.size() / 2] = static_cast<char>(bytes[bytes.size() / 2] ^ 0x55);
                       writeFile(path, bytes);
                   }},
        DamageCase{"TamperedControlFile",
                   [](UpdateDamagedTest& t) {
                       const QString path = t.serverFile(QStringLiteral("pos.UPI"));
                       // Both names have ten characters, so the control file keeps its length and
                       // still reads as a well-formed list; only its signature no longer fits.
                       writeFile(path, readFile(path).replace("notice.txt", "notice.exe"));
                   }},
        DamageCase{"WrongKey", [](UpdateDamagedTest& t) { t.publicKey() = GenerateKeyPair().publicKey; }},
        DamageCase{"NoKeyConfigured", [](UpdateDamagedTest& t) { t.publicKey().clear(); }},
        DamageCase{"SignatureFileMissing",
                   [](UpdateDamagedTest& t) { QFile::remove(t.serverFile(QStringLiteral("pos.SIG"))); }},
        DamageCase{"CabinetCannotBeUnpacked",
                   [](UpdateDamagedTest& t) {
                       // Signatures, size and hash of the cabinet all fit these bytes, so what
                       // remains to fail is the unpacking. The listed 10 is the length of "new
                       // notice".
                       t.publishCabinet("MSCF this is not a cabinet",
                                        {{QStringLiteral("notice.txt"), 10, Sha256("new notice")}});
                   }},
        DamageCase{
            "PathEscapingEntry",
            [](UpdateDamagedTest& t) {
                QTemporaryDir dir;
                const QString cab = dir.filePath(QStringLiteral("x.cab"));
                QString error;
                // The second entry carries a path with backslashes, which Windows uses as
                // separators, so a check for "../" alone would miss it.
                ASSERT_TRUE(WriteCabinet(cab,
                                         {{QStringLiteral("notice.txt"), {}, QByteArray("new notice")},
                                          {QStringLiteral("..\\..\\evil.txt"), {}, QByteArray("evil")}},
                                         &error));
                // The list names the plain "evil.txt" with its true size 4 and hash, so the file's
                // contents give no cause for refusal, only the path inside the cabinet.
                t.publishCabinet(readFile(cab), {{QStringLiteral("notice.txt"), 10, Sha256("new notice")},
                                                 {QStringLiteral("evil.txt"), 4, Sha256("evil")}});
            }},
        DamageCase{
            "CabinetHoldsOtherFilesThanListed",
            [](UpdateDamagedTest& t) {
                QTemporaryDir dir;
                const QString cab = dir.filePath(QStringLiteral("x.cab"));
                QString error;
                ASSERT_TRUE(WriteCabinet(cab, {{QStringLiteral("notice.txt"), {}, QByteArray("new notice")}},
                                         &error));
                // "other text" and "new notice" are both ten bytes long. Name and size therefore
                // agree with the cabinet, and the hash is the only difference left to find.
                t.publishCabinet(readFile(cab), {{QStringLiteral("notice.txt"), 10, Sha256("other text")}});
            }}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- cancel -----------------------------------------------------------------

class UpdateCancelTest : public UpdateFtpTest
{
protected:
    // 256 KB a second: the 3 MB cabinet takes about twelve seconds.
    FtpSuite::Kind kind() const override { return FtpSuite::Kind::TlsThrottled; }
};

TEST_F(UpdateCancelTest, CancelDuringTheTransferStopsItAndChangesNothing)
{
    useServer();
    // 3 * 1024 * 1024 is 3145728 bytes. Repetitive data would shrink in the cabinet and be through
    // before the second click.
    publish({{QStringLiteral("pos"), noise(3 * 1024 * 1024)}});
    auto form = makeForm();
    ASSERT_TRUE(form->check());
    auto* cancel = form->findChild<QPushButton*>(QStringLiteral("cancelButton"));
    auto* bar = form->findChild<QProgressBar*>(QStringLiteral("progressBar"));
    // Both are found by object name; a renamed one gives a null pointer, which must not reach the
    // connect() below.
    ASSERT_TRUE(cancel && bar);
    EXPECT_EQ(cancel->text(), QStringLiteral("  취소"));
    // The first click is answered No and the transfer goes on; the second Yes.
    m_messages.answer(false);
    // Both answers are queued in advance, because the questions come up while start() is still
    // running.
    m_messages.answer(true);
    int clicks = 0;
    int valueAtCancel = 0;
    // start() returns only when the update has ended, so the clicks have to come from inside it,
    // driven by the progress of the transfer.
    QObject::connect(bar, &QProgressBar::valueChanged, bar, [&](int value) {
        // Lets through only a transfer of at least 1 MiB that has already moved, so the clicks
        // fall into that of the cabinet and not into that of a small file.
        if (bar->maximum() < 1024 * 1024 || value == 0)
            return;
        // The first click comes at the first progress, the second only beyond a twentieth of the
        // file. With a maximum of 3145728 that is more than 157286, which proves that the transfer
        // went on after the No.
        if ((clicks == 0) || (clicks == 1 && value > bar->maximum() / 20)) {
            // Counted before the click, because the bar may move again while the click is being
            // handled and would then call this function a second time with the old count.
            ++clicks;
            valueAtCancel = value;
            QTest::mouseClick(cancel, Qt::LeftButton);
        }
    });
    EXPECT_EQ(form->start(), TZZUpdateForm::Outcome::Cancelled);
    EXPECT_EQ(clicks, 2);
    // The transfer was stopped before the cabinet was complete, so the cancel did not simply come
    // after the end.
    EXPECT_LT(valueAtCancel, bar->maximum());
    EXPECT_TRUE(form->cancelled());
    // Two questions and nothing else: a transfer the user stopped must not be reported as a
    // damaged file.
    ASSERT_EQ(m_messages.count(), 2);
    for (const RecordingMessages::Box& box : m_messages.boxes()) {
        EXPECT_EQ(box.kind, QStringLiteral("ask"));
        EXPECT_EQ(box.text, QStringLiteral("업데이트를 중지하시겠습니까?"));
        EXPECT_EQ(box.caption, QStringLiteral("업데이트 중지"));
    }
    expectUntouched();
}

} // namespace
