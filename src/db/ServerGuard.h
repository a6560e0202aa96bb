#pragma once

#include <QList>
#include <QString>

namespace pos::db {

class Session;

// What head office lets one store's session do to the others, read from
// 본사설정 at every pass so that a change takes effect at once.
struct GuardLimits
{
    int statementSeconds = 0; // '문장제한초': a store's statement running longer is cancelled
    int blockingSeconds = 0;  // '차단제한초': a store's session that holds up another longer is ended
};
bool ReadGuardLimits(Session& session, GuardLimits* limits, QString* error);

// One thing a pass did to a store's session.
struct GuardAction
{
    enum class Kind
    {
        Cancelled, // its statement ran past the statement limit
        Ended      // it held up another session past the blocking limit
    };
    Kind kind;
    int pid = 0;
    QString login;
    QString detail; // what it ran, or whom it held up
};

// PostgreSQL: one pass of the guard over the sessions of the session's
// database. Only store logins' sessions (members of pos_store, not of
// pos_office) are ever touched: head office's never. A store's statement may
// lift its own statement_timeout; this cancels it all the same (unless it is
// waiting for a lock: then it is the one held up). A store's
// session that others have waited for longer than the blocking limit (a table
// it locked, a row it holds, an advisory lock) is ended, which releases what
// it held. Needs a superuser or a login with pg_signal_backend and
// pg_read_all_stats.
bool GuardPass(Session& session, const GuardLimits& limits, QList<GuardAction>* actions, QString* error);

} // namespace pos::db
