#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace pos::update {

// Release authenticity: head office signs the control file and the cabinet,
// each over its bytes as published, with an Ed25519 secret key; the counter
// checks both with the public key from its settings before anything is
// unpacked or put in place.

struct KeyPair
{
    QByteArray publicKey; // 32 bytes
    QByteArray secretKey; // 64 bytes
};
KeyPair GenerateKeyPair();

// Key files hold the key in Base64 on one line. Returns an empty array (and
// sets *error) when the text is not a key of the expected size.
QByteArray ParsePublicKey(const QByteArray& text, QString* error);
QByteArray ParseSecretKey(const QByteArray& text, QString* error);
QByteArray FormatKey(const QByteArray& key);

QByteArray Sign(const QByteArray& message, const QByteArray& secretKey);
bool Verify(const QByteArray& message, const QByteArray& signature, const QByteArray& publicKey);

// The signature file (".SIG") beside the release: one line per signed file,
// "UPI <base64>" and "CAB <base64>", keyed by extension so that the server's
// spelling of the names does not matter.
struct ReleaseSignatures
{
    QByteArray control;
    QByteArray cabinet;
};
QByteArray FormatSignatures(const ReleaseSignatures& s);
bool ParseSignatures(const QByteArray& text, ReleaseSignatures* out);

// The control file (".UPI"): what the release holds.
//   POS-RELEASE 1
//   program <program file name>
//   serial <release serial>                 a positive integer; counters install
//                                           only a serial above the one installed
//   cabinet <size> <sha256 hex> <cabinet name>
//   file <size> <sha256 hex> <name>        one line per file in the cabinet
// Fields are separated by one tab; a name is the rest of its line.
struct ReleaseFile
{
    QString name;
    qint64 size = 0;
    QByteArray sha256; // 32 raw bytes
};
struct ReleaseControl
{
    QString program;
    qint64 serial = 0; // 0: the file has no serial line (made before releases carried one)
    ReleaseFile cabinet;
    QList<ReleaseFile> files;
};
QByteArray FormatControl(const ReleaseControl& c);
// A release serial as written: decimal digits only, above 0, within 64 bits.
bool ParseSerial(const QString& text, qint64* out);
bool ParseControl(const QByteArray& text, ReleaseControl* out, QString* error);

QByteArray Sha256(const QByteArray& data);
// The SHA-256 of a file read in pieces; empty when it cannot be read.
QByteArray Sha256OfFile(const QString& path, qint64* size = nullptr);

} // namespace pos::update
