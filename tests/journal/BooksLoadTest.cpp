// The books under load: four counters of two stores, each its own connection
// under its store's own login, and head office beside them, write thousands
// of documents of every kind at once (on PostgreSQL each on a thread of its
// own; on SQLite, which lets one writer in at a time, taking turns): slips
// posted at once, slips taken offline and sent late, slips sent twice,
// transfers sent, re-saved, deleted, received and their receipts cancelled,
// head office's shipments, returns and re-purchases, changed and deleted,
// and its confirmed counts. Afterwards pos-admin books check finds nothing,
// and every product's stock in every store is what the test itself summed
// from what each statement did. And a slip whose connection is killed during
// its COMMIT, whichever way it ends, leaves books that match the documents.
#include "PgCluster.h"
#include "PgProxy.h"
#include "TestDatabase.h"

#include "db/Books.h"
#include "db/Session.h"
#include "db/Statement.h"
#include "journal/JournalSlip.h"
#include "journal/SlipPoster.h"

#include <QMutex>
#include <QSqlError>
#include <QSqlQuery>

#include <iostream>
#include <map>
#include <random>
#include <thread>

using namespace pos::db;
using namespace pos::journal;

namespace {

// One product in one colour and size. The size position is written to the documents but is no part
// of key(), so variants read back without it still meet the same ledger entry.
struct LoadVariant
{
    QString style, colour, size, position;
    // Gives, for instance, MJ240001-10-095. The stock queries at the end of the load test join
    // their columns in this same form, so the two must change together.
    QString key() const { return style + QLatin1Char('-') + colour + QLatin1Char('-') + size; }
};

// Builds 6 styles x 2 colours x 3 sizes = 36 variants. The first is MJ240001, colour 10, size 095
// at position 02; sizes 100 and 105 take positions 03 and 04. Few products for thousands of
// documents means that writers often meet on the same stock rows.
QList<LoadVariant> LoadVariants()
{
    QList<LoadVariant> v;
    const char* sizes[] = {"095", "100", "105"};
    for (int s = 1; s <= 6; ++s)
        for (const char* colour : {"10", "20"})
            for (int z = 0; z < 3; ++z)
                v.append({QStringLiteral("MJ24%1").arg(s, 4, 10, QLatin1Char('0')),
                          QString::fromLatin1(colour), QString::fromLatin1(sizes[z]),
                          QStringLiteral("0%1").arg(z + 2)});
    return v;
}

// Pads with zeros but does not cut: 7 becomes 0007, 5001 stays as it is, and a number wider than
// the field comes out longer.
QString LoadNo(int n, int width = 4)
{
    return QStringLiteral("%1").arg(n, width, 10, QLatin1Char('0'));
}

// A slip as the counter's journal keeps it, and one line more of it.
JournalSlip NewLoadSlip(const QString& store, const QString& date)
{
    JournalSlip s;
    // The key is made once, with the slip. Sending the same JournalSlip again carries the same
    // key, which is how a repeat is recognised.
    s.key = NewSlipKey();
    s.store = store;
    s.date = date;
    return s;
}

// Quantity and amount stay positive for a refund as well; 작업구분 = 1 alone marks it. The direction
// of the stock movement is worked out by the caller.
void AddLoadLine(JournalSlip* s, const LoadVariant& v, bool refund, qint64 qty, const QString& customer)
{
    // Has a cell for every sale column, so the columns not named below stay empty.
    QStringList row(SaleColumns().size());
    // The line number comes from the rows already in the slip, 0001 for the first, so the row must
    // be appended after this list is built.
    const std::pair<const char*, QString> values[] = {
        {"판매일자", s->date},
        {"매장코드", s->store},
        {"판매연번", LoadNo(static_cast<int>(s->rows.size()) + 1)},
        {"작업구분", refund ? QStringLiteral("1") : QStringLiteral("0")},
        {"판매구분", QStringLiteral("0")},
        {"품번", v.style},
        {"색상", v.colour},
        {"사이즈", v.size},
        {"사이즈위치", v.position},
        {"판매수량", QString::number(qty)},
        {"실판매금액", QString::number(qty * 50000)},
        {"고객코드", customer},
    };
    // Cells are found by column name, so the order of SaleColumns() does not matter here.
    for (const auto& [column, value] : values)
        row[SaleColumn(QString::fromUtf8(column))] = value;
    s->rows << row;
}

// What one writer did to the stock: per store and product, summed.
struct StockLedger
{
    // Quantities are signed: goods coming in are positive, goods going out negative. A missing
    // entry starts at 0.
    std::map<QString, qint64> stock; // "store product" -> quantity
    void add(const QString& store, const LoadVariant& v, qint64 qty) { stock[store + ' ' + v.key()] += qty; }
};

// The documents written, per kind, over every writer.
struct LoadCounts
{
    int slips = 0, transfers = 0, receipts = 0, shipments = 0, counts = 0;
    // These are parts of the totals above, not extra documents: late and twice belong to slips,
    // resaved and deleted to transfers, cancelled to receipts, and changed to shipments.
    int late = 0, twice = 0, resaved = 0, deleted = 0, cancelled = 0, changed = 0;
};

// One writer: a counter of a store, or head office. Its session is made and
// used on the thread that runs it.
class LoadWriter
{
public:
    LoadWriter(const DbConfig& config, const QString& store, int counter, quint32 seed, int quota)
        : m_config(config), m_store(store), m_other(store == QLatin1String("A1001") ? "A1002" : "A1001"),
          m_counter(counter), m_rng(seed), m_quota(quota)
    {}

