#pragma once

#include <QString>

namespace pos::db {
class Messages;
}

namespace pos::app {

struct SessionContext;

// Refuses a registration dated before the closing date: shows
// "등록제한기간입니다......" (caption "Net Work Error") and returns false.
// Dates compare as yyyymmdd text.
bool CheckRegistrationLimit(const QString& date, const SessionContext& context, db::Messages& messages);

} // namespace pos::app
