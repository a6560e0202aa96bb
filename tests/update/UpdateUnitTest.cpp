// Update rules that need neither a server nor a database: the FTP entry, the
// verdict on the server's listings, the release files and their checks, the
// cabinet reader's refusals and putting a release in place.
#include "ReleaseWriter.h"

#include "update/CabinetReader.h"
#include "update/FtpEntry.h"
#include "update/ReleaseFormat.h"
#include "update/TZZUpdateForm.h"
#include "update/UpdateCheck.h"
#include "update/Updater.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace pos::update;

namespace {

// An unreadable file and an empty one both come back as an empty array, so a test that needs to
// tell them apart checks for existence separately.
QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// ASSERT_TRUE returns only from this helper, not from the calling test: a file that can't be
// opened marks the test as failed, yet the test runs on. The file is closed when f goes out of
// scope, so a caller can read the data back at once.
void writeFile(const QString& path, const QByteArray& data)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    f.write(data);
}

// ---- FTP entry -------------------------------------------------------------

struct EntryCase
{
    // Becomes the last part of the test's name through the lambda in the instantiation, so it must
    // be unique in the suite and hold only letters and digits.
    const char* name;
    const char* text;
    const char* user;
    const char* password;
    const char* host;
    // Expected port. It is 1, not the usual 21, when the text after the host's colon is empty or
    // not a number.
    int port;
    const char* directory;
    // Expected result of changeTo(): empty for the folder ".", "/" when the entry names no folder,
    // otherwise the folder with a slash in front.
    const char* changeTo;
};

class FtpEntryTest : public ::testing::TestWithParam<EntryCase>
{
};

// Each entry has the shape user:password@host:port/directory. In "pos:se:cr#et@h:21/a/b" the first
// colon ends the user, so the password is "se:cr#et", the host "h", the port 21 and the directory
// "a/b", which changeTo() gives as "/a/b".
TEST_P(FtpEntryTest, CutsTheEntryIntoItsParts)
{
    const EntryCase& c = GetParam();
    const FtpEntry e = ParseFtpEntry(QString::fromUtf8(c.text));
    EXPECT_EQ(e.user, QString::fromUtf8(c.user));
    EXPECT_EQ(e.password, QString::fromUtf8(c.password));
    EXPECT_EQ(e.host, QString::fromUtf8(c.host));
    EXPECT_EQ(e.port, c.port);
    EXPECT_EQ(e.directory, QString::fromUtf8(c.directory));
    EXPECT_EQ(e.changeTo(), QString::fromUtf8(c.changeTo));
    // The entry as shown in messages never carries the password.
    if (*c.password) {
        // QString::contains finds an empty string in any text, so without the guard above an entry
        // with no password would fail here.
        EXPECT_FALSE(e.display().contains(QString::fromUtf8(c.password)));
    }
}

