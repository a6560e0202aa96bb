#pragma once

#include "journal/JournalSlip.h"

#include "db/CustomerAccessLog.h"
#include "db/Session.h"

#include <QList>
#include <QSqlQuery>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace pos::db {
class Statement;
}

namespace pos::journal {

class JournalWriter;
struct JournalWrite;

// The counter's journal of taken slips: a SQLite file (WAL) beside the
// program's data, mode 0600. A slip is taken when take() returns: its lines
// are then on disk (synchronous=FULL, one transaction per slip), whatever
// happens to the server, the line or the program. The marks that follow
// (sending, posted, refused) are written with a cheaper durability: a mark
// lost to a power cut only makes the sender ask the server by key again.
//
// One object per thread: Qt SQL connections belong to the thread that opened
// them. Several objects (threads, copies of the program) may share one file;
// SQLite's locks order their writes. Writes may also be handed to the
// object's writer thread (takeInBackground and the like), which has a
// connection of its own; every other call of the object first waits for the
// writes handed over, so it sees them.
//
// Tables: journal_slips (one row per slip: key, store, date, numbers, state,
// times, refusal) and journal_lines (the slip's 영업판매 rows, the same
// column names, every value as text).
class SaleJournal
{
public:
    SaleJournal();
    ~SaleJournal();
    SaleJournal(const SaleJournal&) = delete;
    SaleJournal& operator=(const SaleJournal&) = delete;

    // Opens the journal at `path`, creating the file (mode 0600), its folder
    // and its tables when missing. False with a Korean *error.
    bool open(const QString& path, QString* error);
    bool isOpen() const { return m_open; }
    void close();
    const QString& path() const { return m_path; }
    // The default place: journal.db in the client's data folder.
    static QString defaultPath();

    // Takes a slip in one transaction (synchronous=FULL): its row and every
    // line, or nothing. A slip in state Sending is marked as being posted by
    // this process. False with the database's text in *error; nothing of the
    // slip is then in the journal.
    bool take(const JournalSlip& slip, QString* error);
    // --- writes on the journal's writer thread (F10's path) ---
    // Hands the take of `slip` (as take()) to the writer thread and returns at
    // once; wait() tells whether it was taken.
    std::shared_ptr<JournalWrite> takeInBackground(const JournalSlip& slip);
    // Hands any write to the writer thread, run on its own journal object.
    std::shared_ptr<JournalWrite> inBackground(std::function<bool(SaleJournal&, QString*)> work);
    // Waits for a write handed over; false with its text in *error when it failed.
    bool wait(const std::shared_ptr<JournalWrite>& write, QString* error);
    // Whether a write handed over ran (without waiting).
    bool isDone(const std::shared_ptr<JournalWrite>& write);
    // Waits until every write handed over ran.
    void settle();

    // The slip is stored at the server under `number`.
    bool markPosted(const QString& key, const QString& number, QString* error);
    // Marks `posted` stored under `number` and `next` as being posted by this
    // process, in one transaction (the sender, slip after slip).
    bool markPostedAndSending(const QString& posted, const QString& number, const QString& next,
                              QString* error);
    // A posting of the slip begins (its outcome unknown until marked again).
    bool markSending(const QString& key, QString* error);
    // The posting ended: `Unsent` when nothing reached the server, `Sending`
    // (with no owner) when it may have, so the next posting asks first.
    bool markAttemptEnded(const QString& key, SlipState state, QString* error);
    bool markRefused(const QString& key, const QString& text, QString* error);
    bool markTold(const QString& key, QString* error);
    // Removes the slip and its lines, as if it had never been taken.
    bool withdraw(const QString& key, QString* error);

