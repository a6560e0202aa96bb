// pos-admin resident-key and encrypt-residents, run as head office runs them:
// a key file made once, then every clear resident number of the database
// encrypted with it.
#include "AdminRunner.h"
#include "TestDatabase.h"

#include "customers/ResidentCipher.h"
#include "db/Statement.h"

#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ostream>

using namespace pos::db;
using namespace pos::customers;

// Failures show texts as text.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace {

// The tests make a key file with resident-key, give it to encrypt-residents in a second process,
// and check the result by loading the same file and decrypting the stored numbers here. The key
// file in m_dir is what links the two commands, so it has to exist before encryption starts.
// Refusals are checked by comparing the whole set of stored numbers before and after, and the exit
// code tells a missing option (2) from a run that failed (1).
class AdminResident : public DbTest
{
protected:
    // pos-admin runs as the database owner.
    QString loginStore() const override { return QString(); }

    // Runs pos-admin; with `onTestDatabase` through a settings file that names
    // this test's database (on PostgreSQL its own schema).
    AdminRun admin(QStringList args, bool onTestDatabase)
    {
        // resident-key works on a file alone and is run with false, so no settings file is written
        // for it.
        return RunPosAdmin(args, database().config(), m_dir.path(), onTestDatabase);
    }

    // A file that cannot be opened is reported as a failure and reads as empty, since a function
    // with a return value cannot use ASSERT.
    QByteArray readFile(const QString& path)
    {
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
        return f.readAll();
    }

    // Maps customer code to stored number for the whole table, so a single comparison shows
    // whether a run changed any of them.
    QMap<QString, QString> storedNumbers()
    {
        Statement st(session(), QStringLiteral("SELECT 고객코드, 주민등록번호 FROM 공통고객정보"));
        EXPECT_TRUE(st.open()) << st.lastError().toStdString();
        QMap<QString, QString> out;
        for (bool more = st.first(); more; more = st.next())
            out.insert(st.text(0), st.text(1));
        return out;
    }

    // Holds the key files and the pos.ini for one test and is deleted with them afterwards.
    QTemporaryDir m_dir;
};

TEST_F(AdminResident, AKeyIsWrittenOnceReadableByItsOwnerOnly)
{
    const QString path = m_dir.filePath(QStringLiteral("resident.key"));
    const AdminRun made = admin({"resident-key", "--out", path}, false);
    ASSERT_EQ(made.exitCode, 0) << made.err.toStdString();
    EXPECT_TRUE(made.err.isEmpty()) << made.err.toStdString();
    // Qt also reports what the current user may do, as separate User bits that repeat the owner's
    // on Unix. They are masked out so that the rest must be exactly owner read and write; a single
    // group or other bit fails the test.
    EXPECT_EQ(QFileInfo(path).permissions() & ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser),
              QFile::ReadOwner | QFile::WriteOwner);
    const QByteArray text = readFile(path);
    EXPECT_EQ(text.count('\n'), 1);
    EXPECT_TRUE(text.endsWith('\n'));
    // The text is trimmed because the line end in the file could hide a key printed without one.
    // Standard error was already found empty, so neither stream shows it.
    EXPECT_FALSE(made.out.contains(QString::fromLatin1(text.trimmed()))) << "the key is never printed";
    QByteArray key;
    QString error;
    // Loads the file with the function the application offers for it, which proves the written
    // form is a usable key.
    ASSERT_TRUE(LoadResidentKey(path, &key, &error)) << error.toStdString();

    // An existing key file is never replaced: the stored numbers may need it.
    const AdminRun again = admin({"resident-key", "--out", path}, false);
    EXPECT_EQ(again.exitCode, 1);
    EXPECT_TRUE(again.err.contains(QStringLiteral("이미 있습니다"))) << again.err.toStdString();
    // Compared byte for byte, since an error message alone would not prove that the file was left
    // as it was.
    EXPECT_EQ(readFile(path), text);

    EXPECT_EQ(admin({"resident-key"}, false).exitCode, 2);
}

