#pragma once

#include <QMutex>
#include <QString>
#include <QThread>
#include <QWaitCondition>

#include <deque>
#include <functional>
#include <memory>

namespace pos::journal {

class SaleJournal;

// A write of the journal queued for its writer thread; JournalWriter::wait
// tells its outcome.
struct JournalWrite
{
    std::function<bool(SaleJournal&, QString*)> work;
    bool done = false;
    bool ok = false;
    QString error;
};

// The journal's writer: a thread with a journal connection of its own (Qt SQL
// connections belong to the thread that opened them) that runs the writes
// queued to it one after the other, in the order queued. F10 hands it the
// slip to take and meanwhile begins and inserts the slip at the server on the
// program's session; it waits for the journal's commit only before the
// server's COMMIT. The marks that follow a posting are queued and not waited
// for.
class JournalWriter : public QThread
{
public:
    // Opens `path` on the new thread; a write fails with the open's text when
    // the journal cannot be opened there.
    explicit JournalWriter(const QString& path);
    // Runs what is queued, then closes the connection and ends the thread.
    ~JournalWriter() override;
    JournalWriter(const JournalWriter&) = delete;
    JournalWriter& operator=(const JournalWriter&) = delete;

    // Thread-safe: queues `work`, run on the writer's journal.
    std::shared_ptr<JournalWrite> queue(std::function<bool(SaleJournal&, QString*)> work);
    // Thread-safe: waits until `write` ran; its outcome (and *error when it failed).
    bool wait(const std::shared_ptr<JournalWrite>& write, QString* error);
    // Thread-safe: whether `write` ran.
    bool isDone(const std::shared_ptr<JournalWrite>& write);
    // Thread-safe: waits until everything queued so far ran.
    void settle();

protected:
    void run() override;

private:
    QString m_path;
    QMutex m_mutex;
    QWaitCondition m_queued;
    QWaitCondition m_ran;
    std::deque<std::shared_ptr<JournalWrite>> m_queue;
    bool m_running = false; // a write is being run
    bool m_stopping = false;
};

} // namespace pos::journal