// "LoginFolder" and "NoFolder" look alike but differ: "/." stays in the folder the login lands in,
// so there is nothing to change to, while an entry without a slash goes to the root "/".
INSTANTIATE_TEST_SUITE_P(
    Entries, FtpEntryTest,
    ::testing::Values(
        EntryCase{"Plain", "pos:secret@ftp.example.com:21/release", "pos", "secret", "ftp.example.com", 21,
                  "release", "/release"},
        EntryCase{"LoginFolder", "pos:secret@10.0.0.5:2121/.", "pos", "secret", "10.0.0.5", 2121, ".", ""},
        EntryCase{"PortNotANumber", "pos:secret@10.0.0.5:ftp/rel", "pos", "secret", "10.0.0.5", 1, "rel",
                  "/rel"},
        EntryCase{"EmptyPort", "pos:secret@10.0.0.5:/rel", "pos", "secret", "10.0.0.5", 1, "rel", "/rel"},
        EntryCase{"ColonInPassword", "pos:se:cr#et@h:21/a/b", "pos", "se:cr#et", "h", 21, "a/b", "/a/b"},
        EntryCase{"NoFolder", "pos:secret@h:21", "pos", "secret", "h", 21, "", "/"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- listings --------------------------------------------------------------

const char* const kCabLine = "-rw-r--r--   1 ftp ftp   123456 Dec 15 09:00 pos.CAB";
const char* const kUpiLine = "-rw-r--r--   1 ftp ftp      512 Dec 15 09:00 pos.UPI";
// No verdict depends on this line. "LowerCaseNamesOnServer" lists no signature file at all and
// still expects Update, so a missing signature is not reported as FilesMissing at this stage.
const char* const kSigLine = "-rw-r--r--   1 ftp ftp      180 Dec 15 09:00 pos.SIG";

// One server state and the verdict it must get. The same folder is given twice, once as full
// listing lines, which carry size and time, and once as bare names, because JudgeListing takes
// both.
struct ListingCase
{
    const char* name;
    QStringList detailed;
    QStringList bare;
    // The update code kept from the last installed release; empty stands for a first start.
    const char* stored;
    ListingVerdict::Result result;
    // The control file's name as the server spells it. It is compared only when the result is
    // Update, so the other cases leave it empty.
    const char* controlName;
};

class ListingTest : public ::testing::TestWithParam<ListingCase>
{
};

// The program path fixes the release looked for: "/opt/pos/pos" gives POS.CAB and POS.UPI, which
// must match the server's names whatever their case.
TEST_P(ListingTest, JudgesTheRelease)
{
    const ListingCase& c = GetParam();
    const ReleaseNames names = ReleaseNames::forProgram(QStringLiteral("/opt/pos/pos"));
    const ListingVerdict v = JudgeListing(names, c.detailed, c.bare, QString::fromUtf8(c.stored));
    // The casts make a mismatch print as two numbers; GoogleTest would otherwise show a scoped
    // enum as raw bytes.
    EXPECT_EQ(static_cast<int>(v.result), static_cast<int>(c.result));
    if (c.result == ListingVerdict::Result::Update) {
        EXPECT_EQ(v.controlName, QString::fromUtf8(c.controlName));
        EXPECT_FALSE(v.newCode.isEmpty());
        // The new code must already be trimmed and in capitals, since trimming it and raising its
        // case again has to change nothing. This keeps one form for the code that is stored and
        // later compared.
        EXPECT_EQ(v.newCode, UpperAscii(v.newCode.trimmed()));
    }
}

const QStringList kDetailed{QString::fromLatin1(kUpiLine), QString::fromLatin1(kCabLine),
                            QString::fromLatin1(kSigLine)};
const QStringList kBare{QStringLiteral("pos.UPI"), QStringLiteral("pos.CAB"), QStringLiteral("pos.SIG")};
const QString kStoredNow = UpperAscii(QString::fromLatin1(kCabLine));

// The code is the cabinet's full listing line, so a change in any column counts: "NewTimeStamp"
// keeps the size 123456 but moves from Dec 15 09:00 to Dec 16 07:30 and must update. Case does not
// count, as "StoredCodeInSmallLetters" shows. Two names that differ only in case, pos.CAB and
// POS.cab, leave it open which cabinet is meant, so that folder is judged FilesMissing. The newer
// pos2.CAB belongs to another program and must not disturb the verdict for pos.
INSTANTIATE_TEST_SUITE_P(
    Listings, ListingTest,
    ::testing::Values(
        ListingCase{"FirstStartWithEmptyCode", kDetailed, kBare, "", ListingVerdict::Result::Update,
                    "pos.UPI"},
        ListingCase{"SameCabinetAgain", kDetailed, kBare,
                    "-RW-R--R--   1 FTP FTP   123456 DEC 15 09:00 POS.CAB", ListingVerdict::Result::Current,
                    ""},
        ListingCase{"StoredCodeInSmallLetters", kDetailed, kBare,
                    "-rw-r--r--   1 ftp ftp   123456 dec 15 09:00 pos.cab", ListingVerdict::Result::Current,
                    ""},
        ListingCase{"NewTimeStamp",
                    {QString::fromLatin1(kUpiLine),
                     QStringLiteral("-rw-r--r--   1 ftp ftp   123456 Dec 16 07:30 pos.CAB")},
                    kBare,
                    "-RW-R--R--   1 FTP FTP   123456 DEC 15 09:00 POS.CAB",
                    ListingVerdict::Result::Update,
                    "pos.UPI"},
        ListingCase{"LowerCaseNamesOnServer",
                    {QStringLiteral("-rw-r--r--   1 ftp ftp 512 Dec 15 09:00 pos.upi"),
                     QStringLiteral("-rw-r--r--   1 ftp ftp 123456 Dec 15 09:00 pos.cab")},
                    {QStringLiteral("pos.upi"), QStringLiteral(" pos.cab ")},
                    "",
                    ListingVerdict::Result::Update,
                    "pos.upi"},
        ListingCase{"CabinetListedBeforeControl",
                    kDetailed,
                    {QStringLiteral("pos.CAB"), QStringLiteral("pos.UPI")},
                    "",
                    ListingVerdict::Result::Update,
                    "pos.UPI"},
        ListingCase{"ControlFileOnly",
                    {QString::fromLatin1(kUpiLine)},
                    {QStringLiteral("pos.UPI")},
                    "",
                    ListingVerdict::Result::FilesMissing,
                    ""},
        ListingCase{"CabinetOnly",
                    {QString::fromLatin1(kCabLine)},
                    {QStringLiteral("pos.CAB")},
                    "",
                    ListingVerdict::Result::FilesMissing,
                    ""},
        ListingCase{"CabinetTwiceInTwoSpellings",
                    kDetailed,
                    {QStringLiteral("pos.UPI"), QStringLiteral("pos.CAB"), QStringLiteral("POS.cab")},
                    "",
                    ListingVerdict::Result::FilesMissing,
                    ""},
        ListingCase{"OtherProgramsReleaseIgnored",
                    {QString::fromLatin1(kUpiLine), QString::fromLatin1(kCabLine),
                     QStringLiteral("-rw-r--r--   1 ftp ftp 99 Dec 16 10:00 pos2.CAB")},
                    {QStringLiteral("pos.UPI"), QStringLiteral("pos.CAB"), QStringLiteral("pos2.CAB")},
                    "-RW-R--R--   1 FTP FTP   123456 DEC 15 09:00 POS.CAB",
                    ListingVerdict::Result::Current,
                    ""}),
    [](const auto& info) { return std::string(info.param.name); });

// Only the last suffix is cut: "counter.v2.exe" becomes "counter.v2", and the inner dot stays.
// Local names keep the program's own case, while the cabinet and control names are in capitals for
// matching against the server.
TEST(ReleaseNamesTest, NamesFollowTheProgramFile)
{
    const ReleaseNames plain = ReleaseNames::forProgram(QStringLiteral("/opt/pos/pos"));
    EXPECT_EQ(plain.localIni, QStringLiteral("/opt/pos/pos.INI"));
    EXPECT_EQ(plain.dataFolder, QStringLiteral("/opt/pos/Data"));
    EXPECT_EQ(plain.cabinetName, QStringLiteral("POS.CAB"));
    EXPECT_EQ(plain.controlName, QStringLiteral("POS.UPI"));
    const ReleaseNames dotted = ReleaseNames::forProgram(QStringLiteral("/opt/pos/counter.v2.exe"));
    EXPECT_EQ(dotted.localIni, QStringLiteral("/opt/pos/counter.v2.INI"));
    EXPECT_EQ(dotted.cabinetName, QStringLiteral("COUNTER.V2.CAB"));
    EXPECT_EQ(dotted.programName, QStringLiteral("counter.v2.exe"));
}

TEST(LocalUpdateFileTest, MissingFileIsCreatedEmptyAndCodesRoundTrip)
{
    QTemporaryDir dir;
    const QString program = dir.filePath(QStringLiteral("pos"));
    writeFile(program, "old");
    // The program starts out read-only so that the isWritable check below proves PrepareLocalFiles
    // lifts that; a new release has to be able to replace the file.
    QFile::setPermissions(program, QFileDevice::ReadOwner);
    const ReleaseNames names = ReleaseNames::forProgram(program);
    PrepareLocalFiles(names);
    ASSERT_TRUE(QFileInfo::exists(names.localIni));
    EXPECT_TRUE(readFile(names.localIni).contains("[UPDATE]"));
    // A freshly made file has the section but no code, and the missing code reads as an empty
    // string, the same value the first-start listing case uses.
    EXPECT_EQ(ReadUpdateCode(names.localIni), QString());
    EXPECT_TRUE(QFileInfo(program).isWritable());
    // A real listing line, with its runs of blanks and its colon, so the round trip also shows
    // that the ini format keeps them unchanged.
    const QString code = UpperAscii(QString::fromLatin1(kCabLine));
    ASSERT_TRUE(WriteUpdateCode(names.localIni, code));
    // The second call meets an existing ini file and must leave it alone. If it made the file
    // anew, the stored code would be lost and the same release would look new again.
    PrepareLocalFiles(names);
    EXPECT_EQ(ReadUpdateCode(names.localIni), code);
    EXPECT_EQ(ReadReleaseSerial(names.localIni), 0) << "no serial stored yet";

    // The serial is kept beside the code; a release without one leaves it.
    ASSERT_TRUE(WriteInstalledRelease(names.localIni, QStringLiteral("A"), 12));
    EXPECT_EQ(ReadReleaseSerial(names.localIni), 12);
    EXPECT_TRUE(readFile(names.localIni).contains("ReleaseSerial=12"));
    // Serial 0 means the release has none. The code changes to "B", but the stored 12 has to
    // survive, otherwise the record of the highest serial seen would be reset.
    ASSERT_TRUE(WriteInstalledRelease(names.localIni, QStringLiteral("B"), 0));
    EXPECT_EQ(ReadUpdateCode(names.localIni), QStringLiteral("B"));
    EXPECT_EQ(ReadReleaseSerial(names.localIni), 12);
    // A serial that is not one reads as none.
    QSettings(names.localIni, QSettings::IniFormat).setValue(QStringLiteral("UPDATE/ReleaseSerial"), "x1");
    // The temporary QSettings above writes its change to disk when it is destroyed at the end of
    // its statement, so this read already sees "x1".
    EXPECT_EQ(ReadReleaseSerial(names.localIni), 0);
}

// ---- release files and signatures ------------------------------------------

class ReleaseFormatTest : public ::testing::Test
{
protected:
    // GoogleTest builds a new fixture object for each test, so every test works with its own key
    // pair.
    KeyPair keys = GenerateKeyPair();
    // A valid control record, returned by value so that a test can alter its copy. The sizes are
    // made up and don't match the hashed texts ("program" has 7 bytes, not 1024), which is fine
    // because formatting and parsing have no files to compare them with.
    ReleaseControl control()
    {
        ReleaseControl c;
        c.program = QStringLiteral("pos");
        c.serial = 42;
        c.cabinet = {QStringLiteral("pos.CAB"), 2048, Sha256("cab")};
        c.files = {{QStringLiteral("pos"), 1024, Sha256("program")},
                   {QStringLiteral("안내 문서.txt"), 12, Sha256("notice")}};
        return c;
    }
};

// The second file name, with a blank and Korean letters, shows that fields are split at tabs only
// and that names survive the trip as text in full.
TEST_F(ReleaseFormatTest, ControlFileRoundTrips)
{
    ReleaseControl back;
    QString error;
    const QByteArray text = FormatControl(control());
    ASSERT_TRUE(ParseControl(text, &back, &error)) << error.toStdString();
    EXPECT_EQ(back.program, QStringLiteral("pos"));
    EXPECT_EQ(back.serial, 42);
    // The line breaks on both sides prove that the serial has a line of its own, with a tab
    // between key and value.
    EXPECT_TRUE(text.contains("\nserial\t42\n")) << text.toStdString();
    EXPECT_EQ(back.cabinet.size, 2048);
    ASSERT_EQ(back.files.size(), 2);
    EXPECT_EQ(back.files[1].name, QStringLiteral("안내 문서.txt"));
    EXPECT_EQ(back.files[1].sha256, Sha256("notice"));

    // A control file from before releases carried serials still reads, with none.
    ReleaseControl old = control();
    old.serial = 0;
    // A serial of 0 is left out when formatting rather than written as "serial 0", which the
    // parser refuses.
    ASSERT_FALSE(FormatControl(old).contains("serial"));
    ASSERT_TRUE(ParseControl(FormatControl(old), &back, &error)) << error.toStdString();
    // back still held 42 from the first parse, so the 0 here also proves that ParseControl clears
    // what an earlier call left in the record.
    EXPECT_EQ(back.serial, 0);
}

TEST(ReleaseSerialTextTest, OnlyAPositiveWholeNumberInDigitsIsASerial)
{
    // 999999999999999999 has 18 digits and fits a qint64, whose largest value is
    // 9223372036854775807.
    for (const char* good : {"1", "7", "20260115", "999999999999999999"}) {
        qint64 serial = 0;
        EXPECT_TRUE(ParseSerial(QString::fromLatin1(good), &serial)) << good;
        EXPECT_EQ(serial, QByteArray(good).toLongLong()) << good;
    }
    // The two long numbers, of 19 and 20 digits, exceed a qint64 and must be refused rather than
    // wrapped. "٣" is a digit in another script, which a Unicode-aware digit test would accept; it
    // is also why this loop reads its texts as UTF-8.
    for (const char* bad : {"", "0", "00", "-3", "+5", " 5", "5 ", "abc", "1.5", "1e3", "٣",
                            "9999999999999999999", "99999999999999999999"}) {
        // 11 is a marker that none of the texts stands for: if it is still there afterwards, a
        // refused text left the caller's value untouched.
        qint64 serial = 11;
        EXPECT_FALSE(ParseSerial(QString::fromUtf8(bad), &serial)) << bad;
        EXPECT_EQ(serial, 11) << bad;
    }
}

// Each variant breaks the valid text in one place. QByteArray::replace works in place, hence the
// copies, and it does nothing when the pattern is absent. So if the written format changes, a
// variant stays valid and the test fails instead of passing for the wrong reason. The added
// "serial 43" line shows that a second serial is an error, not an override.
TEST_F(ReleaseFormatTest, MalformedControlFilesAreRefused)
{
    const QByteArray good = FormatControl(control());
    for (const QByteArray& bad :
         {QByteArray("hello\n"), QByteArray(good).replace("cabinet\t2048", "cabinet\tmany"),
          QByteArray(good).replace("program\tpos\n", ""), QByteArray(good) + "unknown\tline\n",
          QByteArray(good).replace("serial\t42", "serial\t0"),
          QByteArray(good).replace("serial\t42", "serial\t-3"),
          QByteArray(good).replace("serial\t42", "serial\tabc"), QByteArray(good) + "serial\t43\n",
          QByteArray(good).replace(Sha256("program").toHex(), "abcd")}) {
        ReleaseControl back;
        QString error;
        EXPECT_FALSE(ParseControl(bad, &back, &error)) << bad.toStdString();
        EXPECT_FALSE(error.isEmpty());
    }
}

TEST_F(ReleaseFormatTest, SignaturesHoldOnlyForTheSignedBytesAndKey)
{
    const QByteArray cabinet(4096, 'c');
    ReleaseSignatures s{Sign("control", keys.secretKey), Sign(cabinet, keys.secretKey)};
    ReleaseSignatures back;
    ASSERT_TRUE(ParseSignatures(FormatSignatures(s), &back));
    EXPECT_TRUE(Verify("control", back.control, keys.publicKey));
    EXPECT_TRUE(Verify(cabinet, back.cabinet, keys.publicKey));
    QByteArray tampered = cabinet;
    // Writing through the index detaches tampered from cabinet, so the original bytes stay intact
    // for the checks that follow. One changed byte out of 4096 has to be enough to fail.
    tampered[100] = 'd';
    EXPECT_FALSE(Verify(tampered, back.cabinet, keys.publicKey));
    // The signature is genuine and from the right key but belongs to the control text, so the two
    // signatures can't stand in for each other.
    EXPECT_FALSE(Verify(cabinet, back.control, keys.publicKey));
    EXPECT_FALSE(Verify(cabinet, back.cabinet, GenerateKeyPair().publicKey));
    // With no public key, verification must fail rather than be skipped.
    EXPECT_FALSE(Verify(cabinet, back.cabinet, QByteArray()));
    EXPECT_FALSE(ParseSignatures("UPI nonsense\n", &back));
    // A well-formed control signature alone is not enough: the file must hold the cabinet's
    // signature as well.
    EXPECT_FALSE(ParseSignatures("UPI " + s.control.toBase64() + "\n", &back));
}

TEST_F(ReleaseFormatTest, KeysRoundTripThroughTheirFiles)
{
    QString error;
    EXPECT_EQ(ParsePublicKey(FormatKey(keys.publicKey), &error), keys.publicKey);
    EXPECT_EQ(ParseSecretKey(FormatKey(keys.secretKey), &error), keys.secretKey);
    // Secret and public keys share the FormatKey writer, so the parser has to notice a secret key
    // handed in where a public one belongs. An empty array is the sign of refusal, with the reason
    // in error.
    EXPECT_TRUE(ParsePublicKey(FormatKey(keys.secretKey), &error).isEmpty());
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(ParsePublicKey("not base64 at all!", &error).isEmpty());
}

// The settings read from a pos.ini holding these [update] lines.
pos::db::Settings loadUpdateSettings(const QString& path, const QByteArray& update)
{
    writeFile(path, "[update]\n" + update);
    pos::db::Settings settings;
    QString error;
    // EXPECT rather than ASSERT, because ASSERT returns without a value and can't be used in a
    // function that returns the settings.
    EXPECT_TRUE(pos::db::Settings::load({QStringLiteral("--config"), path}, &settings, &error))
        << error.toStdString();
    return settings;
}

TEST(UpdateSettingsTest, KeyFromItsFileOrTextAndTheTransferMode)
{
    QTemporaryDir dir;
    const KeyPair keys = GenerateKeyPair();
    ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("keys"))));
    writeFile(dir.filePath(QStringLiteral("keys/release.pub")), FormatKey(keys.publicKey));
    const QString path = dir.filePath(QStringLiteral("pos.ini"));
    // Each call rewrites the same pos.ini, so settings from an earlier call don't linger. The path
    // stays the same because relative key files are looked up beside it.
    auto load = [&](const QByteArray& update) { return loadUpdateSettings(path, update); };
    pos::db::Settings settings = load("public_key_file = keys/release.pub\n");
    UpdateSetup setup = SetupFromSettings(settings);
    EXPECT_EQ(setup.publicKey, keys.publicKey) << "a key file is found beside pos.ini";
    EXPECT_FALSE(setup.passive) << "active mode unless asked otherwise";

    const KeyPair other = GenerateKeyPair();
    // Also checks that a comment after a value is cut off: "true   ; without TLS" must read as
    // true. Both key settings are present here, with different keys, so the result shows which one
    // wins.
    settings = load("public_key_file = keys/release.pub\nftp_passive = true   ; without TLS\npublic_key = " +
                    other.publicKey.toBase64() + "\n");
    setup = SetupFromSettings(settings);
    EXPECT_EQ(setup.publicKey, other.publicKey) << "public_key wins over public_key_file";
    EXPECT_TRUE(setup.passive);

    // A key that is not a key leaves none: nothing will be installed.
    settings.updatePublicKey = QStringLiteral("bm90IGEga2V5");
    // These settings still name the valid keys/release.pub from the second load. The empty result
    // therefore shows that an unusable public_key does not fall back to the key file.
    EXPECT_TRUE(SetupFromSettings(settings).publicKey.isEmpty());
}

