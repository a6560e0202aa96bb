#pragma once

#include "sales/SalesData.h"

#include <QString>

namespace pos::journal {
class JournalState;
class SaleJournal;
} // namespace pos::journal

namespace pos::sales {

// F10 with the counter's journal, without a display: the slip is taken into
// the journal (its lines on disk in one transaction, on the journal's writer
// thread) and, while the server is in reach and no older slip of the store
// waits for the sender, begun and inserted at the server on the program's
// session meanwhile; the server's COMMIT is sent once the journal's commit
// returned, and a slip the journal could not take is rolled back there. A slip the connection loses stays in
// the journal for the sender and counts as taken; a slip the server refuses on this attempt is withdrawn from
// the journal, the clerk is told
// (" 판매자료 입력중 오류.....") and it stays on screen for another try.
class JournalPosting
{
public:
    enum class Result
    {
        Posted,        // stored at the server now
        Taken,         // in the journal, waiting for the sender
        Refused,       // a check refused it (the clerk was told); nothing written
        NothingToPost, // an empty slip
        Failed         // not taken (journal) or refused by the server: the slip stays on screen
    };

    // `state` may be null (always believed online).
    JournalPosting(SalePosting& posting, db::Session& session, const app::SessionContext& context,
                   db::Messages& messages, journal::SaleJournal* journal, journal::JournalState* state);

    // Takes and posts the slip. *number is the number shown; afterwards the
    // number to show next (the server's next, or the next provisional one).
    Result post(const SaleSlip& slip, const QString& customerCode, QString* number);

    // The number to show for the next slip: the server's next at the last
    // contact, or past the journal's unsent slips of the store and day.
    QString nextNumber() const;
    const QString& serverNext() const { return m_serverNext; }
    // The server's next number, read again (the provisional one is then worked out anew).
    void setServerNext(const QString& number);
    // The key of the last slip taken.
    const QString& lastKey() const { return m_lastKey; }

    // The text shown when the journal could not be opened; F10 then refuses.
    void setOpenError(const QString& text) { m_openError = text; }

private:
    // A slip was left to the sender under `provisional`.
    void keptUnsent(const QString& provisional);
    void refuseNotTaken(const QString& error);

    SalePosting& m_posting;
    db::Session& m_session;
    const app::SessionContext& m_context;
    db::Messages& m_messages;
    journal::SaleJournal* m_journal;
    journal::JournalState* m_state;
    QString m_serverNext;
    // The next provisional number, once read from the journal (empty: not yet).
    mutable QString m_provisional;
    QString m_lastKey;
    QString m_openError;
};

} // namespace pos::sales
