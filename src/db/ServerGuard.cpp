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
    QList<int> ended;
    for (bool more = blocking.first(); more; more = blocking.next()) {
        const int pid = static_cast<int>(blocking.integer(0));
        if (ended.contains(pid))
            continue;
        bool done = false;
        if (!signal(session, "pg_terminate_backend", pid, &done, error))
            return false;
        if (done) {
            ended << pid;
            actions->append({GuardAction::Kind::Ended, pid, blocking.text(1),
                             QStringLiteral("%1 을(를) 기다리게 함").arg(blocking.text(2))});
        }
    }
    for (bool more = running.first(); more; more = running.next()) {
        const int pid = static_cast<int>(running.integer(0));
        if (ended.contains(pid))
            continue;
        bool done = false;
        if (!signal(session, "pg_cancel_backend", pid, &done, error))
            return false;
        if (done)
            actions->append(
                {GuardAction::Kind::Cancelled, pid, running.text(1), running.text(2).simplified()});
    }
    return true;
}

} // namespace pos::db