TEST(UpdateSettingsTest, TlsIsRequiredUnlessTryIsWrittenAndTheAuthorityIsFoundBesidePosIni)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("pos.ini"));
    auto load = [&](const QByteArray& update) { return SetupFromSettings(loadUpdateSettings(path, update)); };
    UpdateSetup setup = load("");
    EXPECT_EQ(setup.tls, FtpTls::Required);
    EXPECT_TRUE(setup.caFile.isEmpty()) << "the system's authorities";
    // Words other than "try", even "no" and "optional", keep TLS required, so a misspelt setting
    // errs on the strict side.
    for (const char* required : {"ftp_tls = required\n", "ftp_tls = optional\n", "ftp_tls = no\n"})
        EXPECT_EQ(load(required).tls, FtpTls::Required) << required;
    for (const char* tryTls : {"ftp_tls = try\n", "ftp_tls = TRY\n"})
        EXPECT_EQ(load(tryTls).tls, FtpTls::Try) << tryTls;
    // A relative path is taken from the folder of pos.ini, an absolute one is kept as written. The
    // certificate file does not exist here, so the path is resolved without needing it.
    EXPECT_EQ(load("ca_file = certs/ftp-ca.crt\n").caFile, dir.filePath(QStringLiteral("certs/ftp-ca.crt")));
    EXPECT_EQ(load("ca_file = /etc/ssl/ftp-ca.crt\n").caFile, QStringLiteral("/etc/ssl/ftp-ca.crt"));
}

