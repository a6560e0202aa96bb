/*
 * Blocks registrations dated before the store's closing date.
 */
#include "app/RegistrationLimit.h"

#include "app/SessionContext.h"
#include "db/Messages.h"

using namespace pos::db;

namespace pos::app {

bool CheckRegistrationLimit(const QString& date, const SessionContext& context, Messages& messages)
{
    // The closing date itself is allowed: with 20240131, 20240130 is refused and 20240131 passes.
    // An empty closing date refuses nothing.
    if (date < context.ClosingDate) {
        messages.error(QStringLiteral("등록제한기간입니다......"), QStringLiteral("Net Work Error"));
        return false;
    }
    return true;
}

} // namespace pos::app
