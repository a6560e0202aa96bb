/*
 * Turns release keys, signature files and control files into text and back, and wraps libsodium's
 * detached signatures and Qt's SHA-256. The three parsers that fill an out parameter work on local
 * values and copy them over only on success, so a refused text leaves the caller's object as it
 * was. Parsing checks form only: comparing sizes, hashes and signatures with real files is up to
 * the caller.
 */
#include "update/ReleaseFormat.h"

#include <QCryptographicHash>
#include <QFile>

#include <sodium.h>

namespace pos::update {

namespace {

const QByteArray kMagic = QByteArrayLiteral("POS-RELEASE 1");

// The static local runs sodium_init() once, even with several threads calling. It returns 0 the
// first time, 1 when already initialised and -1 on failure, hence the >= 0.
bool initSodium()
{
    static const bool ok = sodium_init() >= 0;
    return ok;
}

// Trimming drops the newline FormatKey adds. Decoding is strict, so a stray character refuses the
// key instead of being skipped. Empty text decodes to zero bytes and fails the size test.
QByteArray parseKey(const QByteArray& text, qsizetype size, const char* what, QString* error)
{
    const auto decoded =
        QByteArray::fromBase64Encoding(text.trimmed(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.size() != size) {
        if (error)
            *error = QStringLiteral("%1 키가 올바르지 않습니다").arg(QString::fromLatin1(what));
        return QByteArray();
    }
    return decoded.decoded;
}

// Splitting on tabs must give exactly four fields, so a name containing a tab makes five and is
// refused. `out` is filled before the checks, so callers must discard it on false.
bool parseFileLine(const QList<QByteArray>& fields, ReleaseFile* out)
{
    if (fields.size() != 4)
        return false;
    bool ok = false;
    out->size = fields[1].toLongLong(&ok);
    out->sha256 = QByteArray::fromHex(fields[2]);
    out->name = QString::fromUtf8(fields[3]);
    // fromHex skips characters that are not hex digits, so the text length is checked as well: 70
    // characters holding 64 digits decode to 32 bytes but are still refused. Size 0 is valid, for
    // an empty file.
    return ok && out->size >= 0 && out->sha256.size() == 32 && fields[2].size() == 64 && !out->name.isEmpty();
}

// The field order must stay in step with parseFileLine, which reads the fields by position.
QByteArray fileLine(const char* kind, const ReleaseFile& f)
{
    return QByteArray(kind) + '\t' + QByteArray::number(f.size) + '\t' + f.sha256.toHex() + '\t' +
           f.name.toUtf8() + '\n';
}

} // namespace

KeyPair GenerateKeyPair()
{
    initSodium();
    KeyPair k;
    k.publicKey.resize(crypto_sign_PUBLICKEYBYTES);
    k.secretKey.resize(crypto_sign_SECRETKEYBYTES);
    crypto_sign_keypair(reinterpret_cast<unsigned char*>(k.publicKey.data()),
                        reinterpret_cast<unsigned char*>(k.secretKey.data()));
    return k;
}

// The size check also catches a mixed-up key: a secret key given here has 64 bytes, not 32.
QByteArray ParsePublicKey(const QByteArray& text, QString* error)
{
    return parseKey(text, crypto_sign_PUBLICKEYBYTES, "공개", error);
}

QByteArray ParseSecretKey(const QByteArray& text, QString* error)
{
    return parseKey(text, crypto_sign_SECRETKEYBYTES, "비밀", error);
}

QByteArray FormatKey(const QByteArray& key)
{
    return key.toBase64() + '\n';
}

// Returns a 64-byte signature, or an empty array when the key has the wrong size.
QByteArray Sign(const QByteArray& message, const QByteArray& secretKey)
{
    initSodium();
    if (secretKey.size() != crypto_sign_SECRETKEYBYTES)
        return QByteArray();
    QByteArray sig(crypto_sign_BYTES, '\0');
    crypto_sign_detached(reinterpret_cast<unsigned char*>(sig.data()), nullptr,
                         reinterpret_cast<const unsigned char*>(message.constData()),
                         static_cast<unsigned long long>(message.size()),
                         reinterpret_cast<const unsigned char*>(secretKey.constData()));
    return sig;
}

bool Verify(const QByteArray& message, const QByteArray& signature, const QByteArray& publicKey)
{
    // libsodium gets bare pointers without lengths and would read past a short array, so both
    // sizes are checked first. An empty key from a failed ParsePublicKey therefore gives false
    // here.
    if (!initSodium() || signature.size() != crypto_sign_BYTES ||
        publicKey.size() != crypto_sign_PUBLICKEYBYTES)
        return false;
    return crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(signature.constData()),
                                       reinterpret_cast<const unsigned char*>(message.constData()),
                                       static_cast<unsigned long long>(message.size()),
                                       reinterpret_cast<const unsigned char*>(publicKey.constData())) == 0;
}

QByteArray FormatSignatures(const ReleaseSignatures& s)
{
    return "UPI " + s.control.toBase64() + "\nCAB " + s.cabinet.toBase64() + '\n';
}

// Accepts the two lines in either order, with blank lines or CRLF endings. An unknown kind refuses
// the whole text, and a repeated kind keeps the last one.
bool ParseSignatures(const QByteArray& text, ReleaseSignatures* out)
{
    ReleaseSignatures s;
    for (const QByteArray& raw : text.split('\n')) {
        const QByteArray line = raw.trimmed();
        if (line.isEmpty())
            continue;
        const qsizetype space = line.indexOf(' ');
        if (space < 0)
            return false;
        const auto sig = QByteArray::fromBase64Encoding(line.mid(space + 1).trimmed(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
        if (!sig || sig.decoded.size() != crypto_sign_BYTES)
            return false;
        const QByteArray kind = line.left(space);
        if (kind == "UPI")
            s.control = sig.decoded;
        else if (kind == "CAB")
            s.cabinet = sig.decoded;
        else
            return false;
    }
    // An accepted signature has 64 bytes, so empty here means its line was absent.
    if (s.control.isEmpty() || s.cabinet.isEmpty())
        return false;
    *out = s;
    return true;
}

QByteArray FormatControl(const ReleaseControl& c)
{
    QByteArray out = kMagic + '\n';
    out += "program\t" + c.program.toUtf8() + '\n';
    // ParseSerial refuses 0, so writing "serial 0" would produce a file ParseControl rejects.
    if (c.serial > 0)
        out += "serial\t" + QByteArray::number(c.serial) + '\n';
    out += fileLine("cabinet", c.cabinet);
    for (const ReleaseFile& f : c.files)
        out += fileLine("file", f);
    return out;
}

bool ParseControl(const QByteArray& text, ReleaseControl* out, QString* error)
{
    const QList<QByteArray> lines = text.split('\n');
    auto fail = [&](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    if (lines.isEmpty() || lines.first().trimmed() != kMagic)
        return fail(QStringLiteral("업데이트 정보파일의 형식이 아닙니다"));
    ReleaseControl c;
    bool hasCabinet = false;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        // Removes only a CR instead of trimming, so spaces at the end of a name survive.
        QByteArray line = lines[i];
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.isEmpty())
            continue;
        const QList<QByteArray> fields = line.split('\t');
        if (fields.first() == "program" && fields.size() == 2) {
            c.program = QString::fromUtf8(fields[1]);
        } else if (fields.first() == "serial" && fields.size() == 2 && c.serial == 0) {
            // ParseSerial never yields 0, so c.serial == 0 means no serial was read yet; a second
            // serial line falls through to the error branch.
            if (!ParseSerial(QString::fromLatin1(fields[1]), &c.serial))
                return fail(QStringLiteral("업데이트 정보파일 %1번째 줄이 올바르지 않습니다").arg(i + 1));
        } else if (fields.first() == "cabinet") {
            if (!parseFileLine(fields, &c.cabinet))
                return fail(QStringLiteral("업데이트 정보파일 %1번째 줄이 올바르지 않습니다").arg(i + 1));
            hasCabinet = true;
        } else if (fields.first() == "file") {
            ReleaseFile f;
            if (!parseFileLine(fields, &f))
                return fail(QStringLiteral("업데이트 정보파일 %1번째 줄이 올바르지 않습니다").arg(i + 1));
            c.files.append(f);
        } else {
            return fail(QStringLiteral("업데이트 정보파일 %1번째 줄이 올바르지 않습니다").arg(i + 1));
        }
    }
    if (c.program.isEmpty() || !hasCabinet)
        return fail(QStringLiteral("업데이트 정보파일에 프로그램이나 압축파일이 없습니다"));
    *out = c;
    return true;
}

bool ParseSerial(const QString& text, qint64* out)
{
    // Eighteen digits reach at most 999999999999999999, below the 64-bit limit, so toLongLong()
    // cannot overflow. "007" gives 7, while "+5" and "000" are refused.
    if (text.isEmpty() || text.size() > 18)
        return false;
    for (const QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    const qint64 value = text.toLongLong();
    if (value <= 0)
        return false;
    *out = value;
    return true;
}

QByteArray Sha256(const QByteArray& data)
{
    return QCryptographicHash::hash(data, QCryptographicHash::Sha256);
}

// Even an empty file has a 32-byte hash, so an empty result means failure; *size is then left
// unset.
QByteArray Sha256OfFile(const QString& path, qint64* size)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    QCryptographicHash h(QCryptographicHash::Sha256);
    if (!h.addData(&f))
        return QByteArray();
    if (size)
        *size = f.size();
    return h.result();
}

} // namespace pos::update