TEST_F(AdminResident, EncryptsEveryClearNumberOnce)
{
    // Two clear numbers and one empty one: the empty one must not be counted, so the run below
    // reports 2 and not 3.
    for (const auto& [code, number] : std::initializer_list<std::pair<const char*, const char*>>{
             {"A1001-0001", "8503121234567"}, {"A1001-0002", ""}, {"A1002-0001", "8209091234567"}})
        insertLegacyRow(QStringLiteral("공통고객정보"), {"고객코드", "성명", "주민등록번호"},
                  {QString::fromLatin1(code), QStringLiteral("고객"), QString::fromLatin1(number)});
    const QMap<QString, QString> before = storedNumbers();

    // Refused before anything is touched: no key file, a file that is no key.
    EXPECT_EQ(admin({"encrypt-residents"}, true).exitCode, 2);
    const QString notAKey = m_dir.filePath(QStringLiteral("not.key"));
    {
        // The block closes the file, which writes its buffer out before pos-admin opens it in
        // another process.
        QFile f(notAKey);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("0123456789\n");
    }
    const AdminRun refused = admin({"encrypt-residents", "--key-file", notAKey}, true);
    // 1 and not 2: the option was given, but what the file holds was refused.
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_TRUE(refused.err.contains(QStringLiteral("형식이 올바르지 않습니다")))
        << refused.err.toStdString();
    EXPECT_EQ(storedNumbers(), before);

    const QString keyFile = m_dir.filePath(QStringLiteral("resident.key"));
    // This run makes the real key, and without it the encryption below has nothing to work with.
    ASSERT_EQ(admin({"resident-key", "--out", keyFile}, false).exitCode, 0);
    const AdminRun run = admin({"encrypt-residents", "--key-file", keyFile}, true);
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.contains(QStringLiteral("2건"))) << run.out.toStdString();

    QByteArray key;
    QString error;
    ASSERT_TRUE(LoadResidentKey(keyFile, &key, &error));
    // A cipher built here from the same file, so decryption is checked apart from the process that
    // encrypted.
    const ResidentCipher cipher(key);
    const QMap<QString, QString> after = storedNumbers();
    for (const QString& code : {QStringLiteral("A1001-0001"), QStringLiteral("A1002-0001")}) {
        EXPECT_TRUE(ResidentCipher::isEncrypted(after.value(code))) << after.value(code).toStdString();
        // The customer's code goes into the decryption together with the number. A failed
        // decryption turns into an empty text, which cannot equal the clear number and so fails
        // the test.
        EXPECT_EQ(cipher.decrypt(after.value(code), code).value_or(QString()), before.value(code));
    }
    // An empty number stays empty instead of becoming an encrypted empty text.
    EXPECT_EQ(after.value(QStringLiteral("A1001-0002")), QString());

    const AdminRun second = admin({"encrypt-residents", "--key-file", keyFile}, true);
    ASSERT_EQ(second.exitCode, 0) << second.err.toStdString();
    EXPECT_TRUE(second.out.contains(QStringLiteral("0건"))) << second.out.toStdString();
    // The stored texts are unchanged, so numbers already encrypted were not encrypted a second
    // time.
    EXPECT_EQ(storedNumbers(), after);
}

// The command names an existing database; it never makes an empty one.
TEST_F(AdminResident, AMissingDatabaseFileIsNotCreated)
{
    const QString keyFile = m_dir.filePath(QStringLiteral("resident.key"));
    // A valid key is made first, so that the missing database is what the command stumbles over,
    // not the key.
    ASSERT_EQ(admin({"resident-key", "--out", keyFile}, false).exitCode, 0);
    const QString missing = m_dir.filePath(QStringLiteral("no-such.db"));
    const AdminRun run =
        admin({"encrypt-residents", "--db", "sqlite:" + missing, "--key-file", keyFile}, false);
    EXPECT_EQ(run.exitCode, 1);
    // SQLite creates a missing file when it opens one by default, so the exit code alone would not
    // show that no empty database was left behind.
    EXPECT_FALSE(QFile::exists(missing));
}

} // namespace
