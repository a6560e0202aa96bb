/*
 * Keeps sales slips in a local SQLite file and records how far each has come on its way to the
 * server. open() has to succeed first; slip writes then go through inTransaction(), which sets the
 * durability, and reads through cached() or a settle() of their own. A JournalWriter may work on
 * the same file over a second connection, and settling first lets this one see everything queued
 * there. The journal that queued work receives has no writer of its own, so its settle() returns
 * at once.
 */
#include "journal/SaleJournal.h"

#include "journal/JournalWriter.h"

#include "db/Settings.h"
#include "db/Statement.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <unistd.h>

using namespace pos::db;

namespace pos::journal {

namespace {

// SlipFromColumns() reads these by position and pending() splits the text at comma and space. A
// new column goes at the end here, into SlipFromColumns() and into the slipColumnCount of
// pending().
const char* kSlipColumns = "seq, slip_key, store, sale_date, provisional_no, posted_no, state, taken_at, "
                           "refusal, told, owner_pid, attempted_at";

// The local time as QDateTime's ISODateWithMs writes it ("2026-12-15T10:04:05.123"),
// through localtime_r: QDateTime::currentDateTime() took a tenth of a
// posted mark's time.
QString now()
{
    timespec ts{};
    ::clock_gettime(CLOCK_REALTIME, &ts);
    tm local{};
    ::localtime_r(&ts.tv_sec, &local);
    char text[64];
    // tm_year counts from 1900 and tm_mon from 0. Nanoseconds are cut, not rounded: 123999999 is
    // written as .123.
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03d", local.tm_year + 1900,
                  local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec,
                  static_cast<int>(ts.tv_nsec / 1000000));
    return QString::fromLatin1(text);
}

// Fills with zeros to four digits: 7 becomes "0007". With equal widths, text order is number
// order, which MAX(provisional_no) in nextProvisional() relies on.
QString no4(qint64 n)
{
    return QStringLiteral("%1").arg(n, 4, 10, QLatin1Char('0'));
}

// A slip's row in kSlipColumns order, its values read by column position
// through `text` and `integer`.
template <class Text, class Integer> JournalSlip SlipFromColumns(Text text, Integer integer)
{
    JournalSlip s;
    s.seq = integer(0);
    s.key = text(1);
    s.store = text(2);
    s.date = text(3);
    s.provisional = text(4);
    s.posted = text(5);
    // A text that names no state leaves the default, Unsent.
    ParseSlipState(text(6), &s.state);
    s.takenAt = text(7);
    s.refusal = text(8);
    s.told = integer(9) != 0;
    s.ownerPid = integer(10);
    s.attemptedAt = text(11);
    return s;
}

// The held keys belong to the process: every SaleJournal in it shares them, on whatever thread, so
// each access takes the mutex.
QMutex g_heldMutex;
QSet<QString> g_held;

// Empty text is stored as NULL, as every statement of the program binds it.
QVariant textOrNull(const QString& value)
{
    return value.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(value);
}

} // namespace

SaleJournal::SaleJournal() = default;
SaleJournal::~SaleJournal()
{
    // The writes handed over are written before the file closes.
    m_writer.reset();
    // Prepared statements have to go before the session they were prepared on.
    m_statements.clear();
    m_slipInsert.reset();
    m_lineInserts.clear();
    m_pendingRead.reset();
}

// Gives the one prepared statement for this SQL text, with its bindings cleared. Asking again for
// the same text returns the same object, so finish with one use before starting the next;
// statements of different texts can be used side by side, and the reference lasts until close().
// It settles the writer first, so a read sees the writes queued before it.
Statement& SaleJournal::cached(const QString& sql)
{
    settle();
    std::unique_ptr<Statement>& st = m_statements[sql];
    if (!st)
        st = std::make_unique<Statement>(m_session, sql);
    st->clearBindings();
    return *st;
}

void SaleJournal::close()
{
    // The writer goes first: its destructor runs what is still queued. Statements follow, and the
    // connection they depend on is closed last.
    m_writer.reset();
    m_statements.clear();
    m_slipInsert.reset();
    m_lineInserts.clear();
    m_pendingRead.reset();
    m_session.disconnect();
    m_open = false;
}

QString SaleJournal::defaultPath()
{
    return QDir(Settings::defaultDataFolder()).filePath(QStringLiteral("journal.db"));
}

bool SaleJournal::exec(const QString& sql, QString* error)
{
    QSqlQuery q(m_session.database());
    if (q.exec(sql))
        return true;
    *error = q.lastError().text();
    return false;
}