    // Runs `steps` operations (all that are left when `steps` is 0).
    bool run(int steps = 0)
    {
        // Connects on the first call and not in the constructor, because a Qt database connection
        // may be used only from the thread that made it, and the writers are constructed on the
        // main thread. Later calls go on with the same session.
        if (!m_session) {
            m_session = std::make_unique<Session>();
            if (!m_session->connect(m_config))
                return fail(QStringLiteral("connect: ") + m_session->lastError());
            m_poster = std::make_unique<SlipPoster>(*m_session);
        }
        for (int i = 0; (steps == 0 || i < steps) && !finished(); ++i)
            if (!(m_store.isEmpty() ? headOffice() : counter()))
                return false;
        // Slips still held back when the quotas are met are sent now. They come on top of the
        // quota, which is why the test expects at least, not exactly, the planned number.
        if (finished())
            return flushLate();
        return true;
    }
    bool finished() const
    {
        // The quotas are per kind, and each writer is measured by the kinds it writes: head office
        // by shipments and counts, a counter by slips, transfers and receipts.
        if (m_store.isEmpty())
            return m_counts.shipments >= m_quota && m_counts.counts >= m_quota;
        return m_counts.slips >= m_quota && m_counts.transfers >= m_quota && m_counts.receipts >= m_quota;
    }
    void release()
    {
        // The poster was built on the session, so it goes first. In the parallel run this is
        // called on the writer's own thread, where the connection was made.
        m_poster.reset();
        m_session.reset();
    }
    const StockLedger& ledger() const { return m_ledger; }
    const LoadCounts& counts() const { return m_counts; }
    const QString& error() const { return m_error; }

private:
    // Both ends are included; pick(1, 3) gives 1, 2 or 3.
    int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(m_rng); }
    bool chance(int percent) { return pick(1, 100) <= percent; }
    const LoadVariant& variant() { return m_variants[pick(0, static_cast<int>(m_variants.size()) - 1)]; }
    // Stops at the 28th, so each day drawn is valid, and the documents of all writers fall into
    // one month.
    QString date() { return QStringLiteral("202612%1").arg(pick(1, 28), 2, 10, QLatin1Char('0')); }
    // Returns false whatever happens, so a caller can record the error and give up in one
    // statement. run() passes that false on, and the test stops with this text.
    bool fail(const QString& what)
    {
        m_error = QStringLiteral("%1 %2: %3")
                      .arg(m_store.isEmpty() ? QStringLiteral("본사") : m_store)
                      .arg(m_counter)
                      .arg(what);
        return false;
    }
    bool exec(const QString& sql, QSqlQuery* q = nullptr)
    {
        QSqlQuery own(m_session->database());
        // Uses the caller's query when it wants to read returned rows, else one that ends with
        // this call.
        QSqlQuery& query = q ? *q : own;
        if (query.exec(sql))
            return true;
        return fail(sql.left(60) + QStringLiteral(": ") + query.lastError().text());
    }

    // --- a counter ----------------------------------------------------------------

    bool counter()
    {
        // Draws a kind of work and falls through to the next when its quota is met. With slips
        // full and a 1 drawn, a receipt is tried next. If receipts are full too, the last line
        // picks what is left; run() has checked finished(), so some kind is still open.
        const int what = pick(1, 3);
        if (what == 1 && m_counts.slips < m_quota)
            return sale();
        if (what == 2 && m_counts.transfers < m_quota)
            return transfer();
        if (m_counts.receipts < m_quota)
            return receiptOrCancel();
        return m_counts.slips < m_quota ? sale() : transfer();
    }

    JournalSlip slip(QList<std::pair<LoadVariant, qint64>>* lines)
    {
        JournalSlip s = NewLoadSlip(m_store, date());
        // Drawn once for the slip, so all its lines carry the same customer or none.
        const QString customer = chance(30) ? m_store + QStringLiteral("-0001") : QString();
        const int n = pick(1, 3);
        for (int l = 1; l <= n; ++l) {
            const LoadVariant& v = variant();
            const bool isRefund = chance(15);
            const qint64 qty = pick(1, 2);
            AddLoadLine(&s, v, isRefund, qty, customer);
            // The list holds the effect on stock next to the slip: a sale of 2 is noted as -2, a
            // refund of 2 as +2.
            lines->append({v, isRefund ? qty : -qty});
        }
        return s;
    }

    bool post(const JournalSlip& s, const QList<std::pair<LoadVariant, qint64>>& lines)
    {
        // The ledger is touched only after the poster reports Posted, so it sums what was stored
        // and not what was tried.
        const SlipPoster::Result r = m_poster->post(s, QString(), false);
        if (r.outcome != SlipPoster::Outcome::Posted)
            return fail(QStringLiteral("slip not posted: ") + r.error);
        for (const auto& [v, qty] : lines)
            m_ledger.add(m_store, v, qty);
        ++m_counts.slips;
        // Sent twice (a counter that did not hear its commit): stored once.
        if (chance(5)) {
            // The same slip with the same key must come back as AlreadyStored with the number
            // given the first time. The ledger is not changed for it, so a second booking would
            // show up as a stock difference at the end.
            const SlipPoster::Result again = m_poster->post(s, QString(), false);
            if (again.outcome != SlipPoster::Outcome::AlreadyStored || again.number != r.number)
                return fail(QStringLiteral("a slip sent twice was not refused by its key"));
            ++m_counts.twice;
        }
        return true;
    }

