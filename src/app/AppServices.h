#pragma once

#include "app/SessionContext.h"
#include "db/Messages.h"
#include "db/Session.h"
#include "db/Settings.h"
#include "db/StatementTrace.h"

// What a screen needs from the program: the one shared session, the
// signed-on store, message boxes, settings and the statement trace. There is
// exactly one of each per program; tests build their own.
struct AppServices
{
    Session& session;
    const SessionContext& context;
    Messages& messages;
    const Settings& settings;
    const StatementTrace& trace;
};