bool SaleJournal::open(const QString& path, QString* error)
{
    // Starting from the closed state means that a failed open() leaves m_open false, so later
    // calls report the journal as not open.
    close();
    m_path = path;
    const QFileInfo fi(path);
    if (!QDir().mkpath(fi.absolutePath())) {
        *error = QStringLiteral("판매 저널 폴더를 만들 수 없습니다: %1").arg(fi.absolutePath());
        return false;
    }
    if (!fi.exists()) {
        // The journal holds the store's sales: readable by the clerk's account only.
        const QByteArray native = QFile::encodeName(path);
        // Creates the file empty with mode 0600 before SQLite can create it with its own, wider
        // default. SQLite gives its WAL files the mode of the database file, so they are covered
        // too. A file that exists keeps the mode it has.
        const int fd = ::open(native.constData(), O_RDWR | O_CREAT, 0600);
        if (fd < 0) {
            *error = QStringLiteral("판매 저널 파일을 만들 수 없습니다: %1").arg(path);
            return false;
        }
        ::close(fd);
    }
    DbConfig config;
    config.driver = QStringLiteral("QSQLITE");
    config.name = path;
    config.createIfMissing = true;
    if (!m_session.connect(config)) {
        *error = QStringLiteral("판매 저널을 열 수 없습니다: %1 (%2)").arg(path, m_session.lastError());
        return false;
    }
    QString e;
    QSqlQuery q(m_session.database());
    // WAL: a commit appends to the log, readers never wait for the writer.
    q.exec(QStringLiteral("PRAGMA journal_mode=WAL"));
    m_durability = Durability::Normal;
    if (!setDurability(Durability::Full)) {
        *error = QStringLiteral("판매 저널을 열 수 없습니다: %1 (%2)").arg(path, m_error);
        return false;
    }
    if (!q.exec(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE name IN ('journal_slips', "
                               "'journal_lines')")) ||
        !q.next()) {
        *error = QStringLiteral("판매 저널을 읽을 수 없습니다: %1 (%2)").arg(path, q.lastError().text());
        return false;
    }
    // With both tables present the transaction is skipped. If only one is there, IF NOT EXISTS
    // leaves it alone and adds the other.
    if (q.value(0).toInt() < 2) {
        QStringList lineColumns;
        // Every column is TEXT, number columns too, so SQLite keeps a decimal as the text it was
        // given and does not turn it into a float.
        for (const QString& c : SaleColumns())
            lineColumns << (c == QStringLiteral("전표키") ? c + QStringLiteral(" TEXT NOT NULL")
                                                          : c + QStringLiteral(" TEXT"));
        // seq orders the slips as taken: the rowid, one past the highest.
        // (AUTOINCREMENT would cost every take a write of sqlite_sequence; a
        // seq used again after the newest slip was withdrawn orders as well.)
        const bool made = m_session.runInTransaction(
            [&](QString* err) {
                return exec(QStringLiteral(
                                "CREATE TABLE IF NOT EXISTS journal_slips ("
                                "seq INTEGER PRIMARY KEY, slip_key TEXT NOT NULL UNIQUE, "
                                "store TEXT NOT NULL, sale_date TEXT NOT NULL, provisional_no TEXT, "
                                "posted_no TEXT, state TEXT NOT NULL, taken_at TEXT NOT NULL, "
                                "refusal TEXT, told INTEGER NOT NULL DEFAULT 0, owner_pid INTEGER, "
                                "attempted_at TEXT, posted_at TEXT)"),
                            err) &&
                       exec(QStringLiteral("CREATE INDEX IF NOT EXISTS ix_journal_state ON journal_slips "
                                           "(state, store, sale_date)"),
                            err) &&
                       exec(QStringLiteral("CREATE TABLE IF NOT EXISTS journal_lines (%1, "
                                           "PRIMARY KEY (전표키, 판매연번))")
                                .arg(lineColumns.join(QStringLiteral(", "))),
                            err);
            },
            &e);
        if (!made) {
            *error = QStringLiteral("판매 저널을 만들 수 없습니다: %1 (%2)").arg(path, e);
            return false;
        }
    }
    if (!createAccessTable(&e)) {
        *error = QStringLiteral("판매 저널을 만들 수 없습니다: %1 (%2)").arg(path, e);
        return false;
    }
    m_open = true;
    return true;
}