// ---- cabinets --------------------------------------------------------------

struct EntryNameCase
{
    const char* name;
    QList<CabinetEntry> entries;
    bool accepted;
};

class CabinetTest : public ::testing::TestWithParam<EntryNameCase>
{
};

// WriteCabinet has to accept the bad names, or the refusal by UnpackCabinet would never be
// reached; hence the ASSERT on writing.
TEST_P(CabinetTest, UnpacksOnlyPlainTopLevelFiles)
{
    const EntryNameCase& c = GetParam();
    QTemporaryDir dir;
    const QString cab = dir.filePath(QStringLiteral("t.cab"));
    QString error;
    ASSERT_TRUE(WriteCabinet(cab, c.entries, &error)) << error.toStdString();
    // The target lies three folders deep so that escapes stay inside the temporary folder, where
    // they can be looked for: "..\evil.txt" would land in a/b and "..\..\evil.txt" in a.
    const QString target = dir.filePath(QStringLiteral("a/b/target"));
    ASSERT_TRUE(QDir().mkpath(target));
    QStringList names;
    EXPECT_EQ(UnpackCabinet(cab, target, &names, &error), c.accepted) << error.toStdString();
    if (c.accepted) {
        ASSERT_EQ(names.size(), c.entries.size());
        for (const CabinetEntry& e : c.entries)
            EXPECT_EQ(readFile(QDir(target).filePath(e.name)), e.data);
    } else {
        // A refusal covers the whole cabinet, even when another entry is fine, as with ok.txt in
        // "DotDotAlone". Whether good entries were already written to the target is not checked,
        // so callers can't take the folder to be empty after a failure.
        EXPECT_FALSE(error.isEmpty());
        // Nothing lands outside the target folder.
        EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("a/b/evil.txt"))));
        EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("a/evil.txt"))));
        EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/tmp/pos-update-evil.txt")));
    }
}

