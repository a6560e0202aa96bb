// The update form against a real FTP server on loopback: the check, the
// download, the authenticity checks, putting the release in place, and the
// messages of every way it can end.
#include "FtpTestServer.h"
#include "RecordingMessages.h"
#include "ReleaseWriter.h"
#include "TestDatabase.h"

#include "update/ReleaseFormat.h"
#include "update/TZZUpdateForm.h"
#include "update/UpdateCheck.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

using namespace pos::update;

namespace {

// The one text expected for all the damage cases below, so the operator's message does not depend
// on which of the checks refused the release.
const QString kDamagedText = QStringLiteral("[*] 수신받은 파일이 손상되었습니다.\n\n서버에서 업데이트가 "
                                            "이루어지고있거나 회선 이상일 가능성이 높습니다.\n"
                                            "잠시후 다시 수신받으시기바랍니다.");

// A missing file reads as empty without a failure of its own, so a comparison with the expected
// bytes is what reports it.
QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A failed ASSERT leaves only this helper; the calling test records the failure and goes on. The
// file is closed on return, so the bytes are on disk before the FTP server, another process, is
// asked for them.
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
    // A xorshift generator with a fixed start gives the same bytes in each run. The start must not
    // be zero, since shifts and XOR would keep zero at zero forever.
    quint32 x = 2463534242u;
    while (out.size() < size) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        out.append(static_cast<char>(x & 0xff));
    }
    return out;
}

// One FTP server for all tests of a suite; each test serves its own folder.
class FtpSuite
{
public:
    static FtpTestServer& server(int rate)
    {
        // The folder is constructed before the servers. Statics are destroyed in reverse order, so
        // the servers are stopped before the folder they serve is removed.
        static QTemporaryDir root;
        static FtpTestServer plain;
        static FtpTestServer throttled;
        // Only zero or not zero selects the server. The throttled one keeps the rate of the call
        // that started it, whatever rate later calls pass.
        FtpTestServer& s = rate ? throttled : plain;
        // The port is 0 until a start has read one, so a server starts at its first use and later
        // tests share it.
        if (s.port() == 0) {
            QString error;
            if (!s.start(root.path(), rate, &error))
                ADD_FAILURE() << error.toStdString();
        }
        // root() is empty before the first call of server(), which is why SetUp calls server()
        // before it makes its folder.
        s_root = root.path();
        return s;
    }
    static QString root() { return s_root; }

private:
    static inline QString s_root;
};

