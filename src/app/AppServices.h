#pragma once

#include "app/SessionContext.h"
#include "db/Messages.h"
#include "db/Session.h"
#include "db/Settings.h"
#include "db/StatementTrace.h"

namespace pos::app {

// What a screen needs from the program: the one shared session, the
// signed-on store, message boxes, settings and the statement trace. There is
// exactly one of each per program; tests build their own.
struct AppServices
{
    db::Session& session;
    const SessionContext& context;
    db::Messages& messages;
    const db::Settings& settings;
    const db::StatementTrace& trace;
};

} // namespace pos::app