    bool sale()
    {
        QList<std::pair<LoadVariant, qint64>> lines;
        const JournalSlip s = slip(&lines);
        // Taken while the server was out of reach: it goes with a later slip.
        if (chance(15)) {
            // Nothing is counted yet; the slip enters the ledger and the totals when flushLate()
            // posts it.
            m_late.append({s, lines});
            return true;
        }
        if (!post(s, lines))
            return false;
        // After a posted slip there is a 30 percent chance that the held ones follow, so late
        // slips land between newer ones and not just at the end.
        return m_late.isEmpty() || !chance(30) || flushLate();
    }

    bool flushLate()
    {
        // Oldest first. post() counts the slip itself, so only the late total is added here.
        while (!m_late.isEmpty()) {
            const auto [s, lines] = m_late.takeFirst();
            if (!post(s, lines))
                return false;
            ++m_counts.late;
        }
        return true;
    }

    QString transferValues(const QString& date, int number, int line, const LoadVariant& v, qint64 qty)
    {
        // The nine strings are put in by one arg() call, which leaves %10 for the quantity. Places
        // %4 and %5 appear twice: the receiving number and line start out equal to the sending
        // ones, and 인수증구분 starts as '0', open.
        return QStringLiteral("('%1', '%2', '%3', '%4', '%5', '%4', '%5', '%6', '%7', '%8', '%9', '0', %10, "
                              "60000, 55000, '0', '%1')")
            .arg(date, m_store, m_other, LoadNo(number), LoadNo(line), v.style, v.colour, v.position, v.size)
            .arg(qty);
    }

    // A new transfer slip, line by line in one transaction; now and then an
    // earlier one re-saved or deleted while none of its lines is received.
    bool transfer()
    {
        if (!m_sent.isEmpty() && chance(20))
            return resaveOrDelete();
        const QString d = date();
        // Keeps the two counters of a store apart without asking the server: on a given day
        // counter 0 numbers from 0001 and counter 1 from 5001. This holds while a counter sends
        // fewer than 5000 new transfers a day, far above the quota of 500.
        const int number = ++m_numbers[d] + m_counter * 5000;
        if (!m_session->begin())
            return fail(m_session->lastError());
        const int n = pick(1, 3);
        for (int l = 1; l <= n; ++l) {
            const LoadVariant& v = variant();
            const qint64 qty = pick(1, 3);
            if (!insertTransferLine(d, number, l, v, qty))
                return false;
            // Entered before the commit, which is enough here: a failed insert or commit ends the
            // writer and fails the test, so the ledger is not used after that.
            m_ledger.add(m_store, v, -qty);
        }
        if (!m_session->commit())
            return fail(m_session->lastError());
        // The number of lines is kept so that resaveOrDelete() can tell whether all of them are
        // still open.
        m_sent.append({d, number, n});
        ++m_counts.transfers;
        return true;
    }

    bool insertTransferLine(const QString& d, int number, int line, const LoadVariant& v, qint64 qty)
    {
        return exec(QStringLiteral(
                        "INSERT INTO 영업수평이동 (발생일자, 반출매장코드, 반입매장코드, 반출번호, 반출연번, "
                        "반입번호, 반입연번, 품번, 색상, 사이즈위치, 사이즈, 판매구분, 이동수량, "
                        "반출현판매단가, 반입현판매단가, 인수증구분, 처리일자) VALUES ") +
                    transferValues(d, number, line, v, qty));
    }

    // A line-by-line receipt first locks the slip's rows in the order the
    // sender's delete takes them (the receipt screen locks the sender's day
    // the same way): in other orders the two would deadlock on the rows.
    bool lockSlip(const QString& date, const QString& sender, const QString& number)
    {
        // SQLite has no FOR UPDATE, and it lets one writer in at a time, so there is no row order
        // to agree on.
        if (m_session->dialect().kind() != Dialect::Kind::PostgreSQL)
            return true;
        return exec(QStringLiteral("SELECT 1 FROM 영업수평이동 WHERE 발생일자 = '%1' AND 반출매장코드 = '%2' "
                                   "AND 반출번호 = '%3' ORDER BY 반출번호, 반출연번, 반입매장코드 FOR UPDATE")
                        .arg(date, sender, number));
    }

