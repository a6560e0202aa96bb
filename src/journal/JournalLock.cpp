/*
 * Guards a journal with flock on a side file: the object owns one descriptor, and holding it open
 * is holding the lock.
 */
#include "journal/JournalLock.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace pos::journal {

JournalLock::~JournalLock()
{
    unlock();
}

QString JournalLock::lockPathFor(const QString& journalPath)
{
    return journalPath + QStringLiteral(".lock");
}

bool JournalLock::tryLock(const QString& journalPath, QString* error)
{
    if (m_fd >= 0)
        return true;
    const QByteArray native = QFile::encodeName(lockPathFor(journalPath));
    // O_CLOEXEC keeps a program started from this one from inheriting the descriptor, and with it
    // the lock.
    const int fd = ::open(native.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        if (error)
            *error = QStringLiteral("판매 저널 잠금 파일을 열 수 없습니다: %1 (%2)")
                         .arg(lockPathFor(journalPath), QString::fromLocal8Bit(strerror(errno)));
        return false;
    }
    // LOCK_NB makes a busy lock fail at once. *error stays untouched here, which tells this case
    // from a file that did not open.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    m_fd = fd;
    return true;
}

void JournalLock::unlock()
{
    if (m_fd < 0)
        return;
    ::flock(m_fd, LOCK_UN);
    ::close(m_fd);
    m_fd = -1;
}

} // namespace pos::journal