// In WAL mode FULL syncs the log at each commit, so a committed write survives a power cut. NORMAL
// leaves the sync to the checkpoint: the file stays consistent, but the last commits can be lost.
// SQLite does not change this setting inside a transaction, so call it before one begins.
bool SaleJournal::setDurability(Durability d)
{
    if (d == m_durability)
        return true;
    QString e;
    if (!exec(d == Durability::Full ? QStringLiteral("PRAGMA synchronous=FULL")
                                    : QStringLiteral("PRAGMA synchronous=NORMAL"),
              &e)) {
        m_error = e;
        return false;
    }
    m_durability = d;
    return true;
}

// The frame of every slip write: it waits for the queued writes, sets the durability, then runs
// `work` in one transaction. Settling before the transaction begins keeps writes in the order they
// were asked for, and keeps this connection from competing with the writer for SQLite's single
// write lock. `error` must not be null; a failure of `work` is also kept in m_error.
bool SaleJournal::inTransaction(const std::function<bool(QString*)>& work, Durability d, QString* error)
{
    settle();
    if (!m_open) {
        *error = QStringLiteral("판매 저널이 열려 있지 않습니다.");
        return false;
    }
    if (!setDurability(d)) {
        *error = m_error;
        return false;
    }
    const bool ok = m_session.runInTransaction(work, error);
    if (!ok)
        m_error = *error;
    return ok;
}

bool SaleJournal::take(const JournalSlip& slip, QString* error)
{
    // Full, because a slip reported as taken has to be there after a power cut. Head and lines
    // share the transaction.
    return inTransaction([&](QString* e) { return insertSlip(slip, e); }, Durability::Full, error);
}

// Gives an INSERT for exactly `rows` lines, prepared once for each line count: 3 lines make 3
// groups of 51 placeholders, 153 in all. The pointer belongs to the cache, and a later call may
// empty the cache, so use it up before asking for another. Null means that preparing failed and
// *error says why.
QSqlQuery* SaleJournal::lineInsert(int rows, QString* error)
{
    const auto found = m_lineInserts.find(rows);
    if (found != m_lineInserts.end())
        return &found->second;
    // Slips of a handful of lengths at most, in practice.
    if (m_lineInserts.size() >= 16)
        m_lineInserts.clear();
    const QString one = QStringLiteral("(") +
                        QStringList(SaleColumns().size(), QStringLiteral("?")).join(QStringLiteral(", ")) +
                        QStringLiteral(")");
    QSqlQuery q(m_session.database());
    if (!q.prepare(QStringLiteral("INSERT INTO journal_lines (%1) VALUES %2")
                       .arg(SaleColumns().join(QStringLiteral(", ")),
                            QStringList(rows, one).join(QStringLiteral(", "))))) {
        *error = q.lastError().text();
        return nullptr;
    }
    // Only a query that was prepared gets into the cache, so a failure is tried afresh next time.
    return &m_lineInserts.emplace(rows, std::move(q)).first->second;
}

// Writes the head row and then the lines. It opens no transaction itself, so it has to run inside
// one: a failure in a later batch leaves earlier rows to be rolled back. An empty key, store or
// date is bound as NULL and refused by the table's NOT NULL, and a key already stored is refused
// by UNIQUE.
bool SaleJournal::insertSlip(const JournalSlip& slip, QString* error)
{
    if (!m_slipInsert) {
        m_slipInsert.emplace(m_session.database());
        if (!m_slipInsert->prepare(QStringLiteral(
                "INSERT INTO journal_slips (slip_key, store, sale_date, provisional_no, state, taken_at, "
                "owner_pid, attempted_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"))) {
            *error = m_slipInsert->lastError().text();
            m_slipInsert.reset();
            return false;
        }
    }
    QSqlQuery& head = *m_slipInsert;
    // A slip taken as Sending is one whose posting begins along with the take, so it gets this
    // process's id and its time of taking as the attempt's time. For the other states both stay
    // NULL.
    const bool sending = slip.state == SlipState::Sending;
    const QString t = slip.takenAt.isEmpty() ? now() : slip.takenAt;
    head.bindValue(0, textOrNull(slip.key));
    head.bindValue(1, textOrNull(slip.store));
    head.bindValue(2, textOrNull(slip.date));
    head.bindValue(3, textOrNull(slip.provisional));
    head.bindValue(4, SlipStateName(slip.state));
    head.bindValue(5, t);
    head.bindValue(6, sending ? QVariant(static_cast<qlonglong>(::getpid()))
                              : QVariant(QMetaType::fromType<qlonglong>()));
    head.bindValue(7, sending ? QVariant(t) : QVariant(QMetaType::fromType<QString>()));
    const bool headOk = head.exec();
    if (!headOk)
        *error = head.lastError().text();
    head.finish();
    if (!headOk)
        return false;
    // The lines in one statement (as many as SQLite's parameter limit allows),
    // bound by position.
    const int columns = static_cast<int>(SaleColumns().size());
    // With 51 columns this is 642 lines, or 32742 parameters. A slip of 700 lines goes in as 642
    // and then 58; one without lines skips the loop and stores its head alone.
    const int perStatement = 32766 / columns;
    for (qsizetype start = 0; start < slip.rows.size(); start += perStatement) {
        const int n = static_cast<int>(std::min<qsizetype>(perStatement, slip.rows.size() - start));
        QSqlQuery* lines = lineInsert(n, error);
        if (!lines)
            return false;
        int p = 0;
        for (int r = 0; r < n; ++r) {
            const QStringList& row = slip.rows[start + r];
            // Every placeholder gets a value in each run, because the query is reused: a row
            // shorter than the columns is filled with NULL, and values beyond them are left out.
            for (int c = 0; c < columns; ++c)
                lines->bindValue(p++, c < row.size() ? textOrNull(row[c]) : textOrNull(QString()));
        }
        const bool ok = lines->exec();
        if (!ok)
            *error = lines->lastError().text();
        lines->finish();
        if (!ok)
            return false;
    }
    return true;
}

