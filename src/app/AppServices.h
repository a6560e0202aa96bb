#pragma once

#include "app/SessionContext.h"
#include "db/Messages.h"
#include "db/Session.h"
#include "db/Settings.h"
#include "db/StatementTrace.h"

namespace pos::journal {
class JournalState;
}

namespace pos::app {

// What a screen needs from the program: the one shared session, the
// signed-on store, message boxes, settings and the statement trace. There is
// exactly one of each per program; tests build their own.
//
// `journal` is the counter's journal state when the program keeps one: the
// screens that need head office's server refuse while it says offline, and
// the daily settlement counts the day's slips still waiting in it.
struct AppServices
{
    db::Session& session;
    const SessionContext& context;
    db::Messages& messages;
    const db::Settings& settings;
    const db::StatementTrace& trace;
    journal::JournalState* journal = nullptr;
};

} // namespace pos::app
