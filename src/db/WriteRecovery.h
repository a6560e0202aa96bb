#pragma once

#include <QString>

namespace pos::db {

class Messages;
class Session;

// The common recovery when an insert, update or delete fails: roll back,
// connect again, and tell the clerk with the screen's own text under the
// caption "Net Work Error". The caller ends its command at once.
void RecoverFromWriteError(Session& session, Messages& messages, const QString& text);

} // namespace pos::db