// Hands `work` to the writer thread, which is started at the first call. The work must use the
// journal it is given, not this one: settle() on this one would wait for the very write that is
// running. It must also own what it captures, since it may run after the caller has returned.
std::shared_ptr<JournalWrite> SaleJournal::inBackground(std::function<bool(SaleJournal&, QString*)> work)
{
    if (!m_open) {
        // Returned as done and failed, so wait() and isDone() answer for it without a writer
        // thread.
        auto failed = std::make_shared<JournalWrite>();
        failed->done = true;
        failed->error = QStringLiteral("판매 저널이 열려 있지 않습니다.");
        return failed;
    }
    if (!m_writer)
        m_writer = std::make_unique<JournalWriter>(m_path);
    return m_writer->queue(std::move(work));
}

std::shared_ptr<JournalWrite> SaleJournal::takeInBackground(const JournalSlip& slip)
{
    return inBackground([slip](SaleJournal& journal, QString* e) { return journal.take(slip, e); });
}

bool SaleJournal::isDone(const std::shared_ptr<JournalWrite>& write)
{
    // Without a writer nothing else touches the write: its thread was joined by close(), or the
    // write came back already failed. Reading it without a lock is then enough.
    return m_writer ? m_writer->isDone(write) : write->done;
}

bool SaleJournal::wait(const std::shared_ptr<JournalWrite>& write, QString* error)
{
    if (m_writer)
        return m_writer->wait(write, error);
    if (!write->ok && error)
        *error = write->error;
    return write->done && write->ok;
}

void SaleJournal::settle()
{
    if (m_writer)
        m_writer->settle();
}

// Runs one UPDATE with its values bound as text. True means that the statement ran, not that a row
// matched: an unknown key, or a state the WHERE leaves out, changes nothing and still succeeds.
bool SaleJournal::update(const QString& sql, const QList<std::pair<QString, QString>>& binds, QString* error)
{
    return inTransaction(
        [&](QString* e) {
            Statement& st = cached(sql);
            for (const auto& [name, value] : binds)
                st.bindText(name, value);
            if (!st.exec()) {
                *e = st.lastError();
                return false;
            }
            // Normal saves a sync for each mark. A mark lost to a power cut leaves the slip in its
            // earlier state, while the slip itself was stored with Full.
            return true;
        },
        Durability::Normal, error);
}

// Has no condition on the state, unlike markSending(): the server's number settles the matter, so
// a refusal recorded earlier is cleared as well.
bool SaleJournal::markPosted(const QString& key, const QString& number, QString* error)
{
    return update(QStringLiteral("UPDATE journal_slips SET state = 'posted', posted_no = :n, posted_at = :t, "
                                 "owner_pid = NULL, refusal = NULL WHERE slip_key = :k"),
                  {{QStringLiteral("n"), number}, {QStringLiteral("t"), now()}, {QStringLiteral("k"), key}},
                  error);
}

