#pragma once

#include <QString>

namespace pos::journal {

// The lock that makes one sender per journal: an exclusive flock on a file
// beside the journal (journal.db.lock). The kernel releases it when the
// holder closes it or dies, killed or not, so a crashed program never leaves
// the journal unsendable.
class JournalLock
{
public:
    JournalLock() = default;
    ~JournalLock();
    JournalLock(const JournalLock&) = delete;
    JournalLock& operator=(const JournalLock&) = delete;

    // The lock file of a journal.
    static QString lockPathFor(const QString& journalPath);
    // Takes the lock without waiting; false when another holder has it (or
    // the file cannot be opened: *error says so).
    bool tryLock(const QString& journalPath, QString* error = nullptr);
    void unlock();
    bool held() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};

} // namespace pos::journal
