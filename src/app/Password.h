#pragma once

#include <QString>

namespace pos::app {

// The longest password the sign-on dialog's password box takes. A longer one
// could be stored but never typed there again.
inline constexpr int kPasswordMaxLength = 20;

// Store passwords are kept as Argon2id hashes (libsodium's encoded form,
// "$argon2id$..."). A stored value that is not such a hash is a password
// head office wrote in the clear; it still signs on and is replaced by its
// hash afterwards.
QString HashPassword(const QString& password);
bool IsPasswordHash(const QString& stored);
// True when `typed` matches `stored`. *needsUpgrade is set when it matched
// a clear value that should now be stored hashed.
bool VerifyPassword(const QString& stored, const QString& typed, bool* needsUpgrade);

} // namespace pos::app