    // Slips not yet stored at the server (Unsent and Sending), oldest first,
    // with their lines; of one store, or of all when `store` is empty; those
    // taken after the slip numbered `afterSeq`.
    QList<JournalSlip> pending(const QString& store, int limit, bool* ok, qint64 afterSeq = 0);
    // Every slip of the journal without lines, oldest first (listing).
    QList<JournalSlip> all(bool* ok);
    bool load(const QString& key, JournalSlip* slip);
    // Unsent and Sending slips of a store (every store when empty), all days.
    int unsentCount(const QString& store, bool* ok = nullptr);
    // Of one day of a store.
    int unsentCountOn(const QString& store, const QString& date, bool* ok = nullptr);
    int refusedCount(const QString& store, bool* ok = nullptr);
    // The three counts of a store in one read: unsent, refused, refused and not yet told.
    bool counts(const QString& store, int* unsent, int* refused, int* untold);
    // Refused slips the clerk was not told of yet.
    QList<JournalSlip> refusedUntold(const QString& store, bool* ok);
    // The number an unsent slip of the store and day is shown with: the next
    // number known from the server (`knownNext`, "0000" form), or past the
    // journal's own unsent slips of that day when they went further.
    QString nextProvisional(const QString& store, const QString& date, const QString& knownNext);

    // --- rows of the customer access log waiting for the server ---
    // Keeps rows that could not be stored at the server (one transaction,
    // synchronous=FULL); a row of a key kept already is kept once.
    bool keepAccess(const QList<db::CustomerAccess>& rows, QString* error);
    // Rows waiting (not refused), oldest first; of one store, or of all when
    // `store` is empty.
    QList<db::CustomerAccess> pendingAccess(const QString& store, int limit, bool* ok);
    int pendingAccessCount(const QString& store, bool* ok = nullptr);
    // The rows are stored at the server: they leave the journal.
    bool forgetAccess(const QStringList& keys, QString* error);
    // The server refused the row for another reason than the connection: it
    // stays in the journal with the server's text and is not sent again.
    bool markAccessRefused(const QString& key, const QString& text, QString* error);

    const QString& lastError() const { return m_error; }

    // Keys being posted by a thread of this process right now: the sender
    // leaves them to their poster.
    static void holdKey(const QString& key);
    static void releaseKey(const QString& key);
    static bool isHeld(const QString& key);

private:
    enum class Durability
    {
        Full,
        Normal
    };
    bool setDurability(Durability d);
    bool exec(const QString& sql, QString* error);
    bool update(const QString& sql, const QList<std::pair<QString, QString>>& binds, QString* error);
    bool inTransaction(const std::function<bool(QString*)>& work, Durability d, QString* error);
    JournalSlip readSlip(const db::Statement& st) const;
    // The statement of `sql`, prepared once per connection and kept.
    db::Statement& cached(const QString& sql);
    int countOf(const QString& where, const QList<std::pair<QString, QString>>& binds, bool* ok,
                QString* error);
    bool readLines(JournalSlip* slip);
    // The table of the access log's waiting rows, made when missing.
    bool createAccessTable(QString* error);
    // The slip's row and lines, inside the caller's transaction.
    bool insertSlip(const JournalSlip& slip, QString* error);
    QSqlQuery* lineInsert(int rows, QString* error);

    db::Session m_session;
    // The take's two inserts, prepared once per connection and bound by
    // position: the lines' one by the number of lines it carries.
    std::optional<QSqlQuery> m_slipInsert;
    std::map<int, QSqlQuery> m_lineInserts;
    std::optional<QSqlQuery> m_pendingRead;
    std::map<QString, std::unique_ptr<db::Statement>> m_statements;
    std::unique_ptr<JournalWriter> m_writer;
    QString m_path;
    bool m_open = false;
    Durability m_durability = Durability::Full;
    QString m_error;
};

// Keeps a key held (SaleJournal::holdKey) for its lifetime.
class HeldSlipKey
{
public:
    explicit HeldSlipKey(const QString& key) : m_key(key) { SaleJournal::holdKey(key); }
    ~HeldSlipKey() { SaleJournal::releaseKey(m_key); }
    HeldSlipKey(const HeldSlipKey&) = delete;
    HeldSlipKey& operator=(const HeldSlipKey&) = delete;

private:
    QString m_key;
};

} // namespace pos::journal
