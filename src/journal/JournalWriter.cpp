/*
 * Runs queued journal writes one by one on its own thread. queue() appends under m_mutex and wakes
 * run() through m_queued; run() does the work unlocked, records the outcome under the mutex and
 * wakes wait() and settle() through m_ran.
 */
#include "journal/JournalWriter.h"

#include "journal/SaleJournal.h"

namespace pos::journal {

JournalWriter::JournalWriter(const QString& path) : m_path(path)
{
    start();
}

JournalWriter::~JournalWriter()
{
    {
        const QMutexLocker lock(&m_mutex);
        m_stopping = true;
        m_queued.wakeAll();
    }
    // Qualified because wait(write, error) hides QThread's own. The thread has to end before the
    // members it uses are destroyed.
    QThread::wait();
}

std::shared_ptr<JournalWrite> JournalWriter::queue(std::function<bool(SaleJournal&, QString*)> work)
{
    auto write = std::make_shared<JournalWrite>();
    write->work = std::move(work);
    const QMutexLocker lock(&m_mutex);
    m_queue.push_back(write);
    m_queued.wakeAll();
    return write;
}

bool JournalWriter::wait(const std::shared_ptr<JournalWrite>& write, QString* error)
{
    QMutexLocker lock(&m_mutex);
    while (!write->done)
        m_ran.wait(&m_mutex);
    if (!write->ok && error)
        *error = write->error;
    return write->ok;
}

bool JournalWriter::isDone(const std::shared_ptr<JournalWrite>& write)
{
    const QMutexLocker lock(&m_mutex);
    return write->done;
}

void JournalWriter::settle()
{
    QMutexLocker lock(&m_mutex);
    while (!m_queue.empty() || m_running)
        m_ran.wait(&m_mutex);
}

void JournalWriter::run()
{
    SaleJournal journal;
    QString openError;
    const bool opened = journal.open(m_path, &openError);
    QMutexLocker lock(&m_mutex);
    for (;;) {
        while (m_queue.empty() && !m_stopping)
            m_queued.wait(&m_mutex);
        // Stopping takes effect only once the queue is empty, so writes queued before the
        // destructor still run.
        if (m_queue.empty())
            break;
        const std::shared_ptr<JournalWrite> write = m_queue.front();
        m_queue.pop_front();
        std::function<bool(SaleJournal&, QString*)> work = std::move(write->work);
        // The write has left the queue, so m_running is what keeps settle() waiting for it.
        m_running = true;
        lock.unlock();
        QString error = openError;
        const bool ok = opened && work(journal, &error);
        // Frees what the work captured outside the mutex and before any waiter sees done.
        work = nullptr;
        lock.relock();
        write->ok = ok;
        write->error = error;
        write->done = true;
        m_running = false;
        m_ran.wakeAll();
    }
    lock.unlock();
    journal.close();
}

} // namespace pos::journal
