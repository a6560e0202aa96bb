#include "journal/SlipSender.h"

#include "journal/JournalWriter.h"

#include "db/Session.h"

#include <QDateTime>

#include <cerrno>
#include <deque>
#include <memory>
#include <signal.h>
#include <unistd.h>

using namespace pos::db;

namespace pos::journal {

namespace {
// A posting that began longer ago than this is not waited for: its owner is
// gone (or its process id was reused).
constexpr qint64 kLiveAttemptSeconds = 120;
// Slips read from the journal at a time, the next ones read while these post.
constexpr int kBatch = 10;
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
    if (!sendAccessLog(&pass))
        return pass;
    // The journal's work of the pass runs on the journal's writer thread, one
    // slip ahead of the server's: while slip k posts, the writer marks k-1
    // posted and claims k+1 (marks it sending) in one transaction, and reads
    // the next slips. A slip is always claimed before its posting begins, and
    // marked only after the server's answer.
    struct Entry
    {
        JournalSlip slip;
        std::shared_ptr<JournalWrite> claim; // the write that marks it sending, once queued
    };
    struct Outcome
    {
        std::shared_ptr<JournalWrite> mark;
        JournalSlip slip;
        SlipPoster::Result result;
    };
    std::deque<Entry> window;    // slips read and not yet posted, oldest first
    std::deque<Outcome> marking; // slips posted whose marks may not be written yet
    std::shared_ptr<JournalWrite> read;
    std::shared_ptr<QList<JournalSlip>> readSlips;
    qint64 lastSeq = 0;
    bool exhausted = false;
    bool markFailed = false;

    auto queueRead = [&] {
        readSlips = std::make_shared<QList<JournalSlip>>();
        read = m_journal.inBackground(
            [slips = readSlips, store = m_store, after = lastSeq](SaleJournal& j, QString* e) {
                bool ok = false;
                *slips = j.pending(store, kBatch, &ok, after);
                if (!ok)
                    *e = j.lastError();
                return ok;
            });
    };
    // The window holds at least `n` slips unless none are left; the next
    // slips are read ahead while the window runs low.
    auto fill = [&](size_t n) {
        while (window.size() < n && !exhausted) {
            if (!read)
                queueRead();
            QString e;
            const bool ok = m_journal.wait(read, &e);
            read.reset();
            if (!ok) {
                pass.error = e;
                return false;
            }
            exhausted = readSlips->isEmpty();
            for (JournalSlip& slip : *readSlips) {
                lastSeq = slip.seq;
                window.push_back({std::move(slip), nullptr});
            }
        }
        if (!read && !exhausted && window.size() < static_cast<size_t>(kBatch))
            queueRead();
        return true;
    };
    // Tells the caller of the slips whose marks are written (all: waits for them).
    auto tell = [&](bool all) {
        while (!marking.empty() && (all || m_journal.isDone(marking.front().mark))) {
            const Outcome o = std::move(marking.front());
            marking.pop_front();
            QString e;
            if (!m_journal.wait(o.mark, &e)) {
                markFailed = true;
                pass.error = e;
                continue;
            }
            if (done)
                done(o.slip, o.result);
        }
    };
    auto claim = [&](Entry& entry) {
        entry.claim = m_journal.inBackground(
            [key = entry.slip.key](SaleJournal& j, QString* e) { return j.markSending(key, e); });
    };
    auto finish = [&](End end) {
        // Slips claimed ahead and not posted are as they were read again.
        for (const Entry& entry : window)
            if (entry.claim)
                m_journal.inBackground(
                    [key = entry.slip.key, state = entry.slip.state](SaleJournal& j, QString* e) {
                        return j.markAttemptEnded(key, state, e);
                    });
        m_journal.settle();
        tell(true);
        pass.end = markFailed ? End::JournalFailed : end;
        return pass;
    };

    if (!fill(2))
        return finish(End::JournalFailed);
    if (window.empty())
        return finish(End::Done);
    if (heldElsewhere(window[0].slip))
        return finish(End::Blocked);
    claim(window[0]);
    for (;;) {
        Entry current = std::move(window.front());
        window.pop_front();
        // The one after is claimed while this one posts (when no other poster holds it).
        if (!window.empty() && !window.front().claim && !heldElsewhere(window.front().slip))
            claim(window.front());
        QString e;
        if (!m_journal.wait(current.claim, &e)) {
            pass.error = e;
            return finish(End::JournalFailed);
        }
        tell(false);
        const bool interrupted = current.slip.state == SlipState::Sending;
        const SlipPoster::Result r = m_poster.post(current.slip, QString(), interrupted);
        if (!fill(2))
            return finish(End::JournalFailed);
        // The slip after the next one is claimed with this one's mark.
        Entry* ahead =
            window.size() > 1 && !window[1].claim && !heldElsewhere(window[1].slip) ? &window[1] : nullptr;
        const QString aheadKey = ahead ? ahead->slip.key : QString();
        const QString key = current.slip.key;
        std::shared_ptr<JournalWrite> mark;
        if (r.stored()) {
            ++pass.posted;
            mark = m_journal.inBackground([key, number = r.number, aheadKey](SaleJournal& j, QString* err) {
                return j.markPostedAndSending(key, number, aheadKey, err);
            });
        } else if (r.outcome == SlipPoster::Outcome::Refused) {
            ++pass.refused;
            mark = m_journal.inBackground([key, text = r.error.simplified(), aheadKey](SaleJournal& j,
                                                                                       QString* err) {
                return j.markRefused(key, text, err) && (aheadKey.isEmpty() || j.markSending(aheadKey, err));
            });
        } else {
            // Nothing reached the server, or the commit's reply was lost: the
            // next attempt asks by key first in the second case.
            const SlipState ended =
                r.outcome == SlipPoster::Outcome::Ambiguous ? SlipState::Sending : SlipState::Unsent;
            marking.push_back({m_journal.inBackground([key, ended](SaleJournal& j, QString* err) {
                                   return j.markAttemptEnded(key, ended, err);
                               }),
                               current.slip, r});
            m_session.rollback();
            pass.error = r.error;
            return finish(End::Offline);
        }
        if (ahead)
            ahead->claim = mark;
        marking.push_back({mark, current.slip, r});
        if (window.empty())
            return finish(End::Done);
        // Not claimed ahead: another poster held it when it was looked at.
        if (!window.front().claim) {
            if (heldElsewhere(window.front().slip))
                return finish(End::Blocked);
            claim(window.front());
        }
    }
}

} // namespace pos::journal
