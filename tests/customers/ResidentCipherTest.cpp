// Resident numbers encrypted for one customer: the stored form, what does not
// open, the key files accepted, and how stored values are shown.
#include "customers/ResidentCipher.h"
#include "TestSettings.h"
#include "customers/CustomerRegistry.h"

#include "db/Settings.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

using namespace pos::customers;

namespace {

// Checks customer number encryption from the text form up to the key that drives it. The cipher
// tests seal one number for one customer code, then try to open it with the key, the code or the
// text changed, and compare the masked display of values that open and values that do not. The key
// tests write small files, load them back and compare the bytes with the same generated key.
// Nothing is shared between tests except the constants and the fixed key, so they run in any
// order.
const QString kNumber = QStringLiteral("8503121234567");
const QString kCode = QStringLiteral("A1001-0001");

// Builds a repeatable key of the required length by stepping 7 per byte from the seed, wrapping
// past 255. With 'k' (107) the bytes run 107, 114, 121, 128 and so on, so a shifted or shortened
// key cannot compare equal, and seed 'z' gives a different key of the same length.
QByteArray testKey(char seed = 'k')
{
    QByteArray key(kResidentKeyBytes, '\0');
    for (int i = 0; i < key.size(); ++i)
        key[i] = static_cast<char>(seed + 7 * i);
    return key;
}

TEST(ResidentCipher, ARoundTripUnderOneKeyAndCode)
{
    const ResidentCipher cipher(testKey());
    ASSERT_TRUE(cipher.hasKey());
    const QString stored = cipher.encrypt(kNumber, kCode);
    EXPECT_TRUE(stored.startsWith(QStringLiteral("enc1:"))) << stored.toStdString();
    EXPECT_TRUE(ResidentCipher::isEncrypted(stored));
    EXPECT_FALSE(stored.contains(kNumber));
    EXPECT_LE(stored.size(), 100) << "fits the column";
    // An empty string stands in for a failed open, so a refusal shows up as a plain mismatch with
    // the number.
    EXPECT_EQ(cipher.decrypt(stored, kCode).value_or(QString()), kNumber);
    // A fixed-width column may pad the code.
    EXPECT_EQ(cipher.decrypt(stored, kCode + QStringLiteral("  ")).value_or(QString()), kNumber);
    // A fresh nonce each time: one number never gives the same text twice.
    const QString again = cipher.encrypt(kNumber, kCode);
    EXPECT_NE(again, stored);
    EXPECT_EQ(cipher.decrypt(again, kCode).value_or(QString()), kNumber);
    // A copy holds the same key.
    const ResidentCipher copy = cipher;
    EXPECT_EQ(copy.decrypt(stored, kCode).value_or(QString()), kNumber);
}

TEST(ResidentCipher, WithoutAKeyNothingIsEncryptedOrOpened)
{
    const QString stored = ResidentCipher(testKey()).encrypt(kNumber, kCode);
    // A key of the wrong length counts as no key at all: 16 bytes must behave exactly like the
    // default constructor, not encrypt with a shorter key.
    for (const ResidentCipher& none : {ResidentCipher(), ResidentCipher(QByteArray(16, 'k'))}) {
        EXPECT_FALSE(none.hasKey());
        EXPECT_TRUE(none.encrypt(kNumber, kCode).isEmpty());
        EXPECT_FALSE(none.decrypt(stored, kCode).has_value());
    }
}

// Stored texts that must not open: each is refused, never a wrong number.
struct RefusedCase
{
    const char* name;
    // Turns the freshly stored text into the text offered for opening; the identity function is
    // used where the key or the code is what differs.
    std::function<QString(const QString& stored)> alter;
    // Code and key default to the ones used for sealing, so a row names only what it changes.
    // These defaults are copied while kRefused is built, which is why kCode has to be defined
    // above that table.
    QString code = kCode;
    QByteArray key = testKey();
};

// googletest finds this by argument-dependent lookup, so it must stay in the namespace of the
// type; without it a failure prints the raw bytes of the struct.
void PrintTo(const RefusedCase& c, std::ostream* os)
{
    *os << c.name;
}

class RefusedText : public ::testing::TestWithParam<RefusedCase>
{
};

TEST_P(RefusedText, DoesNotOpen)
{
    const QString stored = ResidentCipher(testKey()).encrypt(kNumber, kCode);
    const RefusedCase& c = GetParam();
    const std::optional<QString> opened = ResidentCipher(c.key).decrypt(c.alter(stored), c.code);
    EXPECT_FALSE(opened.has_value()) << opened.value_or(QString()).toStdString();
}

// Flips the lowest bit of one decoded byte, counted from the end with 1 as the last. The result is
// still well-formed base64 of the same length, so neither a format nor a length check can be what
// refuses it. fromEnd must not exceed the decoded length.
QString flipBodyByte(const QString& stored, int fromEnd)
{
    const QString prefix = QStringLiteral("enc1:");
    QByteArray bytes = QByteArray::fromBase64(stored.mid(prefix.size()).toLatin1());
    bytes[bytes.size() - fromEnd] = static_cast<char>(bytes[bytes.size() - fromEnd] ^ 0x01);
    return prefix + QString::fromLatin1(bytes.toBase64());
}

// The offsets follow the body's order of nonce, ciphertext, tag: 1 from the end is in the tag, 20
// in the ciphertext and 50 in the nonce. Truncated drops eight characters, two whole base64
// groups, so what is left still decodes. NoBase64 swaps characters 10 and 11 and keeps the length.
// AnotherVersion replaces the five characters of the prefix and leaves the body intact.
const RefusedCase kRefused[] = {
    {"AnotherKey", [](const QString& s) { return s; }, kCode, testKey('z')},
    {"MovedToAnotherCustomer", [](const QString& s) { return s; }, QStringLiteral("A1001-0002")},
    {"CipherTextAltered", [](const QString& s) { return flipBodyByte(s, 20); }},
    {"TagAltered", [](const QString& s) { return flipBodyByte(s, 1); }},
    {"NonceAltered", [](const QString& s) { return flipBodyByte(s, 50); }},
    {"Truncated", [](const QString& s) { return s.left(s.size() - 8); }},
    {"NoBase64", [](const QString& s) { return s.left(10) + QStringLiteral("!!") + s.mid(12); }},
    {"OnlyThePrefix", [](const QString&) { return QStringLiteral("enc1:"); }},
    {"AnotherVersion", [](const QString& s) { return QStringLiteral("enc2:") + s.mid(5); }},
    {"ClearNumber", [](const QString&) { return kNumber; }},
};

// The row name becomes part of the test name, so it must be unique and made of letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Cases, RefusedText, ::testing::ValuesIn(kRefused),
                         [](const ::testing::TestParamInfo<RefusedCase>& info) { return info.param.name; });