// Does the work of markPosted() for one slip and markSending() for the next in a single
// transaction, which saves a commit for each slip in a run. Both happen or neither does. An empty
// `next` ends the run with the first mark alone.
bool SaleJournal::markPostedAndSending(const QString& posted, const QString& number, const QString& next,
                                       QString* error)
{
    return inTransaction(
        [&](QString* e) {
            Statement& done = cached(
                QStringLiteral("UPDATE journal_slips SET state = 'posted', posted_no = :n, "
                               "posted_at = :t, owner_pid = NULL, refusal = NULL WHERE slip_key = :k"));
            const QString t = now();
            done.bindText(QStringLiteral("n"), number);
            done.bindText(QStringLiteral("t"), t);
            done.bindText(QStringLiteral("k"), posted);
            if (!done.exec()) {
                *e = done.lastError();
                return false;
            }
            if (next.isEmpty())
                return true;
            // A second SQL text, so this is another statement than `done`. The condition on the
            // state keeps a slip that is posted or refused by now as it is; the call still returns
            // true then.
            Statement& begin =
                cached(QStringLiteral("UPDATE journal_slips SET state = 'sending', owner_pid = :pid, "
                                      "attempted_at = :t WHERE slip_key = :k AND state IN ('unsent', "
                                      "'sending')"));
            begin.bindInt(QStringLiteral("pid"), ::getpid());
            begin.bindText(QStringLiteral("t"), t);
            begin.bindText(QStringLiteral("k"), next);
            if (!begin.exec()) {
                *e = begin.lastError();
                return false;
            }
            return true;
        },
        Durability::Normal, error);
}

// Records the attempt before its outcome is known. The process id goes in as text, and the
// column's INTEGER affinity stores it as a number, the same as bindInt() in
// markPostedAndSending().
bool SaleJournal::markSending(const QString& key, QString* error)
{
    return update(QStringLiteral("UPDATE journal_slips SET state = 'sending', owner_pid = :pid, "
                                 "attempted_at = :t WHERE slip_key = :k AND state IN ('unsent', 'sending')"),
                  {{QStringLiteral("pid"), QString::number(::getpid())},
                   {QStringLiteral("t"), now()},
                   {QStringLiteral("k"), key}},
                  error);
}

// Gives the slip up by clearing owner_pid and puts it in the state the caller names. attempted_at
// stays as a trace of the last try. A slip already posted or refused is not touched, so a late
// call cannot bring it back.
bool SaleJournal::markAttemptEnded(const QString& key, SlipState state, QString* error)
{
    return update(QStringLiteral("UPDATE journal_slips SET state = :st, owner_pid = NULL "
                                 "WHERE slip_key = :k AND state IN ('unsent', 'sending')"),
                  {{QStringLiteral("st"), SlipStateName(state)}, {QStringLiteral("k"), key}}, error);
}

bool SaleJournal::markRefused(const QString& key, const QString& text, QString* error)
{
    // told goes back to 0 so that refusedUntold() lists the slip. An empty text becomes "-", so
    // that a refused slip has some refusal text stored.
    return update(
        QStringLiteral("UPDATE journal_slips SET state = 'refused', refusal = :r, told = 0, "
                       "owner_pid = NULL WHERE slip_key = :k"),
        {{QStringLiteral("r"), text.isEmpty() ? QStringLiteral("-") : text}, {QStringLiteral("k"), key}},
        error);
}

// Leaves the state alone: the slip is still refused and still in refusedCount(), but
// refusedUntold() no longer lists it.
bool SaleJournal::markTold(const QString& key, QString* error)
{
    return update(QStringLiteral("UPDATE journal_slips SET told = 1 WHERE slip_key = :k"),
                  {{QStringLiteral("k"), key}}, error);
}

// Removes a slip altogether, whatever its state, so the caller has to know that it may go. Full,
// because a slip that came back after a power cut would be in pending() again and could be sent. A
// key that is not there deletes nothing and counts as success.
bool SaleJournal::withdraw(const QString& key, QString* error)
{
    return inTransaction(
        [&](QString* e) {
            for (const char* sql : {"DELETE FROM journal_lines WHERE 전표키 = :k",
                                    "DELETE FROM journal_slips WHERE slip_key = :k"}) {
                Statement& st = cached(QString::fromUtf8(sql));
                st.bindText(QStringLiteral("k"), key);
                if (!st.exec()) {
                    *e = st.lastError();
                    return false;
                }
            }
            return true;
        },
        Durability::Full, error);
}