    // The quantities per product of rows a statement returned (RETURNING 품번, 색상, 사이즈, 이동수량).
    QList<std::pair<LoadVariant, qint64>> returned(QSqlQuery& q)
    {
        // Reads by position, so every statement passed in must return 품번, 색상, 사이즈 and 이동수량 in that
        // order. Rows the statement did not touch are absent, which keeps the ledger right when
        // two counters go for the same slip.
        QList<std::pair<LoadVariant, qint64>> rows;
        while (q.next()) {
            LoadVariant v{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), QString()};
            rows.append({v, q.value(3).toLongLong()});
        }
        return rows;
    }

    bool resaveOrDelete()
    {
        const int i = pick(0, static_cast<int>(m_sent.size()) - 1);
        // A copy of the entry; the list itself changes only after the commit.
        const Sent s = m_sent[i];
        if (!m_session->begin())
            return fail(m_session->lastError());
        // On the server a store holds no DELETE on the shared table: it reads
        // its open lines and removes them through the server's function, as
        // the transfer screen does; the function locks the lines in the order
        // a receipt takes them. A line received in between is not deleted,
        // and then the counts differ.
        const bool server = m_session->dialect().kind() == Dialect::Kind::PostgreSQL;
        const QString open =
            QStringLiteral("FROM 영업수평이동 WHERE 발생일자 = '%1' AND 반출매장코드 = '%2' AND "
                           "반출번호 = '%3' AND 인수증구분 = '0'")
                .arg(s.date, m_store, LoadNo(s.number));
        // SQLite deletes the open lines and returns them in one statement. On the server this only
        // reads them, and the function below does the deleting, so there the lines can still
        // change in between.
        QSqlQuery q(m_session->database());
        if (!exec((server ? QStringLiteral("SELECT 품번, 색상, 사이즈, 이동수량 ")
                          : QStringLiteral("DELETE ")) +
                      open + (server ? QString() : QStringLiteral(" RETURNING 품번, 색상, 사이즈, 이동수량")),
                  &q))
            return false;
        const auto gone = returned(q);
        if (server) {
            QSqlQuery d(m_session->database());
            if (!exec(QStringLiteral("SELECT pos_delete_transfer('%1', '%2', '%3', NULL)")
                          .arg(m_store, s.date, LoadNo(s.number)),
                      &d) ||
                !d.next())
                return fail(QStringLiteral("pos_delete_transfer"));
            // The function's number is compared with the lines just read. If another writer
            // received one of them meanwhile, the quantities in hand are no longer what was
            // deleted, so everything is undone.
            if (d.value(0).toInt() != gone.size()) {
                m_session->rollback();
                return true;
            }
        }
        // A line received meanwhile: the slip can no longer be changed.
        if (gone.size() != s.lines) {
            // A slip sent with 3 lines, of which one is received, gives 2 here and is left alone.
            // Losing that race is normal, so the result is true; neither the ledger nor a counter
            // has been touched, and the slip may be drawn again later.
            m_session->rollback();
            return true;
        }
        // Collects the effect apart from the ledger until the commit has succeeded. Deleting an
        // old line of 3 gives +3 and saving a new one of 1 for the same product gives -1, so that
        // product ends at +2.
        StockLedger change;
        for (const auto& [v, qty] : gone)
            change.add(m_store, v, qty);
        const bool resave = chance(60);
        int lines = 0;
        if (resave) {
            lines = pick(1, 3);
            // The new lines are numbered from 1 again under the old slip number, which works
            // because every old line was removed in this same transaction.
            for (int l = 1; l <= lines; ++l) {
                const LoadVariant& v = variant();
                const qint64 qty = pick(1, 3);
                if (!insertTransferLine(s.date, s.number, l, v, qty))
                    return false;
                change.add(m_store, v, -qty);
            }
        }
        if (!m_session->commit())
            return fail(m_session->lastError());
        for (const auto& [key, qty] : change.stock)
            m_ledger.stock[key] += qty;
        if (resave) {
            // The next attempt compares against this number, so it has to follow the slip as it
            // now stands.
            m_sent[i].lines = lines;
            ++m_counts.resaved;
        } else {
            m_sent.removeAt(i);
            ++m_counts.deleted;
        }
        // Both a re-saved and a deleted slip count towards the transfer quota.
        ++m_counts.transfers;
        return true;
    }

    // A slip addressed to the store received line by line, as the transfer-in
    // screen does; or a received one cancelled.
    // The store's slips in a receipt state: '0' open, '1' received.
    bool slipsIn(const char* state, QList<QStringList>* slips)
    {
        QSqlQuery q(m_session->database());
        if (!exec(QStringLiteral(
                      "SELECT 발생일자, 반출매장코드, 반출번호 FROM 영업수평이동 WHERE 반입매장코드 = '%1' "
                      "AND 인수증구분 = '%2' GROUP BY 발생일자, 반출매장코드, 반출번호 ORDER BY 발생일자, "
                      "반출번호 LIMIT 40")
                      .arg(m_store, QString::fromLatin1(state)),
                  &q))
            return false;
        // The caller may ask twice with the same list, for the other state when the first gave
        // nothing, so old entries have to go.
        slips->clear();
        while (q.next())
            slips->append({q.value(0).toString(), q.value(1).toString(), q.value(2).toString()});
        return true;
    }

    bool receiptOrCancel()
    {
        bool cancel = chance(25);
        QList<QStringList> slips;
        if (!slipsIn(cancel ? "1" : "0", &slips))
            return false;
        if (slips.isEmpty()) {
            // When there is nothing in the state drawn, the other one is tried: with no slip
            // received yet, a cancellation turns into a receipt.
            cancel = !cancel;
            if (!slipsIn(cancel ? "1" : "0", &slips))
                return false;
        }
        // Nothing sent to the store yet: other work first, or a moment's wait.
        if (slips.isEmpty()) {
            if (m_counts.slips < m_quota)
                return sale();
            if (m_counts.transfers < m_quota)
                return transfer();
            // This counter has done its own slips and transfers and depends on the other store to
            // send something. Returning true without counting makes run() ask again, and the pause
            // keeps it from flooding the server.
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            return true;
        }
        QSqlQuery q(m_session->database());
        const QStringList slip = slips[pick(0, static_cast<int>(slips.size()) - 1)];
        const QString where =
            QStringLiteral(
                " WHERE 발생일자 = '%1' AND 반출매장코드 = '%2' AND 반출번호 = '%3' AND 반입매장코드 = '%4'")
                .arg(slip[0], slip[1], slip[2], m_store);
        // Choosing the slip happened outside this transaction, so its state may have changed
        // since. The updates below therefore test 인수증구분 again.
        if (!m_session->begin() || !lockSlip(slip[0], slip[1], slip[2]))
            return fail(m_session->lastError());
        StockLedger change;
        if (cancel) {
            // The condition on '1' limits the update to lines still received. If the store's other
            // counter cancelled the slip first, no row comes back and the stock change is empty,
            // so nothing is taken off twice.
            if (!exec(QStringLiteral("UPDATE 영업수평이동 SET 인수증구분 = '0', 반입일자 = NULL") + where +
                          QStringLiteral(" AND 인수증구분 = '1' RETURNING 품번, 색상, 사이즈, 이동수량"),
                      &q))
                return false;
            for (const auto& [v, qty] : returned(q))
                change.add(m_store, v, -qty);
        } else {
            // The receipt falls 0 to 3 days after the sending date, but not past the 28th: a slip
            // of 20261227 with 3 drawn is received on 20261228.
            const QString received =
                slip[0].left(6) + QStringLiteral("%1").arg(qMin(28, slip[0].right(2).toInt() + pick(0, 3)), 2,
                                                           10, QLatin1Char('0'));
            // Transfers here have at most three lines. For a shorter slip the missing line numbers
            // match no row and add nothing.
            for (int line = 1; line <= 3; ++line) {
                if (!exec(QStringLiteral("UPDATE 영업수평이동 SET 인수증구분 = '1', 반입일자 = '%1'")
                                  .arg(received) +
                              where +
                              QStringLiteral(
                                  " AND 반출연번 = '%1' AND 인수증구분 = '0' RETURNING 품번, 색상, 사이즈, "
                                  "이동수량")
                                  .arg(LoadNo(line)),
                          &q))
                    return false;
                for (const auto& [v, qty] : returned(q))
                    change.add(m_store, v, qty);
            }
        }
        if (!m_session->commit())
            return fail(m_session->lastError());
        for (const auto& [key, qty] : change.stock)
            m_ledger.stock[key] += qty;
        // A cancellation counts as a receipt too, and one that found nothing left to change still
        // uses up its turn.
        ++m_counts.receipts;
        if (cancel)
            ++m_counts.cancelled;
        return true;
    }

    // --- head office -----------------------------------------------------------------

    bool headOffice()
    {
        // Tosses a coin while both quotas are open. Once the counts are done it is always a
        // shipment, and once the shipments are done always a count.
        if (m_counts.shipments < m_quota && (m_counts.counts >= m_quota || chance(50)))
            return shipment();
        return count();
    }

    // Remembers what a booked line did to the stock, so that it can be undone later. The sign is 1
    // for a shipment into the store and -1 for a return out of it.
    struct Booked
    {
        QString store, date, number;
        LoadVariant variant;
        qint64 qty;
        int sign;
    };

    bool shipment()
    {
        // Now and then a booked line changed or taken back.
        if (!m_booked.isEmpty() && chance(10)) {
            const int i = pick(0, static_cast<int>(m_booked.size()) - 1);
            const Booked b = m_booked[i];
            const QString where =
                QStringLiteral(" WHERE 출고일자 = '%1' AND 매장코드 = '%2' AND 출고번호 = '%3'")
                    .arg(b.date, b.store, b.number);
            // First takes the whole old effect back, then adds the new one if the line is changed
            // and not deleted. A return of 4 changed to 1 gives +4 and then -1, so the store gains
            // 3.
            m_ledger.add(b.store, b.variant, -b.sign * b.qty);
            if (chance(50)) {
                const qint64 qty = pick(1, 4);
                if (!exec(QStringLiteral("UPDATE 영업출고반품 SET 출고수량 = %1").arg(qty) + where))
                    return false;
                m_ledger.add(b.store, b.variant, b.sign * qty);
                // Must follow the stored quantity, or the next change to this line would take back
                // the wrong amount.
                m_booked[i].qty = qty;
            } else {
                if (!exec(QStringLiteral("DELETE FROM 영업출고반품") + where))
                    return false;
                m_booked.removeAt(i);
            }
            ++m_counts.changed;
            ++m_counts.shipments;
            return true;
        }
        const QString store = chance(50) ? QStringLiteral("A1001") : QStringLiteral("A1002");
        const int work = chance(75) ? 0 : 1;
        // Values 1 and 2 mark about a fifth of the lines as re-purchases. They do not alter the
        // expected stock: the ledger goes by 작업구분 alone.
        const int rebuy = chance(80) ? 0 : pick(1, 2);
        const LoadVariant& v = variant();
        const qint64 qty = pick(1, 6);
        // The number rises across all days and both stores, so date, store and number together
        // name exactly one line for the update or delete that may follow.
        const Booked b{store, date(), LoadNo(++m_shipmentNo), v, qty, work == 0 ? 1 : -1};
        if (!exec(
                QStringLiteral(
                    "INSERT INTO 영업출고반품 (출고일자, 매장코드, 출고번호, 출고연번, 작업구분, 재매입구분, "
                    "품번, 색상, 사이즈위치, 사이즈, 출고수량, 현판매단가, 공급금액) VALUES ('%1', '%2', "
                    "'%3', '0001', '%4', '%5', '%6', '%7', '%8', '%9', %10, 60000, 40000)")
                    .arg(b.date, store, b.number)
                    .arg(work)
                    .arg(rebuy)
                    .arg(v.style, v.colour, v.position, v.size)
                    .arg(qty)))
            return false;
        m_ledger.add(store, v, b.sign * qty);
        m_booked.append(b);
        ++m_counts.shipments;
        return true;
    }

    bool count()
    {
        const QString store = chance(50) ? QStringLiteral("A1001") : QStringLiteral("A1002");
        const LoadVariant& v = variant();
        const qint64 adjustment = pick(-2, 2);
        // A fifth of the counts are entered unconfirmed and confirmed by a second statement. That
        // one updates every open count, which is just this one, since head office is the only
        // writer of counts and confirms it at once.
        const bool later = chance(20);
        const QString d = date();
        if (!exec(
                QStringLiteral(
                    "INSERT INTO 영업재고실사누계 (실사일자, 거래처구분, 거래처코드, 품번, 색상, 사이즈위치, "
                    "조정수량, 확정여부) VALUES ('%1', 'M', '%2', '%3', '%4', '%5', %6, '%7')")
                    .arg(d, store, v.style, v.colour, v.position)
                    .arg(adjustment)
                    .arg(later ? 0 : 1)))
            return false;
        // Confirmed afterwards: it moves the stock then.
        if (later && !exec(QStringLiteral("UPDATE 영업재고실사누계 SET 확정여부 = '1' WHERE 확정여부 = '0'")))
            return false;
        // An adjustment is taken off the stock: 2 lowers it by 2, and -2 raises it by 2. An
        // adjustment of 0 is written as well and must move nothing.
        m_ledger.add(store, v, -adjustment);
        ++m_counts.counts;
        return true;
    }

    // A transfer slip this writer has sent and not deleted. It may have been received since; that
    // comes out when a change is tried.
    struct Sent
    {
        QString date;
        int number;
        int lines;
    };

    DbConfig m_config;
    QString m_store; // empty: head office
    QString m_other;
    int m_counter;
    std::mt19937 m_rng;
    int m_quota;
    std::unique_ptr<Session> m_session;
    // Declared after the session, so that it is destroyed before it even where release() was not
    // called.
    std::unique_ptr<SlipPoster> m_poster;
    const QList<LoadVariant> m_variants = LoadVariants();
    // Each held slip together with its signed stock effect, which enters the ledger once the slip
    // is posted.
    QList<std::pair<JournalSlip, QList<std::pair<LoadVariant, qint64>>>> m_late;
    std::map<QString, int> m_numbers;
    QList<Sent> m_sent;
    QList<Booked> m_booked;
    int m_shipmentNo = 0;
    StockLedger m_ledger;
    LoadCounts m_counts;
    QString m_error;
};