TEST(ResidentCipher, StoredValuesShowMaskedOrAsUnreadable)
{
    const ResidentCipher cipher(testKey());
    const QString stored = cipher.encrypt(kNumber, kCode);
    // The mask keeps the first seven digits and puts a hyphen after the sixth: 8503121234567
    // becomes 850312-1 and six stars.
    const QString masked = QStringLiteral("850312-1******");
    EXPECT_EQ(MaskStoredResidentNumber(stored, kCode, cipher), masked);
    // A number kept in clear from before encryption is still shown.
    EXPECT_EQ(MaskStoredResidentNumber(kNumber, kCode, cipher), masked);
    // A clear number needs no key to be masked, so a counter without one can still show it.
    EXPECT_EQ(MaskStoredResidentNumber(kNumber, kCode, ResidentCipher()), masked);
    EXPECT_EQ(MaskStoredResidentNumber(QString(), kCode, cipher), QString());
    // What does not open shows stars only, never the stored text.
    EXPECT_EQ(MaskStoredResidentNumber(stored, kCode, ResidentCipher()), kUnreadableResidentNumber);
    EXPECT_EQ(MaskStoredResidentNumber(stored, QStringLiteral("A1001-0002"), cipher),
              kUnreadableResidentNumber);

    EXPECT_TRUE(IsClearResidentNumber(kNumber));
    EXPECT_FALSE(IsClearResidentNumber(stored));
    EXPECT_FALSE(IsClearResidentNumber(QString()));
    // Blanks alone, as a padded column may hold, are not a number.
    EXPECT_FALSE(IsClearResidentNumber(QStringLiteral("   ")));
}

TEST(ResidentCipher, AStoredNumberPassesTheInputCheck)
{
    CustomerRecord c;
    c.code = kCode;
    c.name = QStringLiteral("김민준");
    c.sex = QStringLiteral("0");
    c.residentNumber = ResidentCipher(testKey()).encrypt(kNumber, kCode);
    EXPECT_FALSE(CheckCustomerInput(c).has_value());
    // Without the colon this is not the encrypted prefix, so the text is judged as a typed number
    // and fails.
    c.residentNumber = QStringLiteral("enc1");
    EXPECT_TRUE(CheckCustomerInput(c).has_value()) << "not the stored form, not 13 digits";
}