JournalSlip SaleJournal::readSlip(const Statement& st) const
{
    return SlipFromColumns([&](int c) { return st.text(c); }, [&](int c) { return st.integer(c); });
}

// Replaces slip->rows with the stored lines of slip->key, each row in SaleColumns() order. No
// lines at all is a success with empty rows; false means the read failed, with the reason in
// m_error.
bool SaleJournal::readLines(JournalSlip* slip)
{
    Statement& st = cached(QStringLiteral("SELECT %1 FROM journal_lines WHERE 전표키 = :k ORDER BY 판매연번")
                               .arg(SaleColumns().join(QStringLiteral(", "))));
    st.bindText(QStringLiteral("k"), slip->key);
    if (!st.open()) {
        m_error = st.lastError();
        return false;
    }
    slip->rows.clear();
    const int columns = static_cast<int>(SaleColumns().size());
    for (; !st.eof(); st.next()) {
        QStringList row;
        row.reserve(columns);
        for (int c = 0; c < columns; ++c)
            row << st.text(c);
        slip->rows.append(row);
    }
    return true;
}

// Gives up to `limit` slips still to be sent, oldest first, with their lines. To read on, pass the
// seq of the last slip received as afterSeq: after 5, 6 and 9, passing 9 starts at the next one
// above it. Slips in Sending are included, so the caller has to look at the state. An empty list
// means that nothing waits only when *ok is true.
QList<JournalSlip> SaleJournal::pending(const QString& store, int limit, bool* ok, qint64 afterSeq)
{
    QList<JournalSlip> out;
    *ok = false;
    settle();
    if (!m_open)
        return out;
    // The batch's slips and their lines in one read (one snapshot), through a
    // query prepared once and read value by value: the sender reads every
    // slip it posts. Put in order here, which costs less than SQLite sorting
    // the wide rows. "Every store" is spelled '*'.
    if (!m_pendingRead) {
        QStringList slipColumns;
        for (const QString& c : QString::fromLatin1(kSlipColumns).split(QStringLiteral(", ")))
            slipColumns << QStringLiteral("s.") + c;
        QStringList lineColumns;
        for (const QString& c : SaleColumns())
            lineColumns << QStringLiteral("l.") + c;
        m_pendingRead.emplace(m_session.database());
        m_pendingRead->setForwardOnly(true);
        // LIMIT sits in the inner query so that it counts slips; after the join it would count
        // lines and could cut a slip in half. The LEFT JOIN keeps a slip that has no lines.
        if (!m_pendingRead->prepare(
                QStringLiteral("SELECT %1, %2 FROM (SELECT %3 FROM journal_slips WHERE state IN ('unsent', "
                               "'sending') AND (? = '*' OR store = ?) AND seq > ? ORDER BY seq LIMIT ?) s "
                               "LEFT JOIN journal_lines l ON l.전표키 = s.slip_key")
                    .arg(slipColumns.join(QStringLiteral(", ")), lineColumns.join(QStringLiteral(", ")),
                         QString::fromLatin1(kSlipColumns)))) {
            m_error = m_pendingRead->lastError().text();
            m_pendingRead.reset();
            return out;
        }
    }
    QSqlQuery& q = *m_pendingRead;
    // Bound twice, because positional placeholders cannot share one value.
    const QString stores = store.isEmpty() ? QStringLiteral("*") : store;
    q.bindValue(0, stores);
    q.bindValue(1, stores);
    q.bindValue(2, afterSeq);
    q.bindValue(3, limit);
    if (!q.exec()) {
        m_error = q.lastError().text();
        q.finish();
        return out;
    }
    const int slipColumnCount = 12;
    const int columns = static_cast<int>(SaleColumns().size());
    static const int keyColumn = SaleColumn(QStringLiteral("전표키"));
    static const int lineColumn = SaleColumn(QStringLiteral("판매연번"));
    // Maps a seq to its index in `out`. The join repeats the slip's columns for each line and
    // promises no order, so lines of one slip may arrive apart. An index stays right while `out`
    // grows, where a pointer would not; the sort comes only after the last use.
    QHash<qint64, qsizetype> bySeq;
    while (q.next()) {
        const qint64 seq = q.value(0).toLongLong();
        auto slip = bySeq.constFind(seq);
        if (slip == bySeq.cend()) {
            slip = bySeq.insert(seq, out.size());
            out.append(SlipFromColumns([&](int c) { return q.value(c).toString(); },
                                       [&](int c) { return q.value(c).toLongLong(); }));
        }
        // A slip without lines has NULL line columns (the key among them).
        if (q.isNull(slipColumnCount + keyColumn))
            continue;
        QStringList row;
        row.reserve(columns);
        for (int c = 0; c < columns; ++c)
            row << q.value(slipColumnCount + c).toString();
        out[*slip].rows.append(std::move(row));
    }
    // next() also returns false on an error, so the loop's end alone does not prove that
    // everything was read. The error is looked at before finish(), which resets it, and a partial
    // batch is dropped because a slip in it could lack lines.
    const bool read = !q.lastError().isValid();
    if (!read)
        m_error = q.lastError().text();
    q.finish();
    if (!read)
        return {};
    std::sort(out.begin(), out.end(),
              [](const JournalSlip& a, const JournalSlip& b) { return a.seq < b.seq; });
    // 판매연번 is compared as text, as the ORDER BY of readLines() does on its TEXT column, so both
    // give the same line order.
    for (JournalSlip& s : out)
        std::sort(s.rows.begin(), s.rows.end(),
                  [](const QStringList& a, const QStringList& b) { return a[lineColumn] < b[lineColumn]; });
    *ok = true;
    return out;
}