class BooksLoad : public DbTest
{
protected:
    QString loginStore() const override { return QStringLiteral("A1001"); }
    void SetUp() override
    {
        DbTest::SetUp();
        // A fatal assertion in the base SetUp() only returns from that function, so without this
        // check the inserts would run on a set-up that failed.
        if (HasFatalFailure())
            return;
        for (const char* store : {"A1001", "A1002"})
            insertRow(QStringLiteral("공통거래처마스터"),
                      {"거래처구분", "거래처코드", "거래처약명", "진행구분"}, {"M", store, store, "0"});
        // Each variant the writers may draw gets its product row, so both sides take their
        // products from the same list.
        for (const LoadVariant& v : LoadVariants())
            insertRow(QStringLiteral("영업작지디테일"),
                      {"품번", "차수", "색상", "사이즈", "사이즈위치", "브랜드"},
                      {v.style, "01", v.colour, v.size, v.position, "M"});
        insertRow(QStringLiteral("본사설정"), {"구분", "설정값"}, {"포인트율", "2"});
        QString error;
        // Called once the master data is in and before any document is written.
        ASSERT_TRUE(EnableBooks(adminSession(), QString(), {}, &error)) << error.toStdString();
    }
};

TEST_F(BooksLoad, FourCountersAndHeadOfficeAtOnceLeaveBooksThatMatchEveryDocument)
{
    quint32 seed = static_cast<quint32>(std::random_device{}());
    // A seed given in the environment repeats the random numbers each writer draws. It does not
    // repeat how the threads interleave on PostgreSQL.
    if (qEnvironmentVariableIsSet("POS_BOOKS_SEED"))
        seed = qEnvironmentVariable("POS_BOOKS_SEED").toUInt();
    std::cout << "seed " << seed << " (POS_BOOKS_SEED=" << seed << " runs it again)" << std::endl;
    RecordProperty("seed", std::to_string(seed));

    // On PostgreSQL the counters write at once, 2,000 documents of each kind
    // between them; SQLite's single writer takes turns with fewer.
    const bool parallel = isPostgres();
    const int perCounter = parallel ? 500 : 40;
    std::vector<std::unique_ptr<LoadWriter>> writers;
    // The counters get seed + 1 to seed + 4 and head office the seed itself, so no two writers
    // draw the same sequence.
    int n = 0;
    for (const char* store : {"A1001", "A1002"})
        for (int c = 0; c < 2; ++c)
            writers.push_back(std::make_unique<LoadWriter>(storeConfig(QString::fromLatin1(store)),
                                                           QString::fromLatin1(store), c, seed + ++n,
                                                           perCounter));
    // Head office writes its kinds alone, so its quota is that of four counters together: 2000 on
    // PostgreSQL, 160 on SQLite.
    writers.push_back(std::make_unique<LoadWriter>(database().config(), QString(), 0, seed, perCounter * 4));

    if (parallel) {
        std::vector<std::thread> threads;
        // Elements are char and not bool because std::vector<bool> packs several into one byte,
        // and threads writing neighbouring elements would then race.
        std::vector<char> ok(writers.size(), 0);
        for (size_t i = 0; i < writers.size(); ++i)
            threads.emplace_back([&, i] {
                ok[i] = writers[i]->run();
                writers[i]->release();
            });
        // All threads are joined before the first assertion. A failing ASSERT returns from the
        // test, and destroying a thread that is still joinable ends the whole program.
        for (std::thread& t : threads)
            t.join();
        for (size_t i = 0; i < writers.size(); ++i)
            ASSERT_TRUE(ok[i]) << writers[i]->error().toStdString();
    } else {
        // Goes round giving each writer three operations, until a full round finds all of them
        // finished. The turns also feed the counters that wait for a transfer from the other
        // store.
        for (bool busy = true; busy;) {
            busy = false;
            for (auto& w : writers) {
                ASSERT_TRUE(w->run(3)) << w->error().toStdString();
                busy = busy || !w->finished();
            }
        }
        for (auto& w : writers)
            w->release();
    }

    LoadCounts all;
    std::map<QString, qint64> expected;
    for (const auto& w : writers) {
        const LoadCounts& c = w->counts();
        all.slips += c.slips;
        all.transfers += c.transfers;
        all.receipts += c.receipts;
        all.shipments += c.shipments;
        all.counts += c.counts;
        all.late += c.late;
        all.twice += c.twice;
        all.resaved += c.resaved;
        all.deleted += c.deleted;
        all.cancelled += c.cancelled;
        all.changed += c.changed;
        // Several writers move the same store's stock, its two counters and head office, so only
        // the sum of their ledgers can be compared with the database.
        for (const auto& [key, qty] : w->ledger().stock)
            expected[key] += qty;
    }
    std::cout << "slips " << all.slips << " (sent late " << all.late << ", sent twice " << all.twice
              << "), transfers " << all.transfers << " (re-saved " << all.resaved << ", deleted "
              << all.deleted << "), receipts " << all.receipts << " (cancelled " << all.cancelled
              << "), shipments " << all.shipments << " (changed or deleted " << all.changed << "), counts "
              << all.counts << std::endl;
    const int each = perCounter * 4;
    for (int kind : {all.slips, all.transfers, all.receipts, all.shipments, all.counts})
        EXPECT_GE(kind, each);
    // The rarer paths are left to chance, so this makes sure each was taken at least once;
    // otherwise matching books would say nothing about them.
    for (int some : {all.late, all.twice, all.resaved, all.deleted, all.cancelled, all.changed})
        EXPECT_GT(some, 0);

    QList<BooksDifference> differences;
    QString error;
    ASSERT_TRUE(CheckBooks(adminSession(), QString(), QString(), &differences, {}, &error))
        << error.toStdString();
    // Reports each difference as a failure of its own, so one run shows them all.
    for (const BooksDifference& d : std::as_const(differences))
        ADD_FAILURE() << d.table.toStdString() << " [" << d.key.toStdString() << "] "
                      << d.column.toStdString() << ": stored " << d.stored.toStdString() << ", computed "
                      << d.computed.toStdString();

    // Every product's stock in every store, and the chain's, as the test summed them.
    Statement stock(
        adminSession(),
        QStringLiteral("SELECT 매장코드 || ' ' || 품번 || '-' || 색상 || '-' || 사이즈, SUM(CASE WHEN "
                       "누계구분 IN ('A','B','C','D','E','F','G') THEN 수량 ELSE -수량 END) FROM "
                       "영업매장년계 WHERE 발생년 = 'ZZZZ' GROUP BY 매장코드, 품번, 색상, 사이즈"));
    // The query rebuilds stock from the ZZZZ rows: the classes A to G add, the others subtract.
    // Its first column has the form A1001 MJ240001-10-095, the same as the ledger's keys.
    ASSERT_TRUE(stock.open()) << stock.lastError().toStdString();
    std::map<QString, qint64> stored;
    for (bool more = stock.first(); more; more = stock.next())
        stored[stock.text(0)] = stock.decimal(1).truncated();
    std::map<QString, qint64> chainExpected;
    for (const auto& [key, qty] : expected) {
        // A product without a stored row reads as 0 here, which is right if its movements
        // cancelled out.
        EXPECT_EQ(stored[key], qty) << key.toStdString();
        // Cuts the five characters of the store code and the blank, so A1001 MJ240001-10-095 and
        // A1002 MJ240001-10-095 add up under MJ240001-10-095.
        chainExpected[key.mid(6)] += qty;
    }
    Statement chain(adminSession(),
                    QStringLiteral("SELECT 품번 || '-' || 색상 || '-' || 사이즈, SUM(수량) FROM "
                                   "영업전매장누계 GROUP BY 품번, 색상, 사이즈"));
    ASSERT_TRUE(chain.open()) << chain.lastError().toStdString();
    int products = 0;
    for (bool more = chain.first(); more; more = chain.next(), ++products)
        EXPECT_EQ(chain.decimal(1).truncated(), chainExpected[chain.text(0)]) << chain.text(0).toStdString();
    // Of the 36 variants at least 31 must have a row for the whole chain. Without this an empty
    // table would pass, as the loop above would compare nothing.
    EXPECT_GT(products, 30);
    EXPECT_EQ(count(QStringLiteral("장부대기")), 0) << "nothing left waiting";
}