// Each test has its own served folder, install folder, key pair and message recorder; only the FTP
// servers are shared. A test usually adds an FT row, publishes, and then makes the form, in that
// order, because makeForm() takes the settings as they are at that moment.
class UpdateFtpTest : public DbTest
{
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        static int counter = 0;
        // The counter is shared by the derived suites as well, so rel1, rel2 and so on are not
        // used twice within one run of the program, though both servers serve the same root.
        m_folder = QStringLiteral("rel%1").arg(++counter);
        server(); // starts it and fixes the root
        ASSERT_TRUE(QDir(FtpSuite::root()).mkpath(m_folder));
        m_program = m_install.filePath(QStringLiteral("pos"));
        writeFile(m_program, "old program");
        // Releases are signed with the secret key of this pair, while the form gets m_publicKey.
        // Keeping the two apart lets a test give the form a wrong key, or none, without touching
        // the signing.
        m_keys = GenerateKeyPair();
        m_publicKey = m_keys.publicKey;
    }

    // Overridden by the cancel tests. SetUp already uses it through server(), which works because
    // the object is fully constructed by then; in the constructor the override would not be
    // reached.
    virtual int rate() const { return 0; }
    FtpTestServer& server() { return FtpSuite::server(rate()); }
    QString serverFolder() const { return QDir(FtpSuite::root()).filePath(m_folder); }
    QString serverFile(const QString& name) const { return QDir(serverFolder()).filePath(name); }
    QString installed(const QString& name) const { return m_install.filePath(name); }

    // Adds one row of the kind FT; the code tells several servers apart and `entry` carries login,
    // port and folder.
    void addEntry(const QString& code, const QString& entry)
    {
        insertRow(QStringLiteral("공통기초코드"),
                  {QStringLiteral("구분"), QStringLiteral("코드"), QStringLiteral("코드명")},
                  {QStringLiteral("FT"), code, entry});
    }
    void useServer() { addEntry(QStringLiteral("FTP2"), server().entry(m_folder)); }

    // Publishes a release of files (name -> bytes) into the served folder.
    void publish(const QList<QPair<QString, QByteArray>>& files)
    {
        // PublishRelease takes paths, so the bytes are first written to a temporary folder. It
        // disappears on return, when the release already lies in the served folder.
        QTemporaryDir source;
        ReleaseRequest request;
        request.program = QStringLiteral("pos");
        for (const auto& [name, data] : files) {
            writeFile(source.filePath(name), data);
            request.files << source.filePath(name);
        }
        request.secretKey = m_keys.secretKey;
        request.outFolder = serverFolder();
        QStringList written;
        QString error;
        ASSERT_TRUE(PublishRelease(request, &written, &error)) << error.toStdString();
    }
    void publishDefault()
    {
        publish({{QStringLiteral("pos"), "new program"}, {QStringLiteral("notice.txt"), "new notice"}});
    }
    // Publishes a signed release around a cabinet made by hand.
    void publishCabinet(const QByteArray& cabinet, const QList<ReleaseFile>& files)
    {
        // The listed files come from the caller and need not match the cabinet, while size, hash
        // and both signatures are made correctly. A refusal of such a release therefore has to
        // come from looking at the cabinet's contents.
        ReleaseControl control;
        control.program = QStringLiteral("pos");
        control.cabinet = {QStringLiteral("pos.CAB"), cabinet.size(), Sha256(cabinet)};
        control.files = files;
        const QByteArray text = FormatControl(control);
        writeFile(serverFile(QStringLiteral("pos.CAB")), cabinet);
        writeFile(serverFile(QStringLiteral("pos.UPI")), text);
        // The control text's signature comes first, the cabinet's second.
        writeFile(serverFile(QStringLiteral("pos.SIG")),
                  FormatSignatures({Sign(text, m_keys.secretKey), Sign(cabinet, m_keys.secretKey)}));
    }

    UpdateSetup setup()
    {
        UpdateSetup s;
        // Everything is copied from the fixture at this point, so m_publicKey and m_passive have
        // to be set before the form is made.
        s.database = database().config();
        s.programPath = m_program;
        s.arguments = {QStringLiteral("--config"), QStringLiteral("pos.ini")};
        s.workingDirectory = m_start.path();
        s.publicKey = m_publicKey;
        s.passive = m_passive;
        // Stands in for starting the program: it records program, joined arguments and folder as
        // three texts and reports success. It captures the fixture, so the form must not outlive
        // the test.
        s.restart = [this](const QString& program, const QStringList& args, const QString& folder) {
            m_restarts << QStringList{program, args.join(QLatin1Char(' ')), folder};
            return true;
        };
        return s;
    }
    std::unique_ptr<TZZUpdateForm> makeForm() { return std::make_unique<TZZUpdateForm>(setup(), m_messages); }
    QString storedCode() const { return ReadUpdateCode(installed(QStringLiteral("pos.INI"))); }
    // Nothing of a refused or cancelled update is left behind.
    void expectUntouched()
    {
        EXPECT_EQ(readFile(m_program), "old program");
        // No stored code means that the next start will still find the release new.
        EXPECT_EQ(storedCode(), QString());
        EXPECT_FALSE(QFileInfo::exists(installed(QStringLiteral("Data/notice.txt"))));
        // The names begin with a dot, so entryList leaves them out unless QDir::Hidden is given.
        EXPECT_TRUE(QDir(m_install.path())
                        .entryList(QStringList{QStringLiteral(".update-*")}, QDir::AllEntries | QDir::Hidden)
                        .isEmpty());
        EXPECT_TRUE(m_restarts.isEmpty());
    }

    QString m_folder;
    QTemporaryDir m_install;
    // Kept apart from m_install, so that a restart in the install folder instead of the original
    // working directory would be noticed.
    QTemporaryDir m_start;
    QString m_program;
    KeyPair m_keys;
    QByteArray m_publicKey;
    bool m_passive = false;
    RecordingMessages m_messages;
    QList<QStringList> m_restarts;
};