QList<JournalSlip> SaleJournal::all(bool* ok)
{
    QList<JournalSlip> out;
    *ok = false;
    // The statement below does not come from cached(), so the wait for queued writes has to be
    // made here. The slips come in every state and without their lines; load() reads those.
    settle();
    if (!m_open)
        return out;
    Statement st(
        m_session,
        QStringLiteral("SELECT %1 FROM journal_slips ORDER BY seq").arg(QString::fromLatin1(kSlipColumns)));
    if (!st.open()) {
        m_error = st.lastError();
        return out;
    }
    for (; !st.eof(); st.next())
        out.append(readSlip(st));
    *ok = true;
    return out;
}

// Fills *slip with the head and its lines. False covers a journal that is not open, a key that is
// not stored and a failed read; only the last sets m_error. If the lines cannot be read the head
// is already in *slip, so do not use it after false.
bool SaleJournal::load(const QString& key, JournalSlip* slip)
{
    if (!m_open)
        return false;
    Statement& st = cached(QStringLiteral("SELECT %1 FROM journal_slips WHERE slip_key = :k")
                               .arg(QString::fromLatin1(kSlipColumns)));
    st.bindText(QStringLiteral("k"), key);
    if (!st.open()) {
        m_error = st.lastError();
        return false;
    }
    if (st.eof())
        return false;
    *slip = readSlip(st);
    return readLines(slip);
}

// `where` becomes part of the SQL, so it has to be fixed text, with values passed in `binds`.
// COUNT(*) always gives one row, hence no check for the end. A failed read returns 0 as well, and
// only *ok tells it from a real zero.
int SaleJournal::countOf(const QString& where, const QList<std::pair<QString, QString>>& binds, bool* ok,
                         QString* error)
{
    Statement& st = cached(QStringLiteral("SELECT COUNT(*) FROM journal_slips WHERE ") + where);
    for (const auto& [name, value] : binds)
        st.bindText(name, value);
    const bool opened = st.open();
    if (ok)
        *ok = opened;
    if (!opened) {
        *error = st.lastError();
        return 0;
    }
    return static_cast<int>(st.integer(0));
}

int SaleJournal::unsentCount(const QString& store, bool* ok)
{
    if (!m_open) {
        if (ok)
            *ok = false;
        return 0;
    }
    // "*" stands for every store, chosen by an empty `store`; :s appears twice in the condition
    // and is bound once by name.
    return countOf(QStringLiteral("state IN ('unsent', 'sending') AND (:s = '*' OR store = :s)"),
                   {{QStringLiteral("s"), store.isEmpty() ? QStringLiteral("*") : store}}, ok, &m_error);
}

// Takes one store and one day as they are; an empty store does not mean every store here.
int SaleJournal::unsentCountOn(const QString& store, const QString& date, bool* ok)
{
    if (!m_open) {
        if (ok)
            *ok = false;
        return 0;
    }
    return countOf(QStringLiteral("state IN ('unsent', 'sending') AND store = :s AND sale_date = :d"),
                   {{QStringLiteral("s"), store}, {QStringLiteral("d"), date}}, ok, &m_error);
}

