// pos-admin guard: the service head office keeps running beside its server,
// so that no store's session holds up the chain: a store's statement past
// head office's limit is cancelled (even when the login lifted its own
// statement_timeout), and a store's session that holds up another past the
// blocking limit is ended.
#include "AdminCommands.h"

#include "db/ServerGuard.h"
#include "db/Session.h"

#include <QDateTime>
#include <QThread>

#include <atomic>
#include <csignal>

using namespace pos::db;

namespace {

std::atomic<bool> g_stop{false};

void requestStop(int)
{
    g_stop = true;
}

QString stamp()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

} // namespace

int RunGuardCommand(AdminContext& ctx)
{
    const bool once = hasFlag(ctx.args, QStringLiteral("--once"));
    bool ok = true;
    const double interval =
        optionValue(ctx.args, QStringLiteral("--interval"), QStringLiteral("1")).toDouble(&ok);
    if (!ok || interval <= 0 || interval > 60) {
        ctx.err << "--interval 은 0 보다 크고 60 이하인 초 단위 숫자여야 합니다." << Qt::endl;
        return 2;
    }
    std::signal(SIGTERM, requestStop);
    std::signal(SIGINT, requestStop);
    if (!once)
        ctx.out << stamp() << " 감시를 시작합니다 (" << interval << " 초마다)." << Qt::endl;
    QString lastError;
    while (!g_stop) {
        GuardLimits limits;
        QList<GuardAction> actions;
        QString error;
        const bool passed =
            ReadGuardLimits(ctx.session, &limits, &error) && GuardPass(ctx.session, limits, &actions, &error);
        for (const GuardAction& a : std::as_const(actions))
            ctx.out << stamp()
                    << (a.kind == GuardAction::Kind::Cancelled ? " 실행 시간 초과로 취소: "
                                                               : " 다른 세션을 막아 종료: ")
                    << a.login << " (pid " << a.pid << ") " << a.detail << Qt::endl;
        if (!passed) {
            // Said once per kind of failure; the next pass tries again (a lost
            // connection is opened again by the next statement).
            if (error != lastError)
                ctx.err << stamp() << " 감시하지 못했습니다: " << error.simplified() << Qt::endl;
            lastError = error;
            if (once)
                return 1;
        } else {
            lastError.clear();
        }
        if (once)
            return 0;
        for (int waited = 0; waited < static_cast<int>(interval * 1000) && !g_stop; waited += 50)
            QThread::msleep(50);
    }
    ctx.out << stamp() << " 감시를 마칩니다." << Qt::endl;
    return 0;
}