// The 70000 bytes exceed the 32768 a cabinet data block can hold, so "PlainFiles" spans three
// blocks (32768 + 32768 + 4464). The bad paths use backslashes, the separator inside cabinets,
// which is an ordinary character in a Linux file name. "a.txt" and "A.TXT" count as the same name.
INSTANTIATE_TEST_SUITE_P(
    Entries, CabinetTest,
    ::testing::Values(
        EntryNameCase{"PlainFiles",
                      {{QStringLiteral("pos"), {}, QByteArray(70000, 'p')},
                       {QStringLiteral("안내.txt"), {}, QByteArray("notice")}},
                      true},
        EntryNameCase{"ParentFolder", {{QStringLiteral("..\\evil.txt"), {}, QByteArray("x")}}, false},
        EntryNameCase{"TwoLevelsUp", {{QStringLiteral("..\\..\\evil.txt"), {}, QByteArray("x")}}, false},
        EntryNameCase{
            "Absolute", {{QStringLiteral("\\tmp\\pos-update-evil.txt"), {}, QByteArray("x")}}, false},
        EntryNameCase{"SubFolder", {{QStringLiteral("sub\\evil.txt"), {}, QByteArray("x")}}, false},
        EntryNameCase{
            "DotDotAlone",
            {{QStringLiteral("ok.txt"), {}, QByteArray("x")}, {QStringLiteral(".."), {}, QByteArray("x")}},
            false},
        EntryNameCase{
            "SameNameTwice",
            {{QStringLiteral("a.txt"), {}, QByteArray("1")}, {QStringLiteral("A.TXT"), {}, QByteArray("2")}},
            false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CabinetFileTest, ATruncatedOrForeignFileIsRefused)
{
    QTemporaryDir dir;
    const QString cab = dir.filePath(QStringLiteral("t.cab"));
    QString error;
    ASSERT_TRUE(WriteCabinet(cab, {{QStringLiteral("pos"), {}, QByteArray(200000, 'p')}}, &error));
    QByteArray bytes = readFile(cab);
    QStringList names;
    // Half the file keeps the header and its promise of 200000 bytes but lacks part of the
    // content, so the damage shows up beyond the opening bytes.
    writeFile(cab, bytes.left(bytes.size() / 2));
    EXPECT_FALSE(UnpackCabinet(cab, dir.path(), &names, &error));
    // Starts with the four letters that mark a cabinet, so a check of those alone would let it
    // through.
    writeFile(cab, "MSCF but not really a cabinet");
    EXPECT_FALSE(UnpackCabinet(cab, dir.path(), &names, &error));
}

// ---- putting a release in place ---------------------------------------------

TEST(InstallTest, ProgramByRenameOtherFilesIntoData)
{
    QTemporaryDir dir;
    const QString program = dir.filePath(QStringLiteral("pos"));
    writeFile(program, "old program");
    ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("Data"))));
    // A file with the program's name in Data must be gone after the install; the last check of the
    // test looks for it.
    writeFile(dir.filePath(QStringLiteral("Data/pos")), "stray copy");
    writeFile(dir.filePath(QStringLiteral("Data/notice.txt")), "old notice");
    // The staging folder lies below the program's own folder, on the same file system, which a
    // rename needs in order to replace the program in one step.
    const QString staged = dir.filePath(QStringLiteral(".update/staged"));
    ASSERT_TRUE(QDir().mkpath(staged));
    writeFile(QDir(staged).filePath(QStringLiteral("pos")), "new program");
    writeFile(QDir(staged).filePath(QStringLiteral("notice.txt")), "new notice");
    const ReleaseNames names = ReleaseNames::forProgram(program);
    QString error;
    ASSERT_TRUE(InstallRelease(names, staged, {QStringLiteral("pos"), QStringLiteral("notice.txt")}, &error))
        << error.toStdString();
    EXPECT_EQ(readFile(program), "new program");
    // writeFile sets no execute permission on the staged file, so InstallRelease must add it, or
    // the new program could not be started.
    EXPECT_TRUE(QFileInfo(program).isExecutable());
    // The older notice was already there. QFile::copy and QFile::rename don't overwrite an
    // existing target, so replacing it takes a deliberate step.
    EXPECT_EQ(readFile(dir.filePath(QStringLiteral("Data/notice.txt"))), "new notice");
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("Data/pos"))));
}

