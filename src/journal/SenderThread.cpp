/*
 * Posts the journal's waiting slips from a thread of its own, in a loop that takes the journal's
 * lock, counts what waits, sends it and sleeps according to how the pass ended. The journal, the
 * lock and the database session are locals of run(), so they stay with this thread. While it runs,
 * other threads steer it through the flags and wait times guarded by m_mutex, and it answers with
 * signals.
 */
#include "journal/SenderThread.h"

#include "journal/JournalLock.h"
#include "journal/SaleJournal.h"
#include "journal/SlipSender.h"

#include "db/Session.h"

#include <QSqlQuery>

using namespace pos::db;

namespace pos::journal {

SenderThread::SenderThread(const DbConfig& server, const QString& journalPath, const QString& store,
                           QObject* parent)
    : QThread(parent), m_server(server), m_journalPath(journalPath), m_store(store)
{}

SenderThread::~SenderThread()
{
    // stop() has to come first: wait() without a limit returns only once run() has ended, and
    // destroying a running QThread aborts the program.
    stop();
    wait();
}

void SenderThread::wake()
{
    const QMutexLocker lock(&m_mutex);
    // The flag outlasts the signal: a wake that comes while a pass is sending makes the next
    // waitFor() return at once instead of being lost.
    m_woken = true;
    m_wakeUp.wakeAll();
}

void SenderThread::stop()
{
    const QMutexLocker lock(&m_mutex);
    m_stopped = true;
    m_wakeUp.wakeAll();
}

void SenderThread::setWaits(int firstRetryMs, int longestRetryMs, int idleMs)
{
    // A wait under way keeps its length; run() takes up the new values at its next pass.
    const QMutexLocker lock(&m_mutex);
    m_firstRetryMs = firstRetryMs;
    m_longestRetryMs = longestRetryMs;
    m_idleMs = idleMs;
}

bool SenderThread::waitFor(int ms)
{
    QMutexLocker lock(&m_mutex);
    if (!m_woken && !m_stopped)
        m_wakeUp.wait(&m_mutex, static_cast<unsigned long>(std::max(0, ms)));
    // Several wakes before a wait count as one, while m_stopped stays set for good.
    m_woken = false;
    return !m_stopped;
}

void SenderThread::run()
{
    int firstRetry = 0;
    int longestRetry = 0;
    int idle = 0;
    auto readWaits = [&] {
        const QMutexLocker lock(&m_mutex);
        firstRetry = m_firstRetryMs;
        longestRetry = m_longestRetryMs;
        idle = m_idleMs;
    };
    readWaits();
    // Connections of this thread, closed before it ends.
    SaleJournal journal;
    QString error;
    if (!journal.open(m_journalPath, &error))
        return;
    JournalLock lock;
    {
        Session session(m_server);
        SlipSender sender(session, journal, m_store);
        int retry = firstRetry;
        bool announcedLock = false;
        for (;;) {
            {
                const QMutexLocker l(&m_mutex);
                if (m_stopped)
                    break;
            }
            readWaits();
            // Keeps a grown delay within limits changed meanwhile: 32000 with limits of 10 and 50
            // becomes 50.
            retry = std::clamp(retry, firstRetry, longestRetry);
            if (!lock.held()) {
                if (!lock.tryLock(m_journalPath)) {
                    if (announcedLock) {
                        emit sending(false);
                        announcedLock = false;
                    }
                    if (!waitFor(std::min(5000, longestRetry)))
                        break;
                    continue;
                }
                emit sending(true);
                announcedLock = true;
            }
            bool ok = false;
            // Slips and rows of the customer access log alike wait to be sent.
            auto waiting = [&] {
                bool slipsRead = false, accessRead = false;
                const int n = journal.unsentCount(m_store, &slipsRead) +
                              journal.pendingAccessCount(m_store, &accessRead);
                ok = slipsRead && accessRead;
                return n;
            };
            const int pending = waiting();
            // A failed count is not taken for an empty journal; it goes on to sendPending().
            if (ok && pending == 0) {
                // Nothing to send: a look at the server now and then.
                if (!waitFor(idle))
                    break;
                if (waiting() > 0 || !ok)
                    continue;
                // ConnectionLost() reads just the client's own state, so SELECT 1 makes the round
                // trip that shows a dead line.
                bool reached = session.isConnected() && !ConnectionLost(session);
                if (reached) {
                    QSqlQuery probe(session.database());
                    reached = probe.exec(QStringLiteral("SELECT 1"));
                }
                if (!reached)
                    reached = session.connect();
                emit reachable(reached);
                continue;
            }
            const SlipSender::Pass pass = sender.sendPending(
                [this](const JournalSlip&, const SlipPoster::Result&) { emit slipsChanged(); });
            switch (pass.end) {
            case SlipSender::End::Done:
                emit reachable(true);
                retry = firstRetry;
                break;
            case SlipSender::End::Blocked:
                emit reachable(true);
                retry = firstRetry;
                if (!waitFor(std::min(1000, longestRetry)))
                    return;
                break;
            case SlipSender::End::Offline:
                emit reachable(false);
                if (!waitFor(retry))
                    return;
                // With the default waits this gives 1000, 2000, 4000 and so on to 32000, then
                // 60000. A wake ends the wait but does not reset the delay; a pass ending in Done
                // or Blocked does.
                retry = std::min(retry * 2, longestRetry);
                break;
            case SlipSender::End::JournalFailed:
                if (!waitFor(retry))
                    return;
                retry = std::min(retry * 2, longestRetry);
                break;
            }
        }
    }
}

} // namespace pos::journal