// --- key files ---------------------------------------------------------------------------

struct KeyFileCase
{
    const char* name;
    QByteArray content;
    bool accepted;
};

void PrintTo(const KeyFileCase& c, std::ostream* os)
{
    *os << c.name;
}

class KeyFile : public ::testing::TestWithParam<KeyFileCase>
{
protected:
    QTemporaryDir m_dir;
};

TEST_P(KeyFile, IsReadOrRefused)
{
    const QString path = m_dir.filePath(QStringLiteral("resident.key"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(GetParam().content);
    f.close();
    // Filled beforehand so that the isEmpty check below proves a refused load clears the caller's
    // key rather than leaving an old one in it.
    QByteArray key = "untouched";
    QString error;
    const bool loaded = LoadResidentKey(path, &key, &error);
    ASSERT_EQ(loaded, GetParam().accepted) << error.toStdString();
    if (loaded) {
        EXPECT_EQ(key, testKey());
        return;
    }
    EXPECT_TRUE(key.isEmpty());
    EXPECT_TRUE(error.contains(QStringLiteral("형식이 올바르지 않습니다"))) << error.toStdString();
    EXPECT_TRUE(error.contains(path));
    EXPECT_FALSE(error.contains(QString::fromLatin1(testKey().toBase64()))) << "never the content";
}

// Line ends are dropped after base64 but not after raw bytes, where a line break could be part of
// the key. TwoLines splits the text after 20 characters, a whole number of base64 groups, so
// joining the lines would give the right key; it is the inner line break that is refused.
// NotBase64 has 44 characters, the length 32 bytes encode to, so its length alone does not give it
// away.
const KeyFileCase kKeyFiles[] = {
    {"RawBytes", testKey(), true},
    {"Base64Line", testKey().toBase64() + "\n", true},
    {"Base64WithoutLineBreak", testKey().toBase64(), true},
    {"Base64WithCarriageReturn", testKey().toBase64() + "\r\n", true},
    {"Empty", QByteArray(), false},
    {"RawTooShort", testKey().left(31), false},
    {"RawTooLong", testKey() + 'x', false},
    {"RawWithLineBreak", testKey() + '\n', false},
    {"Base64OfTooFewBytes", testKey().left(24).toBase64() + "\n", false},
    {"Base64OfTooManyBytes", (testKey() + "xx").toBase64() + "\n", false},
    {"TwoLines", testKey().toBase64().left(20) + "\n" + testKey().toBase64().mid(20) + "\n", false},
    {"NotBase64", QByteArray(44, '#') + "\n", false},
    {"Large", QByteArray(4096, 'A'), false},
};

INSTANTIATE_TEST_SUITE_P(Cases, KeyFile, ::testing::ValuesIn(kKeyFiles),
                         [](const ::testing::TestParamInfo<KeyFileCase>& info) { return info.param.name; });

TEST(ResidentKeyFile, MissingOrUnsetIsRefused)
{
    QTemporaryDir dir;
    QByteArray key;
    QString error;
    const QString missing = dir.filePath(QStringLiteral("none.key"));
    EXPECT_FALSE(LoadResidentKey(missing, &key, &error));
    EXPECT_EQ(error, QStringLiteral("주민등록번호 암호화 키 파일을 읽을 수 없습니다: ") + missing);
    EXPECT_FALSE(LoadResidentKey(QString(), &key, &error));
    EXPECT_EQ(error, QStringLiteral("주민등록번호 암호화 키 파일이 설정되지 않았습니다."));
    EXPECT_TRUE(key.isEmpty());
}

TEST(ResidentKeyFile, NewKeysAreRandom)
{
    const QByteArray a = NewResidentKey();
    EXPECT_EQ(a.size(), kResidentKeyBytes);
    EXPECT_NE(a, NewResidentKey());
}

TEST(ResidentKeyFile, TheSettingIsReadBesidePosIni)
{
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("pos.ini"));
    // The text is handed over directly and pos.ini is never created; its path serves to resolve a
    // relative key file, while an absolute one stays as written.
    const auto load = [&](const QByteArray& text) { return LoadSettingsFromIni(ini, text).residentKeyFile; };
    EXPECT_EQ(load("[customers]\nresident_key_file = keys/resident.key\n"),
              dir.filePath(QStringLiteral("keys/resident.key")));
    EXPECT_EQ(load("[customers]\nresident_key_file = /etc/pos-counter/resident.key\n"),
              QStringLiteral("/etc/pos-counter/resident.key"));
    EXPECT_EQ(load("[database]\n"), QString());
}

} // namespace
