/*
 * Turns resident numbers into their stored encrypted text and back, loads or makes the key, and
 * converts old clear rows in bulk. Reading goes through ReadResidentNumber, which passes clear
 * values along and hands prefixed ones to decrypt(); masking builds on that. A failed encryption
 * is an empty string and a value that does not open is nullopt, so callers have to test the result
 * before using it. The stored layout is built in encrypt() and taken apart in decrypt(), and the
 * two must change together or existing rows no longer open.
 */
#include "customers/ResidentCipher.h"

#include "customers/CustomerRegistry.h"
#include "db/Session.h"
#include "db/Statement.h"

#include <QFile>
#include <QList>

#include <sodium.h>

#include <algorithm>
#include <utility>

using namespace pos::db;

namespace pos::customers {

namespace {

const QString kPrefix = QStringLiteral("enc1:");
constexpr qsizetype kNonceBytes = crypto_aead_xchacha20poly1305_ietf_NPUBBYTES;
constexpr qsizetype kTagBytes = crypto_aead_xchacha20poly1305_ietf_ABYTES;
// The longest key file accepted: 44 Base64 characters and a line break, with
// room for surrounding blanks. Larger files are refused unread.
constexpr qint64 kLongestKeyFile = 128;

// m_key is sized by kResidentKeyBytes, but libsodium reads its own key length from it. A mismatch
// would run past the array, so it stops the build instead.
static_assert(crypto_aead_xchacha20poly1305_ietf_KEYBYTES == kResidentKeyBytes);

// sodium_init() returns 0 the first time, 1 when already initialised and -1 on failure. The static
// keeps the first result for the whole process, so after a failure encrypt(), decrypt() and
// NewResidentKey() go on refusing.
bool sodiumReady()
{
    static const bool ready = sodium_init() >= 0;
    return ready;
}

// Blanks on either side of the code are not part of it: fixed-width columns
// may pad it.
QByteArray additionalData(const QString& customerCode)
{
    // encrypt() and decrypt() both take their additional data from here, so "A1001-0001" and
    // "A1001-0001  " authenticate as the same bytes.
    return customerCode.trimmed().toUtf8();
}

// sodium_memzero is not optimised away, as a plain fill before a release may be. data() detaches
// first, so only this object's own bytes are zeroed; another QByteArray that shared them keeps its
// content, which LoadResidentKey needs for parsed.
void wipe(QByteArray& bytes)
{
    if (!bytes.isEmpty())
        sodium_memzero(bytes.data(), static_cast<size_t>(bytes.size()));
    bytes.clear();
}

const unsigned char* bytesOf(const QByteArray& a)
{
    return reinterpret_cast<const unsigned char*>(a.constData());
}

} // namespace

const QString kUnreadableResidentNumber = QStringLiteral("******-*******");

ResidentCipher::ResidentCipher(const QByteArray& key)
{
    if (key.size() != kResidentKeyBytes)
        return;
    std::copy(key.cbegin(), key.cend(), m_key.begin());
    m_hasKey = true;
}

ResidentCipher::~ResidentCipher()
{
    sodium_memzero(m_key.data(), m_key.size());
}

bool ResidentCipher::isEncrypted(const QString& stored)
{
    return stored.startsWith(kPrefix);
}

QString ResidentCipher::encrypt(const QString& clear, const QString& customerCode) const
{
    if (!m_hasKey || clear.isEmpty() || !sodiumReady())
        return QString();
    QByteArray message = clear.toUtf8();
    const QByteArray ad = additionalData(customerCode);
    // Room for nonce, ciphertext and tag: 13 digits give 24 + 13 + 16 = 53 bytes, which become 72
    // Base64 characters, or 77 with the prefix.
    QByteArray sealed(kNonceBytes + message.size() + kTagBytes, '\0');
    auto* nonce = reinterpret_cast<unsigned char*>(sealed.data());
    // A nonce must not repeat under one key. With 24 random bytes a repeat is negligible, so no
    // counter has to be kept. It is not secret and goes in front, where decrypt() finds it.
    randombytes_buf(nonce, static_cast<size_t>(kNonceBytes));
    unsigned long long sealedLength = 0;
    crypto_aead_xchacha20poly1305_ietf_encrypt(
        nonce + kNonceBytes, &sealedLength, bytesOf(message), static_cast<unsigned long long>(message.size()),
        bytesOf(ad), static_cast<unsigned long long>(ad.size()), nullptr, nonce, m_key.data());
    wipe(message);
    sealed.truncate(kNonceBytes + static_cast<qsizetype>(sealedLength));
    return kPrefix + QString::fromLatin1(sealed.toBase64());
}

std::optional<QString> ResidentCipher::decrypt(const QString& stored, const QString& customerCode) const
{
    if (!m_hasKey || !isEncrypted(stored) || !sodiumReady())
        return std::nullopt;
    const auto decoded = QByteArray::fromBase64Encoding(stored.mid(kPrefix.size()).toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    // Under 24 + 16 = 40 bytes there is no room for a nonce and a tag, and the size computed for
    // message below would be negative.
    if (!decoded || decoded.decoded.size() < kNonceBytes + kTagBytes)
        return std::nullopt;
    const QByteArray& sealed = decoded.decoded;
    const QByteArray ad = additionalData(customerCode);
    QByteArray message(sealed.size() - kNonceBytes - kTagBytes, '\0');
    unsigned long long messageLength = 0;
    if (crypto_aead_xchacha20poly1305_ietf_decrypt(
            reinterpret_cast<unsigned char*>(message.data()), &messageLength, nullptr,
            bytesOf(sealed) + kNonceBytes, static_cast<unsigned long long>(sealed.size() - kNonceBytes),
            bytesOf(ad), static_cast<unsigned long long>(ad.size()), bytesOf(sealed), m_key.data()) != 0)
        return std::nullopt;
    message.truncate(static_cast<qsizetype>(messageLength));
    const QString clear = QString::fromUtf8(message);
    wipe(message);
    return clear;
}

bool IsClearResidentNumber(const QString& stored)
{
    return !stored.trimmed().isEmpty() && !ResidentCipher::isEncrypted(stored);
}

std::optional<QString> ReadResidentNumber(const QString& stored, const QString& customerCode,
                                          const ResidentCipher& cipher)
{
    // A blank column reads as "" and not as nullopt, so only a value with the prefix can count as
    // unreadable.
    if (!ResidentCipher::isEncrypted(stored))
        return stored.trimmed();
    return cipher.decrypt(stored, customerCode);
}

QString MaskStoredResidentNumber(const QString& stored, const QString& customerCode,
                                 const ResidentCipher& cipher)
{
    const std::optional<QString> number = ReadResidentNumber(stored, customerCode, cipher);
    return number ? MaskResidentNumber(*number) : kUnreadableResidentNumber;
}

bool LoadResidentKey(const QString& path, QByteArray* key, QString* error)
{
    key->clear();
    if (path.isEmpty()) {
        *error = QStringLiteral("주민등록번호 암호화 키 파일이 설정되지 않았습니다.");
        return false;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("주민등록번호 암호화 키 파일을 읽을 수 없습니다: %1").arg(path);
        return false;
    }
    // Asks for one byte more than the limit: an oversized file then shows as 129 bytes and matches
    // neither branch below, without being read whole.
    QByteArray content = file.read(kLongestKeyFile + 1);
    file.close();
    QByteArray parsed;
    // The raw form is tested before any trimming, because a binary key may begin or end with bytes
    // that count as blanks. Base64 of 32 bytes takes 44 characters, so the size alone tells the
    // two forms apart.
    if (content.size() == kResidentKeyBytes) {
        parsed = content;
    } else if (content.size() <= kLongestKeyFile) {
        // One line of Base64: blanks and the line break around it are
        // allowed, a second line is not.
        QByteArray line = content.trimmed();
        if (!line.contains('\n') && !line.contains('\r')) {
            auto decoded = QByteArray::fromBase64Encoding(line, QByteArray::AbortOnBase64DecodingErrors);
            if (decoded && decoded.decoded.size() == kResidentKeyBytes)
                parsed = decoded.decoded;
            wipe(decoded.decoded);
        }
        wipe(line);
    }
    wipe(content);
    // Each refused form leaves parsed empty, so this one test covers oversized, multi-line,
    // undecodable and wrong-length content. *key was cleared at the start and stays empty then.
    if (parsed.size() != kResidentKeyBytes) {
        *error =
            QStringLiteral("주민등록번호 암호화 키 파일의 형식이 올바르지 않습니다 (32바이트 키, 또는 그 "
                           "Base64 한 줄이어야 합니다): %1")
                .arg(path);
        return false;
    }
    *key = parsed;
    return true;
}

QByteArray NewResidentKey()
{
    if (!sodiumReady())
        return QByteArray();
    QByteArray key(kResidentKeyBytes, '\0');
    randombytes_buf(key.data(), static_cast<size_t>(key.size()));
    return key;
}

bool EncryptResidentNumbers(Session& session, const QByteArray& key, int* changed, QString* error)
{
    *changed = 0;
    const ResidentCipher cipher(key);
    if (!cipher.hasKey()) {
        *error = QStringLiteral("주민등록번호 암호화 키는 32바이트여야 합니다.");
        return false;
    }
    if (!session.begin()) {
        *error = session.lastError();
        return false;
    }
    auto fail = [&](const QString& text) {
        session.rollback();
        *changed = 0;
        *error = text;
        return false;
    };

    // The clear values, read before any is rewritten.
    Statement select(session, QStringLiteral("SELECT 고객코드, 주민등록번호 FROM 공통고객정보\n"
                                             " WHERE 주민등록번호 IS NOT NULL\n"
                                             "   AND SUBSTR(주민등록번호, 1, %1) <> :p_prefix\n"
                                             " ORDER BY 고객코드")
                                  .arg(kPrefix.size()));
    select.bindText(QStringLiteral("p_prefix"), kPrefix);
    if (!select.open())
        return fail(select.lastError());
    QList<std::pair<QString, QString>> clear;
    for (bool more = select.first(); more; more = select.next())
        if (IsClearResidentNumber(select.text(1)))
            clear.append({select.text(0), select.text(1)});
    select.close();

    // Each row is rewritten only while it still holds the value read, so a
    // number a counter changed meanwhile is not replaced by the old one.
    Statement update(session, QStringLiteral("UPDATE 공통고객정보 SET 주민등록번호 = :p_new\n"
                                             " WHERE 고객코드 = :p_code AND 주민등록번호 = :p_old"));
    int done = 0;
    for (const auto& [code, value] : std::as_const(clear)) {
        // The code must be that of the row being written, or the value will not open there. Only
        // the encrypted text is trimmed; p_old below is bound to the value exactly as read, since
        // the WHERE clause compares it with the column.
        const QString sealed = cipher.encrypt(value.trimmed(), code);
        if (sealed.isEmpty())
            return fail(QStringLiteral("주민등록번호를 암호화하지 못했습니다 (고객코드 %1).").arg(code));
        update.bindText(QStringLiteral("p_new"), sealed);
        update.bindText(QStringLiteral("p_code"), code);
        update.bindText(QStringLiteral("p_old"), value);
        if (!update.exec())
            return fail(update.lastError());
        // Adds 0 when the row's number changed after the read. Such a row is skipped without
        // failing the run, and a later run picks it up if it is still clear.
        done += update.rowsAffected();
    }
    if (!session.commit())
        return fail(session.lastError());
    *changed = done;
    return true;
}

} // namespace pos::customers