// ---- publishing --------------------------------------------------------------

TEST(PublishTest, WritesCabinetControlAndSignaturesThatCheckOut)
{
    QTemporaryDir dir;
    const QString prefix = dir.filePath(QStringLiteral("keys/head"));
    QString error;
    ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("keys"))));
    ASSERT_TRUE(WriteKeyFiles(prefix, &error)) << error.toStdString();
    // The mask keeps only the group and other read and write bits, so the comparison passes when
    // none of them is set, whatever the owner may do.
    EXPECT_EQ(QFile::permissions(prefix + QStringLiteral(".key")) &
                  (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther |
                   QFileDevice::WriteOther),
              QFileDevice::Permissions())
        << "secret key readable by others";
    // Must fail and leave the first pair in place: the rest of the test signs and verifies with
    // it, and losing a secret key would leave installed programs unable to accept further
    // releases.
    EXPECT_FALSE(WriteKeyFiles(prefix, &error)) << "overwrote an existing key";
    writeFile(dir.filePath(QStringLiteral("pos")), QByteArray(50000, 'x'));
    writeFile(dir.filePath(QStringLiteral("notice.txt")), "hello");

    ReleaseRequest request;
    request.program = QStringLiteral("pos");
    request.serial = 3;
    request.files = {dir.filePath(QStringLiteral("pos")), dir.filePath(QStringLiteral("notice.txt"))};
    request.secretKey = ParseSecretKey(readFile(prefix + QStringLiteral(".key")), &error);
    request.outFolder = dir.filePath(QStringLiteral("out"));
    QStringList written;
    ASSERT_TRUE(PublishRelease(request, &written, &error)) << error.toStdString();
    // An exact list, sorted by name. QDir::Hidden is included so that temporary dot files left
    // behind by publishing would show up too.
    EXPECT_EQ(QDir(request.outFolder).entryList(QDir::Files | QDir::Hidden),
              (QStringList{QStringLiteral("pos.CAB"), QStringLiteral("pos.SIG"), QStringLiteral("pos.UPI")}));

    const QByteArray publicKey = ParsePublicKey(readFile(prefix + QStringLiteral(".pub")), &error);
    const QByteArray upi = readFile(request.outFolder + QStringLiteral("/pos.UPI"));
    const QByteArray cab = readFile(request.outFolder + QStringLiteral("/pos.CAB"));
    ReleaseSignatures sigs;
    ASSERT_TRUE(ParseSignatures(readFile(request.outFolder + QStringLiteral("/pos.SIG")), &sigs));
    // The signature covers the control file's bytes exactly as they lie on disk, so it is checked
    // before the text is parsed.
    EXPECT_TRUE(Verify(upi, sigs.control, publicKey));
    EXPECT_TRUE(Verify(cab, sigs.cabinet, publicKey));
    ReleaseControl control;
    ASSERT_TRUE(ParseControl(upi, &control, &error));
    // This ties the files together: the signed control file records the hash of the cabinet as it
    // was finally written.
    EXPECT_EQ(control.cabinet.sha256, Sha256(cab));
    EXPECT_EQ(control.serial, 3);
    ASSERT_EQ(control.files.size(), 2);
    EXPECT_EQ(control.files[0].size, 50000);

    QStringList names;
    // The keys folder serves as a ready-made target; its head.key and head.pub don't collide with
    // the names in the cabinet.
    ASSERT_TRUE(UnpackCabinet(request.outFolder + QStringLiteral("/pos.CAB"),
                              dir.filePath(QStringLiteral("keys")), &names, &error));
    // The cabinet keeps the order of request.files, just as the control file does, where entry 0
    // is the 50000-byte program.
    EXPECT_EQ(names, (QStringList{QStringLiteral("pos"), QStringLiteral("notice.txt")}));

    // Publishing again replaces the release; a release without a serial is
    // refused, and so is a stray file in the folder.
    EXPECT_TRUE(PublishRelease(request, &written, &error)) << error.toStdString();
    request.serial = 0;
    EXPECT_FALSE(PublishRelease(request, &written, &error));
    // A valid serial again, so that the stray pos.exe is the only reason left for the refusal.
    request.serial = 4;
    writeFile(request.outFolder + QStringLiteral("/pos.exe"), "stray");
    EXPECT_FALSE(PublishRelease(request, &written, &error));
}

