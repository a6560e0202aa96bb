#pragma once

#include "journal/JournalSlip.h"

#include "db/TableInserter.h"

#include <QString>

#include <functional>

namespace pos::db {
class Session;
}

namespace pos::journal {

// The next slip number of a store and day: the highest stored plus one, "0000".
QString NextSlipNumber(db::Session& session, const QString& store, const QString& date, bool* ok,
                       QString* error = nullptr);

// Whether the session's connection to the server is gone (dropped, the
// server stopped or unreachable), as opposed to a statement the server
// refused. Ask right after the failure, before anything else runs on the
// session. Always false on SQLite.
bool ConnectionLost(db::Session& session);

// Posts journal slips to the server: all lines of a slip in one transaction
// (one multi-row insert), under the next free slip number. A number another
// counter took meanwhile is given up for the next free one, as before the
// journal. Each slip carries its key (전표키) on every line; the server's
// unique index on it refuses a second posting, which is then read back as the
// slip already stored.
class SlipPoster
{
public:
    enum class Outcome
    {
        Posted,        // stored now under `number`
        AlreadyStored, // found stored under `number` (an earlier posting reached the server)
        Refused,       // the server refused it for another reason (`error`); nothing stored
        NotStored,     // the connection was lost before the commit: nothing stored
        Ambiguous,     // the connection was lost during the commit: ask by key before posting again
        Withheld // the commit gate said no (the journal did not take the slip): rolled back, nothing stored
    };
    struct Result
    {
        Outcome outcome = Outcome::NotStored;
        QString number;
        QString error;
        bool stored() const { return outcome == Outcome::Posted || outcome == Outcome::AlreadyStored; }
        bool connectionLost() const { return outcome == Outcome::NotStored || outcome == Outcome::Ambiguous; }
    };

    explicit SlipPoster(db::Session& session);

    // Asked once, after the slip's lines were inserted and before the
    // server's COMMIT: false (with its text) rolls the posting back.
    using CommitGate = std::function<bool(QString* error)>;

    // Posts the slip, trying `firstNumber` first (empty: the next free number
    // is read). With `checkKey` the server is first asked whether rows of the
    // slip's key are stored (after an ambiguous failure, or for a slip whose
    // posting was interrupted), and then nothing is posted again. With a
    // `gate`, nothing is committed at the server before the gate said yes
    // (F10 waits there for the journal's commit of the slip).
    Result post(const JournalSlip& slip, const QString& firstNumber, bool checkKey,
                const CommitGate& gate = {});

    enum class KeyCheck
    {
        Found,
        Missing,
        Failed
    };
    // The number the slip of `key` is stored under, if it is.
    KeyCheck storedNumber(const QString& key, const QString& store, QString* number, QString* error);

    // Lines written by the last successful post().
    int rowsWritten() const { return m_rowsWritten; }

private:
    enum class Attempt
    {
        Ok,
        Conflict,
        Found,
        Refused,
        Lost,
        LostAtCommit,
        Withheld
    };
    Attempt insertAll(const JournalSlip& slip, const QString& number, QString* found, QString* error,
                      const CommitGate& gate);
    bool numberTaken(const JournalSlip& slip, const QString& number);

    db::Session& m_session;
    // Kept across slips so its statement is prepared once.
    db::MultiRowInserter m_insert;
    int m_rowsWritten = 0;
};

} // namespace pos::journal
