/*
 * Undoes the failed transaction and renews the connection before the clerk is told anything.
 */
#include "db/WriteRecovery.h"

#include "db/Messages.h"
#include "db/Session.h"

namespace pos::db {

void RecoverFromWriteError(Session& session, Messages& messages, const QString& text)
{
    session.rollback();
    session.reconnect();
    messages.error(text, QStringLiteral("Net Work Error"));
}

} // namespace pos::db