// ---- pos-admin release --------------------------------------------------------

struct SerialArgumentCase
{
    const char* name;
    QStringList serial; // the words in place of "--serial N"
};

class ReleaseCommandTest : public ::testing::TestWithParam<SerialArgumentCase>
{
};

// Every release carries a serial above the last one: a serial that is not a
// positive whole number is refused before anything is written.
TEST_P(ReleaseCommandTest, RefusesASerialThatIsNotAPositiveInteger)
{
    QTemporaryDir dir;
    QString error;
    // A real key file, and a real program file below, leave the serial as the only thing wrong
    // with the command.
    ASSERT_TRUE(WriteKeyFiles(dir.filePath(QStringLiteral("release")), &error)) << error.toStdString();
    writeFile(dir.filePath(QStringLiteral("pos")), "program");
    const QString out = dir.filePath(QStringLiteral("out"));
    QProcess tool;
    // The case's words go between the other options, so an empty list simply leaves --serial out.
    tool.start(QStringLiteral(POS_ADMIN_BINARY),
               QStringList{QStringLiteral("release"), QStringLiteral("--key"),
                           dir.filePath(QStringLiteral("release.key")), QStringLiteral("--program"),
                           QStringLiteral("pos")} +
                   GetParam().serial +
                   QStringList{QStringLiteral("--out"), out, dir.filePath(QStringLiteral("pos"))});
    // False if the tool could not be started or did not end within 60 seconds; the exit code would
    // mean nothing then.
    ASSERT_TRUE(tool.waitForFinished(60000));
    EXPECT_EQ(tool.exitCode(), 2);
    const QString said = QString::fromUtf8(tool.readAllStandardError());
    // The message must name the option, which separates this refusal from another error that also
    // ends with code 2.
    EXPECT_TRUE(said.contains(QStringLiteral("--serial"))) << said.toStdString();
    // Not even the output folder may exist, so the serial is checked before any folder is made.
    EXPECT_FALSE(QFileInfo::exists(out)) << "nothing is written";
}

