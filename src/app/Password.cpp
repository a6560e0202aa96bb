/*
 * Hashes store passwords with libsodium and checks typed ones against either a hash or a clear
 * stored value.
 */
#include "app/Password.h"

#include <sodium.h>

namespace pos::app {

namespace {

bool sodiumReady()
{
    // sodium_init returns 1 when the library was already initialised, so only a negative result is
    // a failure. The static keeps the first outcome.
    static const bool ready = sodium_init() >= 0;
    return ready;
}

} // namespace

QString HashPassword(const QString& password)
{
    // An empty result means that hashing failed; callers must check for it before storing.
    if (!sodiumReady())
        return QString();
    const QByteArray utf8 = password.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, utf8.constData(), static_cast<unsigned long long>(utf8.size()),
                          crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        return QString();
    // The text carries its own random salt, so hashing one password twice gives different strings
    // and only VerifyPassword can compare them.
    return QString::fromLatin1(out);
}

bool IsPasswordHash(const QString& stored)
{
    return stored.startsWith(QLatin1String("$argon2id$"));
}

bool VerifyPassword(const QString& stored, const QString& typed, bool* needsUpgrade)
{
    *needsUpgrade = false;
    if (IsPasswordHash(stored)) {
        if (!sodiumReady())
            return false;
        const QByteArray hash = stored.toLatin1();
        const QByteArray utf8 = typed.toUtf8();
        return crypto_pwhash_str_verify(hash.constData(), utf8.constData(),
                                        static_cast<unsigned long long>(utf8.size())) == 0;
    }
    // An empty stored value matches nothing, not even an empty entry.
    if (stored.isEmpty() || stored != typed)
        return false;
    *needsUpgrade = true;
    return true;
}

} // namespace pos::app
