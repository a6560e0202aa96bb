// The journal's side of the customer access log: rows the counter could not
// store at the server wait in journal_access, and the sender stores them
// there once the server answers again, each once (its 기록키).
#include "journal/SaleJournal.h"
#include "journal/SlipPoster.h"
#include "journal/SlipSender.h"

#include "db/Statement.h"

#include <QSqlError>
#include <QSqlQuery>

using namespace pos::db;

namespace pos::journal {

namespace {

// Rows sent to the server at a time.
constexpr int kAccessBatch = 200;

// Largest unit first and zero-padded, so sorting accessed_at as text sorts by time, which the
// ORDER BY in pendingAccess() needs.
const QString kStamp = QStringLiteral("yyyy-MM-dd HH:mm:ss");

} // namespace

// Does nothing when the table is already there. A NULL refusal marks a row still waiting to be
// sent; the primary key is what lets keepAccess() skip a row it already holds.
bool SaleJournal::createAccessTable(QString* error)
{
    QSqlQuery q(m_session.database());
    if (q.exec(
            QStringLiteral("CREATE TABLE IF NOT EXISTS journal_access ("
                           "access_key TEXT PRIMARY KEY, accessed_at TEXT NOT NULL, store TEXT, login TEXT, "
                           "operator_id TEXT, host TEXT, customer TEXT, report TEXT, customers INTEGER, "
                           "action TEXT, refusal TEXT)")))
        return true;
    *error = q.lastError().text();
    return false;
}

// Stores all the rows in one transaction and stops at the first that fails, passing the
// statement's error out.
bool SaleJournal::keepAccess(const QList<CustomerAccess>& rows, QString* error)
{
    return inTransaction(
        [&](QString* e) {
            // OR IGNORE leaves a row whose key is already kept as it is, including its refusal.
            // New rows get no refusal here and so start as waiting.
            Statement& st = cached(QStringLiteral(
                "INSERT OR IGNORE INTO journal_access (access_key, accessed_at, store, login, operator_id, "
                "host, customer, report, customers, action) VALUES (:k, :t, :s, :l, :o, :h, :c, :r, :n, "
                ":a)"));
            // The statement is reused for each row, so every parameter is bound again each time;
            // one left out would carry over the previous row's value.
            for (const CustomerAccess& a : rows) {
                st.bindText(QStringLiteral("k"), a.key);
                st.bindText(QStringLiteral("t"), a.at.toString(kStamp));
                st.bindText(QStringLiteral("s"), a.store);
                st.bindText(QStringLiteral("l"), a.login);
                st.bindText(QStringLiteral("o"), a.operatorId);
                st.bindText(QStringLiteral("h"), a.host);
                st.bindText(QStringLiteral("c"), a.customerCode);
                st.bindText(QStringLiteral("r"), a.report);
                st.bindInt(QStringLiteral("n"), a.customers);
                st.bindText(QStringLiteral("a"), a.action);
                if (!st.exec()) {
                    *e = st.lastError();
                    return false;
                }
            }
            return true;
        },
        Durability::Full, error);
}

// Returns the oldest waiting rows, at most `limit`, for one store or for all when `store` is
// empty. An empty list means nothing is waiting only if `ok` is true; it also comes back when the
// journal is closed or the read fails.
QList<CustomerAccess> SaleJournal::pendingAccess(const QString& store, int limit, bool* ok)
{
    QList<CustomerAccess> rows;
    *ok = m_open;
    if (!m_open)
        return rows;
    Statement& st =
        cached(QStringLiteral("SELECT access_key, accessed_at, store, login, operator_id, host, customer, "
                              "report, customers, action "
                              "FROM journal_access WHERE refusal IS NULL AND (:s = '*' OR store = :s) "
                              "ORDER BY accessed_at, access_key LIMIT :n"));
    // '*' stands for all stores because empty text would bind as NULL, and a comparison with NULL
    // matches no row. The name occurs twice in the SQL but is bound once.
    st.bindText(QStringLiteral("s"), store.isEmpty() ? QStringLiteral("*") : store);
    st.bindInt(QStringLiteral("n"), limit);
    *ok = st.open();
    if (!*ok) {
        m_error = st.lastError();
        return rows;
    }
    // open() already sits on the first row; first() is used for its result, which is false when
    // there are no rows.
    for (bool more = st.first(); more; more = st.next())
        rows.append(CustomerAccessOfRow(st));
    return rows;
}

// Counts the rows pendingAccess() would return without a limit. A failure also gives 0, so a
// caller that must tell the two apart passes `ok`, which may be null.
int SaleJournal::pendingAccessCount(const QString& store, bool* ok)
{
    bool opened = m_open;
    int n = 0;
    if (opened) {
        Statement& st = cached(QStringLiteral(
            "SELECT COUNT(*) FROM journal_access WHERE refusal IS NULL AND (:s = '*' OR store = :s)"));
        st.bindText(QStringLiteral("s"), store.isEmpty() ? QStringLiteral("*") : store);
        // COUNT(*) yields one row even for an empty table, so column 0 can be read straight after
        // a successful open.
        opened = st.open();
        if (opened)
            n = static_cast<int>(st.integer(0));
        else
            m_error = st.lastError();
    }
    if (ok)
        *ok = opened;
    return n;
}

// Removes rows the server has stored. A key that is no longer in the table deletes nothing and
// still counts as success.
bool SaleJournal::forgetAccess(const QStringList& keys, QString* error)
{
    return inTransaction(
        [&](QString* e) {
            Statement& st = cached(QStringLiteral("DELETE FROM journal_access WHERE access_key = :k"));
            for (const QString& key : keys) {
                st.bindText(QStringLiteral("k"), key);
                if (!st.exec()) {
                    *e = st.lastError();
                    return false;
                }
            }
            return true;
        },
        Durability::Normal, error);
}

// Keeps the row along with the reason for its refusal, but takes it out of the waiting rows, so it
// is not sent again.
bool SaleJournal::markAccessRefused(const QString& key, const QString& text, QString* error)
{
    return update(QStringLiteral("UPDATE journal_access SET refusal = :r WHERE access_key = :k"),
                  {{QStringLiteral("r"), text}, {QStringLiteral("k"), key}}, error);
}

// Reads a batch, sends it row by row and repeats until a read finds nothing: 450 waiting rows take
// batches of 200, 200 and 50, then an empty read. Each read starts again from the oldest waiting
// row, so the loop moves on only because every row of a batch is either deleted or marked refused.
bool SlipSender::sendAccessLog(Pass* pass)
{
    m_journal.settle();
    for (;;) {
        bool ok = false;
        const QList<CustomerAccess> rows = m_journal.pendingAccess(m_store, kAccessBatch, &ok);
        if (!ok) {
            pass->error = m_journal.lastError();
            pass->end = End::JournalFailed;
            return false;
        }
        if (rows.isEmpty())
            return true;
        QStringList stored;
        for (const CustomerAccess& row : rows) {
            QString error;
            // One row per call, so that a refusal concerns that row alone and the others in the
            // batch still get through.
            if (InsertCustomerAccess(m_session, {row}, &error)) {
                stored << row.key;
                continue;
            }
            // Tested before the row is marked: an outage says nothing about the row, and marking
            // it would keep a good row from ever being sent. This row and those after it stay
            // waiting for a later pass.
            if (ConnectionLost(m_session)) {
                // What reached the server is stored once: its key is there.
                QString ignored;
                m_journal.forgetAccess(stored, &ignored);
                pass->error = error;
                pass->end = End::Offline;
                return false;
            }
            // The server's message is put on one line and copied before the call, so `error` can
            // then take the journal's own error if marking fails.
            if (!m_journal.markAccessRefused(row.key, error.simplified(), &error)) {
                pass->error = error;
                pass->end = End::JournalFailed;
                return false;
            }
        }
        QString error;
        // Has to succeed before the next read, which would otherwise return the same rows. On
        // failure they stay in the journal, and a later pass offers them to the server again.
        if (!m_journal.forgetAccess(stored, &error)) {
            pass->error = error;
            pass->end = End::JournalFailed;
            return false;
        }
    }
}

} // namespace pos::journal
