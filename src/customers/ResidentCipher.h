#pragma once

#include <QByteArray>
#include <QString>

#include <array>
#include <optional>

namespace pos::db {
class Session;
}

namespace pos::customers {

// Resident registration numbers are stored encrypted in 공통고객정보 with
// XChaCha20-Poly1305 (IETF) under one key of head office's. A stored value
// reads "enc1:" followed by Base64 of the 24-byte random nonce and the
// ciphertext with its 16-byte tag; a 13-digit number takes 77 characters.
// The customer code is the additional data, so a value copied into another
// customer's row does not open there. Values without the prefix are clear
// numbers from before encryption: they are still read, and are encrypted the
// next time the customer is saved or when head office converts them.
//
// Neither the key nor a clear number is ever logged or put into a message.

inline constexpr int kResidentKeyBytes = 32;

class ResidentCipher
{
public:
    // A cipher without a key: it encrypts nothing and opens nothing.
    ResidentCipher() = default;
    // A cipher under `key`; a key of another length than kResidentKeyBytes
    // leaves it without one.
    explicit ResidentCipher(const QByteArray& key);
    ~ResidentCipher();
    ResidentCipher(const ResidentCipher& other) = default;
    ResidentCipher& operator=(const ResidentCipher& other) = default;

    bool hasKey() const { return m_hasKey; }

    // The stored form of `clear` for customer `customerCode`, with a fresh
    // nonce each time. Empty without a key or when `clear` is empty.
    QString encrypt(const QString& clear, const QString& customerCode) const;
    // The clear text of a stored form, or nullopt when it is not one, there
    // is no key, the key is another, the text was altered or it belongs to
    // another customer.
    std::optional<QString> decrypt(const QString& stored, const QString& customerCode) const;

    // Whether a stored value is in the encrypted form (by its prefix alone).
    static bool isEncrypted(const QString& stored);

private:
    std::array<unsigned char, kResidentKeyBytes> m_key{};
    bool m_hasKey = false;
};

// Whether a stored value is a number kept in clear (not empty, not encrypted).
bool IsClearResidentNumber(const QString& stored);

// What a stored value reads as: "" for none, the number itself for a clear
// value, the opened number for an encrypted one; nullopt when it cannot be
// opened.
std::optional<QString> ReadResidentNumber(const QString& stored, const QString& customerCode,
                                          const ResidentCipher& cipher);

// The masked form of a stored value, as screens show it ("850312-1******");
// a value that cannot be opened shows as kUnreadableResidentNumber.
QString MaskStoredResidentNumber(const QString& stored, const QString& customerCode,
                                 const ResidentCipher& cipher);
extern const QString kUnreadableResidentNumber;

// Reads the key from a file holding the 32 bytes themselves, or one line of
// their Base64 text. Any other file is refused with a Korean message in
// *error that names the file but never its content.
bool LoadResidentKey(const QString& path, QByteArray* key, QString* error);
// A new random key.
QByteArray NewResidentKey();

// Head office's one-time conversion: in one transaction, every customer
// whose 주민등록번호 is a clear value (neither empty nor encrypted) gets it
// encrypted in place under `key`. *changed counts the rows converted; a
// second run finds none. On failure nothing is changed and *error says why.
bool EncryptResidentNumbers(db::Session& session, const QByteArray& key, int* changed, QString* error);

} // namespace pos::customers