// --- the connection killed during a slip's COMMIT -----------------------------------

struct CommitFault
{
    // The committed flag says what the server did, which the client cannot know: in both cases it
    // just loses the connection.
    const char* name;
    PgProxy::Fault fault;
    bool committed;
};

class BooksAtCommit : public ::testing::TestWithParam<CommitFault>
{
protected:
    void SetUp() override
    {
        QString why;
        if (!PgCluster::Available(&why))
            GTEST_SKIP() << why.toStdString();
        QString error;
        ASSERT_TRUE(m_cluster.startWithDemoData(QDate::currentDate(), &error)) << error.toStdString();
        m_store = m_cluster.storeConfig(QStringLiteral("A1002"), &error);
        // The error arrives through an empty user name, so that is what is tested.
        ASSERT_FALSE(m_store.user.isEmpty()) << error.toStdString();
        // The owner connects straight to the cluster and not through the proxy, so its queries
        // keep working after the counter's line is cut.
        ASSERT_TRUE(m_owner.connect(m_cluster.ownerConfig())) << m_owner.lastError().toStdString();
    }
    // The jackets sold at A1002 today, from the day rows.
    int soldToday()
    {
        // Counts pieces, not slips. COALESCE turns a day without sales into 0, and the caller
        // compares with an earlier reading because the demo data may already hold sales.
        Statement st(m_owner,
                     QStringLiteral("SELECT COALESCE(SUM(수량), 0) FROM 영업매장일계 WHERE 매장코드 = "
                                    "'A1002' AND 누계구분 = 'O' AND 발생일자 = :d AND 품번 = 'MJ241001'"));
        st.bindText(QStringLiteral("d"), QDate::currentDate().toString(QStringLiteral("yyyyMMdd")));
        EXPECT_TRUE(st.open()) << st.lastError().toStdString();
        return static_cast<int>(st.decimal(0).truncated());
    }
    int storedLines(const QString& key)
    {
        // Counts stored lines under the slip's key: 2 for the slip of this test, 4 if it were
        // stored twice.
        Statement st(m_owner, QStringLiteral("SELECT COUNT(*) FROM 영업판매 WHERE 전표키 = :k"));
        st.bindText(QStringLiteral("k"), key);
        EXPECT_TRUE(st.open()) << st.lastError().toStdString();
        return static_cast<int>(st.integer(0));
    }
    void expectBooksMatch()
    {
        QList<BooksDifference> differences;
        QString error;
        ASSERT_TRUE(CheckBooks(m_owner, QString(), QString(), &differences, {}, &error))
            << error.toStdString();
        EXPECT_TRUE(differences.isEmpty())
            << differences.value(0).table.toStdString() << " " << differences.value(0).key.toStdString();
    }