TEST_F(UpdateFtpTest, FirstStartInstallsTheReleaseStoresTheCodeAndRestarts)
{
    useServer();
    publishDefault();
    auto form = makeForm();
    // Making the form is enough to create this file; check() has not run yet.
    ASSERT_TRUE(QFileInfo::exists(installed(QStringLiteral("pos.INI"))));
    ASSERT_TRUE(form->check()) << m_messages.texts().join(QLatin1Char('|')).toStdString();
    QList<int> steps;
    // Connected after check(), so the list holds only the steps of start(). It has to begin with
    // 0, pass through 1 and end with 2.
    QObject::connect(form.get(), &TZZUpdateForm::stepChanged, [&](int s) { steps << s; });
    EXPECT_EQ(form->start(), TZZUpdateForm::Outcome::Restarted);
    EXPECT_TRUE(m_messages.empty()) << m_messages.texts().join(QLatin1Char('|')).toStdString();

    EXPECT_EQ(readFile(m_program), "new program");
    EXPECT_TRUE(QFileInfo(m_program).isExecutable());
    EXPECT_EQ(readFile(installed(QStringLiteral("Data/notice.txt"))), "new notice");
    // The program in the release replaces the program itself; only the other file goes to Data.
    EXPECT_FALSE(QFileInfo::exists(installed(QStringLiteral("Data/pos"))));
    // The stored name is in capitals although the cabinet on the server is called pos.CAB.
    EXPECT_TRUE(storedCode().endsWith(QStringLiteral("POS.CAB"))) << storedCode().toStdString();
    EXPECT_EQ(storedCode(), form->newUpdateCode());
    ASSERT_EQ(m_restarts.size(), 1);
    // The restart gets the arguments and the working directory that setup() named, not the install
    // folder.
    EXPECT_EQ(m_restarts[0], (QStringList{m_program, QStringLiteral("--config pos.ini"), m_start.path()}));
    ASSERT_FALSE(steps.isEmpty());
    EXPECT_EQ(steps.first(), 0);
    EXPECT_TRUE(steps.contains(1));
    EXPECT_EQ(steps.last(), 2);
    const QString size = form->findChild<QLabel*>(QStringLiteral("fileSizeLabel"))->text();
    EXPECT_TRUE(size.endsWith(QStringLiteral(" Byte")) && size.contains(QStringLiteral(" / ")))
        << size.toStdString();

    // The same cabinet again is current; a re-upload with a new time stamp is new.
    form.reset();
    m_restarts.clear();
    // An update that is already installed is no error: check() answers no and shows no message.
    EXPECT_FALSE(makeForm()->check());
    EXPECT_TRUE(m_messages.empty());
    QFile cab(serverFile(QStringLiteral("pos.CAB")));
    // setFileTime needs an open file, and ReadWrite, unlike WriteOnly, does not empty it.
    ASSERT_TRUE(cab.open(QIODevice::ReadWrite));
    // Three days back and with unchanged bytes: a time stamp that merely differs makes the release
    // new, even an older one.
    ASSERT_TRUE(cab.setFileTime(QDateTime::currentDateTime().addDays(-3), QFileDevice::FileModificationTime));
    cab.close();
    EXPECT_TRUE(makeForm()->check());
}

TEST_F(UpdateFtpTest, LowerCaseNamesAndAReleaseWithoutTheProgramFile)
{
    useServer();
    publish({{QStringLiteral("notice.txt"), "only a notice"}});
    // Renamed after publishing, so contents and signatures stay valid and only the case of the
    // names on the server changes.
    for (const char* name : {"pos.CAB", "pos.UPI", "pos.SIG"})
        ASSERT_TRUE(QFile::rename(serverFile(QString::fromLatin1(name)),
                                  serverFile(QString::fromLatin1(name).toLower())));
    auto form = makeForm();
    ASSERT_TRUE(form->check());
    EXPECT_EQ(form->start(), TZZUpdateForm::Outcome::Restarted)
        << m_messages.texts().join(QLatin1Char('|')).toStdString();
    // A release that does not list the program leaves it as it was, yet the update still counts as
    // installed and restarts.
    EXPECT_EQ(readFile(m_program), "old program");
    EXPECT_EQ(readFile(installed(QStringLiteral("Data/notice.txt"))), "only a notice");
    // The code is stored all the same, so the release is not installed at every start.
    EXPECT_TRUE(storedCode().endsWith(QStringLiteral("POS.CAB")));
    EXPECT_EQ(m_restarts.size(), 1);
    EXPECT_FALSE(makeForm()->check());
}

