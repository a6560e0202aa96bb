#include "db/ServerGuard.h"

#include "db/Security.h"
#include "db/Session.h"
#include "db/Statement.h"

namespace pos::db {

namespace {

// A session of a store's login: what the guard may touch.
const char* const kStoreSession = "pg_has_role(%1.usesysid, 'pos_store', 'MEMBER') "
                                  "AND NOT pg_has_role(%1.usesysid, 'pos_office', 'MEMBER')";

QString storeSession(const char* alias)
{
    return QString::fromLatin1(kStoreSession).arg(QLatin1String(alias));
}

bool signal(Session& session, const char* function, int pid, bool* done, QString* error)
{
    Statement st(session, QStringLiteral("SELECT %1(:p_Pid)").arg(QLatin1String(function)));
    st.bindInt(QStringLiteral("p_Pid"), pid);
    if (!st.open()) {
        *error = st.lastError();
        return false;
    }
    *done = st.text(0) == QLatin1String("true") || st.integer(0) == 1;
    return true;
}

} // namespace

bool ReadGuardLimits(Session& session, GuardLimits* limits, QString* error)
{
    return OfficeSetting(session, QStringLiteral("문장제한초"), kDefaultStatementSeconds,
                         &limits->statementSeconds, error) &&
           OfficeSetting(session, QStringLiteral("차단제한초"), kDefaultBlockingSeconds,
                         &limits->blockingSeconds, error);
}

bool GuardPass(Session& session, const GuardLimits& limits, QList<GuardAction>* actions, QString* error)
{
    actions->clear();
    if (session.dialect().kind() != Dialect::Kind::PostgreSQL) {
        *error = QStringLiteral("감시는 PostgreSQL 서버에서만 할 수 있습니다.");
        return false;
    }
    // Statements of stores that ran past the limit, their own statement_timeout
    // lifted or not. A statement waiting for a lock is the one held up, not
    // the one holding up: the blocking limit below frees it.
    Statement running(
        session, QStringLiteral("SELECT a.pid, a.usename, LEFT(a.query, 200) FROM pg_stat_activity a "
                                "WHERE a.datname = current_database() AND a.backend_type = 'client backend' "
                                "AND a.pid <> pg_backend_pid() AND a.state = 'active' "
                                "AND a.wait_event_type IS DISTINCT FROM 'Lock' "
                                "AND a.query_start < clock_timestamp() - make_interval(secs => :p_Seconds) "
                                "AND %1 ORDER BY a.pid")
                     .arg(storeSession("a")));
    running.bindInt(QStringLiteral("p_Seconds"), limits.statementSeconds);
    // Store sessions that another session has waited for longer than the
    // blocking limit: whatever they hold, they are ended, which frees it.
    Statement blocking(
        session, QStringLiteral("SELECT DISTINCT b.pid, b.usename, w.usename FROM pg_locks l "
                                "JOIN pg_stat_activity w ON w.pid = l.pid "
                                "JOIN pg_stat_activity b ON b.pid = ANY (pg_blocking_pids(l.pid)) "
                                "WHERE NOT l.granted AND w.datname = current_database() "
                                "AND l.waitstart < clock_timestamp() - make_interval(secs => :p_Seconds) "
                                "AND b.pid <> pg_backend_pid() AND %1 ORDER BY b.pid")
                     .arg(storeSession("b")));
    blocking.bindInt(QStringLiteral("p_Seconds"), limits.blockingSeconds);
    if (!running.open() || !blocking.open()) {
        *error = running.lastError().isEmpty() ? blocking.lastError() : running.lastError();
        return false;
    }
    // Each session once: one that is ended has nothing left to cancel.
    QList<int> done;
    auto act = [&](Statement& st, const char* function, GuardAction::Kind kind, const auto& detail) {
        for (bool more = st.first(); more; more = st.next()) {
            const int pid = static_cast<int>(st.integer(0));
            bool signalled = false;
            if (done.contains(pid))
                continue;
            if (!signal(session, function, pid, &signalled, error))
                return false;
            if (signalled) {
                done << pid;
                actions->append({kind, pid, st.text(1), detail(st)});
            }
        }
        return true;
    };
    return act(blocking, "pg_terminate_backend", GuardAction::Kind::Ended,
               [](const Statement& st) { return QStringLiteral("%1 을(를) 기다리게 함").arg(st.text(2)); }) &&
           act(running, "pg_cancel_backend", GuardAction::Kind::Cancelled,
               [](const Statement& st) { return st.text(2).simplified(); });
}

} // namespace pos::db
