#include "journal/SlipSender.h"

#include "db/Session.h"

#include <QDateTime>

#include <cerrno>
#include <signal.h>
#include <unistd.h>

using namespace pos::db;

namespace pos::journal {

namespace {
// A posting that began longer ago than this is not waited for: its owner is
// gone (or its process id was reused).
constexpr qint64 kLiveAttemptSeconds = 120;
} // namespace

SlipSender::SlipSender(Session& session, SaleJournal& journal, const QString& store)
    : m_session(session), m_journal(journal), m_store(store), m_poster(session)
{}

bool SlipSender::heldElsewhere(const JournalSlip& slip)
{
    if (SaleJournal::isHeld(slip.key))
        return true;
    if (slip.state != SlipState::Sending || slip.ownerPid <= 0 || slip.ownerPid == ::getpid())
        return false;
    const QDateTime began = QDateTime::fromString(slip.attemptedAt, Qt::ISODateWithMs);
    if (!began.isValid() || began.secsTo(QDateTime::currentDateTime()) > kLiveAttemptSeconds)
        return false;
    return ::kill(static_cast<pid_t>(slip.ownerPid), 0) == 0 || errno == EPERM;
}

bool SlipSender::ensureConnected(QString* error)
{
    if (m_session.isConnected() && !ConnectionLost(m_session))
        return true;
    if (m_session.isConnected())
        m_session.rollback();
    // connect(), not reconnect(): the sender's session may never have connected.
    if (m_session.connect())
        return true;
    *error = m_session.lastError();
    return false;
}

SlipSender::Pass SlipSender::sendPending(const SlipDone& done)
{
    Pass pass;
    if (!ensureConnected(&pass.error)) {
        pass.end = End::Offline;
        return pass;
    }
    // The slip stored last, whose mark goes into the journal with the start
    // of the next one: one journal transaction per slip.
    JournalSlip stored;
    SlipPoster::Result storedResult;
    bool haveStored = false;
    auto told = [&]() {
        if (haveStored && done)
            done(stored, storedResult);
        haveStored = false;
    };
    auto flushMark = [&]() {
        if (!haveStored)
            return true;
        QString e;
        if (!m_journal.markPosted(stored.key, storedResult.number, &e)) {
            pass.error = e;
            haveStored = false;
            return false;
        }
        told();
        return true;
    };
    for (;;) {
        // The batch is read with the last slip's mark written.
        if (!flushMark()) {
            pass.end = End::JournalFailed;
            return pass;
        }
        bool ok = false;
        const QList<JournalSlip> batch = m_journal.pending(m_store, 50, &ok);
        if (!ok) {
            pass.end = End::JournalFailed;
            pass.error = m_journal.lastError();
            return pass;
        }
        if (batch.isEmpty())
            break;
        for (const JournalSlip& slip : batch) {
            if (heldElsewhere(slip)) {
                // Later slips wait too: they must not reach the server before it.
                flushMark();
                pass.end = End::Blocked;
                return pass;
            }
            QString e;
            const bool marked =
                haveStored ? m_journal.markPostedAndSending(stored.key, storedResult.number, slip.key, &e)
                           : m_journal.markSending(slip.key, &e);
            if (!marked) {
                pass.end = End::JournalFailed;
                pass.error = e;
                return pass;
            }
            told();
            const bool interrupted = slip.state == SlipState::Sending;
            const SlipPoster::Result r = m_poster.post(slip, QString(), interrupted);
            if (r.stored()) {
                ++pass.posted;
                stored = slip;
                storedResult = r;
                haveStored = true;
                continue;
            }
            if (r.outcome == SlipPoster::Outcome::Refused) {
                ++pass.refused;
                if (!m_journal.markRefused(slip.key, r.error.simplified(), &e)) {
                    pass.end = End::JournalFailed;
                    pass.error = e;
                    return pass;
                }
                if (done)
                    done(slip, r);
                continue;
            }
            // Nothing reached the server, or the commit's reply was lost: the
            // next attempt asks by key first in the second case.
            m_journal.markAttemptEnded(
                slip.key,
                r.outcome == SlipPoster::Outcome::Ambiguous ? SlipState::Sending : SlipState::Unsent, &e);
            m_session.rollback();
            pass.end = End::Offline;
            pass.error = r.error;
            if (done)
                done(slip, r);
            return pass;
        }
    }
    if (!flushMark()) {
        pass.end = End::JournalFailed;
        return pass;
    }
    pass.end = End::Done;
    return pass;
}

} // namespace pos::journal