TEST_F(UpdateFtpTest, SecondEntryIsTriedWhenTheFirstServerCannotBeReached)
{
    // The first entry is complete except that nothing listens on its port, so the failure is one
    // of connecting and not of reading the entry.
    addEntry(QStringLiteral("FTP2"), QStringLiteral("%1:%2@127.0.0.1:%3/%4")
                                         .arg(QString::fromLatin1(FtpTestServer::kUser),
                                              QString::fromLatin1(FtpTestServer::kPassword))
                                         .arg(UnusedPort())
                                         .arg(m_folder));
    addEntry(QStringLiteral("FTP3"), server().entry(m_folder));
    publishDefault();
    auto form = makeForm();
    EXPECT_TRUE(form->check()) << m_messages.texts().join(QLatin1Char('|')).toStdString();
    // Both entries have the same login and folder; the port alone tells which of them was used.
    EXPECT_EQ(form->connection().port, server().port());
    EXPECT_EQ(form->start(), TZZUpdateForm::Outcome::Restarted);
}

TEST_F(UpdateFtpTest, PassiveModeFetchesTheSameRelease)
{
    // Set before makeForm(), which copies it into the form's settings.
    m_passive = true;
    useServer();
    publishDefault();
    auto form = makeForm();
    ASSERT_TRUE(form->check());
    EXPECT_EQ(form->start(), TZZUpdateForm::Outcome::Restarted)
        << m_messages.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(readFile(m_program), "new program");
}

// ---- checks that end with a message ------------------------------------------

class UpdateCheckFailureTest;
// One way for check() to fail: `arrange` prepares server and database, and the message must then
// have exactly this text and caption. The fixture is declared ahead because the function takes a
// reference to it.
struct CheckCase
{
    const char* name;
    std::function<void(UpdateCheckFailureTest&)> arrange;
    const char* text;
    const char* caption;
};

// The using lines make these protected helpers public, because the lambdas in the case table are
// outside the class and could not call them otherwise.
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
    // Runs after SetUp, so the case finds its served folder and keys ready, and before the form is
    // made.
    GetParam().arrange(*this);
    EXPECT_FALSE(makeForm()->check());
    // ASSERT, because last() is read next and needs a message to be there. Exactly one also rules
    // out a second box for the same failure.
    ASSERT_EQ(m_messages.count(), 1) << m_messages.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(m_messages.last().kind, QStringLiteral("error"));
    EXPECT_EQ(m_messages.last().text, QString::fromUtf8(GetParam().text));
    EXPECT_EQ(m_messages.last().caption, QString::fromUtf8(GetParam().caption));
    // The connection text holds the login, so the message is checked for not repeating the
    // password to the person at the counter.
    EXPECT_FALSE(m_messages.last().text.contains(QString::fromLatin1(FtpTestServer::kPassword)));
    EXPECT_EQ(storedCode(), QString());
}

// The port is a text so that a case can also pass one that is no number. The password is a
// parameter for the case with a wrong login.
QString entryWithPort(UpdateCheckFailureTest& t, const QString& port, const QString& password)
{
    return QStringLiteral("%1:%2@127.0.0.1:%3/%4")
        .arg(QString::fromLatin1(FtpTestServer::kUser), password, port, t.folder());
}

const char* const kUnreachable = "FTP 서버에 접속할수가 없습니다";
const char* const kConnectCaption = "FTP 연결 오류";
const char* const kFilesMissing = "업데이트 정보파일이나 업데이트 파일이 존재하지 않습니다";