// Reads the three numbers in one pass, so they belong to the same moment. With 2 unsent, 1 sending
// and 3 refused slips, one of them untold, the result is 3, 3 and 1. On failure the outputs keep
// their values.
bool SaleJournal::counts(const QString& store, int* unsent, int* refused, int* untold)
{
    if (!m_open)
        return false;
    // SUM over no rows is NULL, which COALESCE turns into 0 for a store with nothing waiting.
    // Posted slips are left out by the WHERE, which the index on state and store can serve.
    Statement& st = cached(QStringLiteral(
        "SELECT COALESCE(SUM(CASE WHEN state IN ('unsent', 'sending') THEN 1 ELSE 0 END), 0), "
        "COALESCE(SUM(CASE WHEN state = 'refused' THEN 1 ELSE 0 END), 0), "
        "COALESCE(SUM(CASE WHEN state = 'refused' AND told = 0 THEN 1 ELSE 0 END), 0) FROM journal_slips "
        "WHERE state IN ('unsent', 'sending', 'refused') AND store = :s"));
    st.bindText(QStringLiteral("s"), store);
    if (!st.open()) {
        m_error = st.lastError();
        return false;
    }
    *unsent = static_cast<int>(st.integer(0));
    *refused = static_cast<int>(st.integer(1));
    *untold = static_cast<int>(st.integer(2));
    return true;
}

int SaleJournal::refusedCount(const QString& store, bool* ok)
{
    if (!m_open) {
        if (ok)
            *ok = false;
        return 0;
    }
    return countOf(QStringLiteral("state = 'refused' AND (:s = '*' OR store = :s)"),
                   {{QStringLiteral("s"), store.isEmpty() ? QStringLiteral("*") : store}}, ok, &m_error);
}

// Gives the heads only; rows stay empty, since a notice needs no lines. An untold slip is listed
// again at each call until markTold().
QList<JournalSlip> SaleJournal::refusedUntold(const QString& store, bool* ok)
{
    QList<JournalSlip> out;
    *ok = false;
    if (!m_open)
        return out;
    Statement& st = cached(QStringLiteral("SELECT %1 FROM journal_slips WHERE state = 'refused' AND told = 0 "
                                          "AND (:s = '*' OR store = :s) ORDER BY seq")
                               .arg(QString::fromLatin1(kSlipColumns)));
    st.bindText(QStringLiteral("s"), store.isEmpty() ? QStringLiteral("*") : store);
    if (!st.open()) {
        m_error = st.lastError();
        return out;
    }
    for (; !st.eof(); st.next())
        out.append(readSlip(st));
    *ok = true;
    return out;
}

// Picks the larger of the caller's number and one past the highest among the slips still waiting
// for that store and day. With knownNext "0007" and "0009" waiting the result is "0010"; with
// nothing waiting it stays "0007". The number is not reserved: it counts as used only once a slip
// with it is stored.
QString SaleJournal::nextProvisional(const QString& store, const QString& date, const QString& knownNext)
{
    bool isNumber = false;
    qint64 next = knownNext.trimmed().toLongLong(&isNumber);
    // Text that is no number, or one below 1, starts the count at 1.
    if (!isNumber || next < 1)
        next = 1;
    if (!m_open)
        return no4(next);
    Statement& st = cached(QStringLiteral("SELECT MAX(provisional_no) FROM journal_slips "
                                          "WHERE state IN ('unsent', 'sending') AND store = :s AND "
                                          "sale_date = :d"));
    st.bindText(QStringLiteral("s"), store);
    st.bindText(QStringLiteral("d"), date);
    if (st.open() && !st.eof()) {
        // With no slip waiting MAX is NULL and gives no number, so `next` stays as it was. A
        // failed read ends the same way: a number always comes back.
        const qint64 highest = st.text(0).trimmed().toLongLong(&isNumber);
        if (isNumber)
            next = std::max(next, highest + 1);
    }
    return no4(next);
}

// Marks a key as in use within this process. Nothing is written to the journal, so holds end with
// the program. It is a set and not a counter: after two calls for one key, a single releaseKey()
// frees it.
void SaleJournal::holdKey(const QString& key)
{
    const QMutexLocker lock(&g_heldMutex);
    g_held.insert(key);
}

void SaleJournal::releaseKey(const QString& key)
{
    const QMutexLocker lock(&g_heldMutex);
    g_held.remove(key);
}

// The answer holds only for the moment of the call; another thread may hold or release the key
// right after.
bool SaleJournal::isHeld(const QString& key)
{
    const QMutexLocker lock(&g_heldMutex);
    return g_held.contains(key);
}

} // namespace pos::journal