// "Fraction" uses the one-word form --serial=1.5, so both ways of passing a value are covered.
INSTANTIATE_TEST_SUITE_P(
    Serials, ReleaseCommandTest,
    ::testing::Values(SerialArgumentCase{"Zero", {QStringLiteral("--serial"), QStringLiteral("0")}},
                      SerialArgumentCase{"Negative", {QStringLiteral("--serial"), QStringLiteral("-3")}},
                      SerialArgumentCase{"Letters", {QStringLiteral("--serial"), QStringLiteral("abc")}},
                      SerialArgumentCase{"Fraction", {QStringLiteral("--serial=1.5")}},
                      SerialArgumentCase{"Missing", {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ReleaseCommandHelpTest, SaysWhatTheSerialIsFor)
{
    QProcess tool;
    tool.start(QStringLiteral(POS_ADMIN_BINARY), {QStringLiteral("release"), QStringLiteral("--help")});
    ASSERT_TRUE(tool.waitForFinished(60000));
    // Asking for help is a success: it ends with 0 and writes to standard output, while a refusal
    // ends with 2 and writes to standard error.
    EXPECT_EQ(tool.exitCode(), 0);
    const QString help = QString::fromUtf8(tool.readAllStandardOutput());
    EXPECT_TRUE(help.contains(QStringLiteral("--serial N"))) << help.toStdString();
    // The help is in Korean; the phrase means "positive integer", the same rule the refusals above
    // enforce.
    EXPECT_TRUE(help.contains(QStringLiteral("양의 정수"))) << help.toStdString();
}

} // namespace
