#pragma once

#include "db/DbConfig.h"

#include <QMutex>
#include <QThread>
#include <QWaitCondition>

namespace pos::journal {

// The counter's sender: a thread with its own database session and its own
// journal connection that posts the journal's unsent slips, oldest first,
// whenever the server can be reached. Only the holder of the journal's lock
// (JournalLock) sends, so a second copy of the program on the same journal
// never sends the same slips; it keeps trying for the lock and takes over
// when the first copy ends.
//
// While the server cannot be reached it waits 1 s, then twice as long each
// time up to 60 s; wake() (F10 took a slip, the program reconnected) ends a
// wait at once. With nothing to send it looks at the server every 30 s, so
// that reachable() tells the truth while the counter is idle.
class SenderThread : public QThread
{
    Q_OBJECT
public:
    // `server`: the program's database settings (password included);
    // `store`: the signed-on store, whose slips it sends (empty: every store's).
    SenderThread(const db::DbConfig& server, const QString& journalPath, const QString& store,
                 QObject* parent = nullptr);
    // Stops the thread and waits for it.
    ~SenderThread() override;

    // Thread-safe: ends the current wait.
    void wake();
    // Thread-safe: ends the thread after the slip it is posting.
    void stop();
    // The waits (tests shorten them): first retry, longest retry, idle look.
    void setWaits(int firstRetryMs, int longestRetryMs, int idleMs);

signals:
    // After each attempt to reach the server: whether it answered.
    void reachable(bool online);
    // A slip was stored or refused: the journal's counts changed.
    void slipsChanged();
    // Whether this thread holds the journal's lock (sends).
    void sending(bool holdsLock);

protected:
    void run() override;

private:
    // Waits `ms` or until woken or stopped; false once stopped.
    bool waitFor(int ms);

    db::DbConfig m_server;
    QString m_journalPath;
    QString m_store;
    QMutex m_mutex;
    QWaitCondition m_wakeUp;
    bool m_woken = false;
    bool m_stopped = false;
    int m_firstRetryMs = 1000;
    int m_longestRetryMs = 60000;
    int m_idleMs = 30000;
};

} // namespace pos::journal