    PgCluster m_cluster;
    DbConfig m_store;
    // Declared after the cluster, so this connection closes before the cluster is torn down.
    Session m_owner;
};

TEST_P(BooksAtCommit, TheBooksMatchTheDocumentsWhicheverWayTheCommitEnded)
{
    PgProxy proxy(m_cluster.port());
    QString error;
    ASSERT_TRUE(proxy.start(&error)) << error.toStdString();
    DbConfig line = m_store;
    line.port = proxy.port();
    // With TLS and GSS encryption off, the messages pass the proxy as plain protocol text, and the
    // fault is tied to one of them, the COMMIT.
    line.options += QStringLiteral(";sslmode=disable;gssencmode=disable");

    JournalSlip slip =
        NewLoadSlip(QStringLiteral("A1002"), QDate::currentDate().toString(QStringLiteral("yyyyMMdd")));
    const LoadVariant jacket{QStringLiteral("MJ241001"), QStringLiteral("10"), QStringLiteral("100"),
                             QStringLiteral("03")};
    // Two lines of 2 and 1 pieces: a stored slip shows as 2 rows and as 3 more pieces in the day's
    // total. The product is the one soldToday() asks for.
    AddLoadLine(&slip, jacket, false, 2, QStringLiteral("A1002-0001"));
    AddLoadLine(&slip, jacket, false, 1, QString());
    const int before = soldToday();
    {
        Session counter;
        ASSERT_TRUE(counter.connect(line)) << counter.lastError().toStdString();
        SlipPoster poster(counter);
        // Armed after the connection stands, so that the fault hits the slip and not the login.
        proxy.arm(GetParam().fault);
        const SlipPoster::Result r = poster.post(slip, QString(), false);
        // Shows that the line really was cut; without it a fault that never came could be mistaken
        // for another outcome.
        EXPECT_TRUE(proxy.fired());
        // The same answer is expected for both faults, since a lost reply and a lost COMMIT look
        // alike from the counter. Reporting either success or failure would be a guess.
        EXPECT_EQ(r.outcome, SlipPoster::Outcome::Ambiguous) << r.error.toStdString();
    }
    EXPECT_EQ(storedLines(slip.key), GetParam().committed ? 2 : 0);
    // Rows and day totals have to go together: 2 rows with 3 pieces, or none with 0. Either one
    // without the other would mean that the books and the slip were not committed as one.
    EXPECT_EQ(soldToday(), before + (GetParam().committed ? 3 : 0));
    expectBooksMatch();

    // The counter asks by key and sends it again: stored once, counted once.
    Session counter;
    // A new session, as the first lost its connection. It goes through the same proxy, whose fault
    // has already been used up.
    ASSERT_TRUE(counter.connect(line)) << counter.lastError().toStdString();
    SlipPoster poster(counter);
    const SlipPoster::Result again = poster.post(slip, QString(), true);
    // A slip that was committed is found by its key, and one that was not is posted now. From here
    // both cases must reach the same end: 2 rows and 3 pieces more than before.
    EXPECT_EQ(again.outcome,
              GetParam().committed ? SlipPoster::Outcome::AlreadyStored : SlipPoster::Outcome::Posted);
    EXPECT_EQ(storedLines(slip.key), 2);
    EXPECT_EQ(soldToday(), before + 3);
    expectBooksMatch();
}

// The two faults lie on either side of the moment the server commits, so between them they cover
// both ways the ambiguous outcome can turn out.
INSTANTIATE_TEST_SUITE_P(
    Commit, BooksAtCommit,
    ::testing::Values(CommitFault{"NeverReachedTheServer", PgProxy::Fault::DropBeforeCommit, false},
                      CommitFault{"CommittedButTheReplyWasLost", PgProxy::Fault::DropAfterCommit, true}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