INSTANTIATE_TEST_SUITE_P(
    Failures, UpdateCheckFailureTest,
    ::testing::Values(CheckCase{"NoFtRows", [](UpdateCheckFailureTest&) {},
                                "업데이트 할수있는 기초코드 정보가 부족합니다", "기초코드 오류"},
                      CheckCase{"UnreachableServer",
                                [](UpdateCheckFailureTest& t) {
                                    // The port is looked up when the case runs, not when the table
                                    // is built.
                                    t.addEntry(QStringLiteral("FTP2"),
                                               entryWithPort(t, QString::number(UnusedPort()),
                                                             QString::fromLatin1(FtpTestServer::kPassword)));
                                },
                                kUnreachable, kConnectCaption},
                      CheckCase{"PortTextNotANumberMeansPortOne",
                                [](UpdateCheckFailureTest& t) {
                                    // An unreadable port is answered like a server that cannot be
                                    // reached, and not as an error in the basic codes.
                                    t.addEntry(QStringLiteral("FTP2"),
                                               entryWithPort(t, QStringLiteral("ftp"),
                                                             QString::fromLatin1(FtpTestServer::kPassword)));
                                },
                                kUnreachable, kConnectCaption},
                      CheckCase{"WrongPassword",
                                [](UpdateCheckFailureTest& t) {
                                    // The server is running and refuses the login; the message is
                                    // the same as for a server that does not answer.
                                    t.addEntry(QStringLiteral("FTP2"),
                                               entryWithPort(t, QString::number(t.server().port()),
                                                             QStringLiteral("wrong")));
                                },
                                kUnreachable, kConnectCaption},
                      CheckCase{"MissingFolder",
                                [](UpdateCheckFailureTest& t) {
                                    // The login succeeds and only the folder fails, so the text
                                    // differs while the caption stays that of the connection
                                    // errors.
                                    t.addEntry(QStringLiteral("FTP2"),
                                               t.server().entry(QStringLiteral("no/such/folder")));
                                },
                                "FTP 서버에 폴더가 존재하지 않습니다", kConnectCaption},
                      CheckCase{"ControlFileWithoutCabinet",
                                [](UpdateCheckFailureTest& t) {
                                    // A full release is published first and one file taken away,
                                    // so the missing file is the only difference from a release
                                    // that passes.
                                    t.useServer();
                                    t.publishDefault();
                                    QFile::remove(t.serverFile(QStringLiteral("pos.CAB")));
                                },
                                kFilesMissing, "FTP 파일정보 오류"},
                      CheckCase{"CabinetWithoutControlFile",
                                [](UpdateCheckFailureTest& t) {
                                    // The other half of the pair gives the same message. A missing
                                    // signature file, by contrast, passes check() and is refused
                                    // only by start(), as the damage cases show.
                                    t.useServer();
                                    t.publishDefault();
                                    QFile::remove(t.serverFile(QStringLiteral("pos.UPI")));
                                },
                                kFilesMissing, "FTP 파일정보 오류"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- releases that must not be installed ---------------------------------------

class UpdateDamagedTest;
// One way to spoil a release that was published correctly; `spoil` may change the served files or
// the key the form will get.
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
    // Returned by reference, so that a case can replace or clear the key before the form copies
    // it.
    QByteArray& publicKey() { return m_publicKey; }
};

TEST_P(UpdateDamagedTest, IsRefusedWithTheReceiveErrorAndChangesNothing)
{
    useServer();
    publishDefault();
    // Spoiled before the form exists, so both the check and the download meet the damaged state.
    GetParam().spoil(*this);
    auto form = makeForm();
    // The check still says yes in all these cases: damage is found only after the download, in
    // start().
    ASSERT_TRUE(form->check());
    EXPECT_EQ(form->start(), TZZUpdateForm::Outcome::Refused);
    EXPECT_TRUE(form->damaged());
    ASSERT_EQ(m_messages.count(), 1) << m_messages.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(m_messages.last().kind, QStringLiteral("error"));
    EXPECT_EQ(m_messages.last().text, kDamagedText);
    EXPECT_EQ(m_messages.last().caption, QStringLiteral("수신에러"));
    expectUntouched();
    // Looks in the install folder and in its parent, where a name with steps upwards could have
    // put the file.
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
                       // XOR with a value other than zero surely changes the byte, and the size
                       // stays the same, so comparing sizes would not find it.
                       bytes[bytes.size() / 2] = static_cast<char>(bytes[bytes.size() / 2] ^ 0x55);
                       writeFile(path, bytes);
                   }},
        DamageCase{"TamperedControlFile",
                   [](UpdateDamagedTest& t) {
                       const QString path = t.serverFile(QStringLiteral("pos.UPI"));
                       // Both names have ten characters, so the control text keeps its length and
                       // only its signature no longer fits.
                       writeFile(path, readFile(path).replace("notice.txt", "notice.exe"));
                   }},
        DamageCase{"WrongKey", [](UpdateDamagedTest& t) { t.publicKey() = GenerateKeyPair().publicKey; }},
        DamageCase{"NoKeyConfigured", [](UpdateDamagedTest& t) { t.publicKey().clear(); }},
        DamageCase{"SignatureFileMissing",
                   [](UpdateDamagedTest& t) { QFile::remove(t.serverFile(QStringLiteral("pos.SIG"))); }},
        DamageCase{"CabinetCannotBeUnpacked",
                   [](UpdateDamagedTest& t) {
                       // The text begins with the mark of a cabinet but holds none. Its size, hash
                       // and signatures are correct, so the refusal has to come from unpacking.
                       t.publishCabinet("MSCF this is not a cabinet",
                                        {{QStringLiteral("notice.txt"), 10, Sha256("new notice")}});
                   }},
        DamageCase{
            "PathEscapingEntry",
            [](UpdateDamagedTest& t) {
                QTemporaryDir dir;
                const QString cab = dir.filePath(QStringLiteral("x.cab"));
                QString error;
                // A failed ASSERT leaves only this lambda; the test then carries on with the
                // default release and records the failure.
                ASSERT_TRUE(WriteCabinet(cab,
                                         {{QStringLiteral("notice.txt"), {}, QByteArray("new notice")},
                                          {QStringLiteral("..\\..\\evil.txt"), {}, QByteArray("evil")}},
                                         &error));
                // The list names evil.txt with its true size of 4 and its true hash, so the path
                // inside the cabinet is what is left to object to.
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
                // "other text" is ten bytes long, just like the "new notice" in the cabinet, so
                // only the hash shows that the contents differ.
                t.publishCabinet(readFile(cab), {{QStringLiteral("notice.txt"), 10, Sha256("other text")}});
            }}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- cancel -----------------------------------------------------------------

class UpdateCancelTest : public UpdateFtpTest
{
protected:
    // 256 KB a second: the 3 MB cabinet takes about twelve seconds.
    int rate() const override { return 256 * 1024; }
};

TEST_F(UpdateCancelTest, CancelDuringTheTransferStopsItAndChangesNothing)
{
    useServer();
    // Noise does not compress, so about 3145728 bytes have to travel; at 262144 a second that
    // takes twelve seconds, long enough for two clicks.
    publish({{QStringLiteral("pos"), noise(3 * 1024 * 1024)}});
    auto form = makeForm();
    ASSERT_TRUE(form->check());
    auto* cancel = form->findChild<QPushButton*>(QStringLiteral("cancelButton"));
    auto* bar = form->findChild<QProgressBar*>(QStringLiteral("progressBar"));
    ASSERT_TRUE(cancel && bar);
    EXPECT_EQ(cancel->text(), QStringLiteral("  취소"));
    // The first click is answered No and the transfer goes on; the second Yes.
    m_messages.answer(false);
    // The answers are used in the order given here, one for each question.
    m_messages.answer(true);
    int clicks = 0;
    int valueAtCancel = 0;
    // start() returns only when the update has ended, so the clicks have to come from inside it,
    // through the signal of the progress bar.
    QObject::connect(bar, &QProgressBar::valueChanged, bar, [&](int value) {
        // Skips the ranges of less than 1 MiB, which cannot be the cabinet's, and the reset to 0
        // when a range begins.
        if (bar->maximum() < 1024 * 1024 || value == 0)
            return;
        // The first click comes with the first progress, the second only beyond a twentieth of the
        // range: with a maximum of 3145728 that is above 157286. Getting there proves that the
        // transfer went on after the No.
        if ((clicks == 0) || (clicks == 1 && value > bar->maximum() / 20)) {
            // Counted before the click, because handling it can let further progress signals in,
            // which would otherwise click again for the same turn.
            ++clicks;
            valueAtCancel = value;
            QTest::mouseClick(cancel, Qt::LeftButton);
        }
    });
    EXPECT_EQ(form->start(), TZZUpdateForm::Outcome::Cancelled);
    EXPECT_EQ(clicks, 2);
    // The transfer was stopped on its way and had not already finished when the Yes came.
    EXPECT_LT(valueAtCancel, bar->maximum());
    EXPECT_TRUE(form->cancelled());
    // Two questions for two clicks: the No did not suppress the second question, and the Yes was
    // not followed by another message.
    ASSERT_EQ(m_messages.count(), 2);
    for (const RecordingMessages::Box& box : m_messages.boxes()) {
        EXPECT_EQ(box.kind, QStringLiteral("ask"));
        EXPECT_EQ(box.text, QStringLiteral("업데이트를 중지하시겠습니까?"));
        EXPECT_EQ(box.caption, QStringLiteral("업데이트 중지"));
    }
    expectUntouched();
}

} // namespace
