#pragma once

#include "journal/SaleJournal.h"
#include "journal/SlipPoster.h"

#include <functional>

namespace pos::db {
class Session;
}

namespace pos::journal {

// Sends a journal's unsent slips to the server, oldest first, on a session
// and a journal connection of the calling thread (the sender thread's, or
// pos-admin's). A slip whose posting was interrupted (state Sending) is first
// looked up by its key, so that it is stored once whatever happened to the
// last attempt. A slip the server refuses for a reason other than the
// connection is marked refused with the server's text and the next one goes
// on; a lost connection ends the pass.
//
// The journal's side of a pass runs on the journal's writer thread, one slip
// ahead of the server's: while a slip posts, the writer marks the one before
// it posted and claims the one after it (marks it sending) in one
// transaction, and reads the next slips. A slip is claimed before its posting
// begins; one claimed ahead that a pass ends before is set back as it was.
// The callback for a slip runs once its mark is written.
//
// Before the slips, a pass stores the rows of the customer access log that
// wait in the journal (SaleJournal::pendingAccess), each once by its key.
class SlipSender
{
public:
    // `store` limits the pass to one store's slips; empty sends every store's.
    SlipSender(db::Session& session, SaleJournal& journal, const QString& store);

    enum class End
    {
        Done,         // nothing left to send
        Offline,      // the server cannot be reached or the connection was lost
        Blocked,      // the oldest slip is being posted by another poster right now
        JournalFailed // the journal could not be read or marked
    };
    struct Pass
    {
        End end = End::Done;
        int posted = 0;
        int refused = 0;
        QString error;
    };
    // Called after each slip with its outcome (on the calling thread).
    using SlipDone = std::function<void(const JournalSlip&, const SlipPoster::Result&)>;

    // Connects the session first when it is not connected (or lost its
    // connection), then sends until nothing is left or a pass must end.
    Pass sendPending(const SlipDone& done = {});

    // Whether another poster (a thread of this process, or another live
    // process) is posting the slip now.
    static bool heldElsewhere(const JournalSlip& slip);

private:
    bool ensureConnected(QString* error);
    // Stores the access-log rows waiting in the journal; false (with the
    // pass's end set) when the pass must end.
    bool sendAccessLog(Pass* pass);

    db::Session& m_session;
    SaleJournal& m_journal;
    QString m_store;
    SlipPoster m_poster;
};

} // namespace pos::journal
