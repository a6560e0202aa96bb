/*
 * Stores a slip's rows at the server under one number of its store and day, and reports what is
 * known of the result. post() looks for the slip's key first when asked to, then has insertAll()
 * write the rows in one transaction. When the insert fails on a working line, the key and the
 * number are looked up to tell an earlier posting from a number already in use, and just the
 * latter starts another round. A line lost at the commit leaves the outcome open.
 */
#include "journal/SlipPoster.h"

#include "db/Fixed4.h"
#include "db/Session.h"
#include "db/Statement.h"

#include <QDateTime>
#include <QSqlDriver>
#include <QThread>

#include <libpq-fe.h>

#include <random>

using namespace pos::db;

namespace pos::journal {

namespace {

QString no4(qint64 n)
{
    // Four digits are the least, not the most: 42 gives "0042", 12345 gives "12345".
    return QStringLiteral("%1").arg(n, 4, 10, QLatin1Char('0'));
}

} // namespace

// Reserves nothing: two counters asking at the same moment get the same number, so a caller must
// expect it to be taken by the time it inserts.
QString NextSlipNumber(Session& session, const QString& store, const QString& date, bool* ok, QString* error)
{
    Statement st(session, QStringLiteral("SELECT MAX(판매번호) AS 전표번호 FROM 영업판매 "
                                         "WHERE 판매일자 = :p_Date AND 매장코드 = :p_Maejang"));
    st.bindText(QStringLiteral("p_Date"), date);
    st.bindText(QStringLiteral("p_Maejang"), store);
    *ok = st.open();
    if (!*ok) {
        if (error)
            *error = st.lastError();
        return QString();
    }
    // MAX over no rows still returns one row, holding NULL, which is no number: the day then
    // starts at "0001", while a highest of "0041" gives "0042".
    bool isNumber = false;
    const qint64 highest = st.text(QStringLiteral("전표번호")).trimmed().toLongLong(&isNumber);
    return no4((isNumber ? highest : 0) + 1);
}

bool ConnectionLost(Session& session)
{
    if (session.dialect().kind() != Dialect::Kind::PostgreSQL)
        return false;
    QSqlDatabase db = session.database();
    if (!db.isValid() || !db.isOpen() || !db.driver())
        return true;
    // libpq marks the connection bad once the server hung up or the line
    // dropped; a refused statement leaves it good.
    const QVariant handle = db.driver()->handle();
    // The type name guards the cast below. PQstatus() does not ask the server but reads what libpq
    // noted at its last exchange, so the answer means most right after a failed statement.
    if (handle.isValid() && qstrcmp(handle.typeName(), "PGconn*") == 0) {
        PGconn* conn = *static_cast<PGconn* const*>(handle.constData());
        return !conn || PQstatus(conn) == CONNECTION_BAD;
    }
    return false;
}

SlipPoster::SlipPoster(Session& session)
    : m_session(session),
      m_insert(session, QStringLiteral("영업판매"), SaleColumns(), {QStringLiteral("입력일")})
{}

SlipPoster::KeyCheck SlipPoster::storedNumber(const QString& key, const QString& store, QString* number,
                                              QString* error)
{
    Statement st(m_session, QStringLiteral("SELECT MAX(판매번호) AS 판매번호, COUNT(*) AS n FROM 영업판매 "
                                           "WHERE 전표키 = :p_전표키 AND 매장코드 = :p_매장코드"));
    st.bindText(QStringLiteral("p_전표키"), key);
    st.bindText(QStringLiteral("p_매장코드"), store);
    if (!st.open()) {
        *error = st.lastError();
        return KeyCheck::Failed;
    }
    // The aggregates return a row even when nothing matches, so the count has to tell. MAX folds
    // the slip's rows, which share one number, into a single value.
    if (st.integer(QStringLiteral("n")) == 0)
        return KeyCheck::Missing;
    *number = st.text(QStringLiteral("판매번호"));
    return KeyCheck::Found;
}

bool SlipPoster::numberTaken(const JournalSlip& slip, const QString& number)
{
    Statement st(m_session,
                 QStringLiteral("SELECT COUNT(*) AS n FROM 영업판매 "
                                "WHERE 판매일자 = :p_Date AND 매장코드 = :p_Maejang AND 판매번호 = :p_No"));
    st.bindText(QStringLiteral("p_Date"), slip.date);
    st.bindText(QStringLiteral("p_Maejang"), slip.store);
    st.bindText(QStringLiteral("p_No"), number);
    // A failed query also reads as not taken, which makes insertAll() report Refused rather than
    // start another round.
    return st.open() && st.integer(0) > 0;
}

SlipPoster::Attempt SlipPoster::insertAll(const JournalSlip& slip, const QString& number, QString* found,
                                          QString* error, const CommitGate& gate)
{
    if (!m_session.begin()) {
        *error = m_session.lastError();
        return ConnectionLost(m_session) ? Attempt::Lost : Attempt::Refused;
    }
    static const int numberColumn = SaleColumn(QStringLiteral("판매번호"));
    static const int keyColumn = SaleColumn(QStringLiteral("전표키"));
    const int columns = static_cast<int>(SaleColumns().size());
    // The rows' figures are Fixed4's plain text already (MakeJournalSlip),
    // which PostgreSQL takes as it is: parsed again only for SQLite, which
    // stores them as numbers.
    const bool postgres = m_session.dialect().kind() == Dialect::Kind::PostgreSQL;
    const qint64 storedBefore = m_insert.count();
    for (const QStringList& row : slip.rows) {
        QList<SqlValue> values;
        values.reserve(columns);
        for (int c = 0; c < columns; ++c) {
            // Number and key come from the arguments, not from the journal's row, so a later round
            // can write the same rows under another number.
            if (c == numberColumn)
                values.append(SqlValue(number));
            else if (c == keyColumn)
                values.append(SqlValue(slip.key));
            else if (IsNumberColumn(c) && (!postgres || row.value(c).isEmpty()))
                values.append(SqlValue(Fixed4::fromText(row.value(c))));
            else
                values.append(SqlValue(row.value(c)));
        }
        m_insert.add(std::move(values));
    }
    if (!m_insert.flush()) {
        *error = m_insert.lastError();
        const bool lost = ConnectionLost(m_session);
        // PostgreSQL refuses further statements in a failed transaction, so the rollback must come
        // before the two lookups below.
        m_session.rollback();
        if (lost)
            return Attempt::Lost;
        // Its key already stored: an earlier posting of this slip got through.
        QString e;
        if (storedNumber(slip.key, slip.store, found, &e) == KeyCheck::Found)
            return Attempt::Found;
        return numberTaken(slip, number) ? Attempt::Conflict : Attempt::Refused;
    }
    // The gate is asked with the rows written but not committed, so a no leaves nothing of this
    // attempt at the server.
    if (gate && !gate(error)) {
        m_session.rollback();
        return Attempt::Withheld;
    }
    if (!m_session.commit()) {
        *error = m_session.lastError();
        // The server may have committed before the line dropped: only the key tells.
        return ConnectionLost(m_session) ? Attempt::LostAtCommit : Attempt::Refused;
    }
    m_rowsWritten = static_cast<int>(m_insert.count() - storedBefore);
    return Attempt::Ok;
}

SlipPoster::Result SlipPoster::post(const JournalSlip& slip, const QString& firstNumber, bool checkKey,
                                    const CommitGate& gate)
{
    // The error can keep the text of a lost round even when a later one succeeds: the outcome
    // decides, not the text.
    Result r;
    m_rowsWritten = 0;
    if (checkKey) {
        switch (storedNumber(slip.key, slip.store, &r.number, &r.error)) {
        case KeyCheck::Found:
            r.outcome = Outcome::AlreadyStored;
            return r;
        case KeyCheck::Failed:
            // NotStored speaks for this call, which has written nothing yet; what an earlier
            // posting did stays unknown.
            r.outcome = ConnectionLost(m_session) ? Outcome::NotStored : Outcome::Refused;
            return r;
        case KeyCheck::Missing:
            break;
        }
    }
    QString number = firstNumber;
    if (number.isEmpty()) {
        bool ok = false;
        number = NextSlipNumber(m_session, slip.store, slip.date, &ok, &r.error);
        if (!ok) {
            r.outcome = ConnectionLost(m_session) ? Outcome::NotStored : Outcome::Refused;
            return r;
        }
    }
    // A number another counter took meanwhile is given up for the next free
    // one. Each round loses only to a slip that was really stored. Counters
    // that keep colliding wait a little, longer each time and by a random
    // amount, so that one of them does not lose every round to the others.
    std::mt19937 jitter(static_cast<std::mt19937::result_type>(QDateTime::currentMSecsSinceEpoch()) ^
                        static_cast<std::mt19937::result_type>(reinterpret_cast<quintptr>(this)));
    // The gate is asked until it said yes: a later round (another number) keeps its yes.
    bool passed = false;
    const CommitGate askOnce = [&](QString* e) {
        if (!passed)
            passed = gate(e);
        return passed;
    };
    for (int round = 0; round < 100; ++round) {
        QString found;
        // Without a gate an empty function is passed on, which insertAll() skips; askOnce would
        // call the empty gate, and std::function throws on that.
        const Attempt a = insertAll(slip, number, &found, &r.error, gate ? askOnce : CommitGate());
        switch (a) {
        case Attempt::Ok:
            r.outcome = Outcome::Posted;
            r.number = number;
            return r;
        case Attempt::Found:
            r.outcome = Outcome::AlreadyStored;
            r.number = found;
            return r;
        case Attempt::Refused:
            r.outcome = Outcome::Refused;
            r.number = number;
            return r;
        case Attempt::Lost:
            r.outcome = Outcome::NotStored;
            r.number = number;
            return r;
        case Attempt::LostAtCommit:
            r.outcome = Outcome::Ambiguous;
            r.number = number;
            return r;
        case Attempt::Withheld:
            r.outcome = Outcome::Withheld;
            return r;
        case Attempt::Conflict:
            break;
        }
        // The first collision is retried at once. After that the ceiling is 10, 20, 40 and 80 ms
        // for rounds 1 to 4, and 100 from round 5 on, where 5 << 5 gives 160.
        if (round > 0) {
            const int ceiling = std::min(100, 5 << std::min(round, 5));
            QThread::msleep(
                static_cast<unsigned long>(std::uniform_int_distribution<int>(1, ceiling)(jitter)));
        }
        bool ok = false;
        const QString next = NextSlipNumber(m_session, slip.store, slip.date, &ok, &r.error);
        if (!ok) {
            r.outcome = ConnectionLost(m_session) ? Outcome::NotStored : Outcome::Refused;
            r.number = number;
            return r;
        }
        number = next;
    }
    // Reached after 100 collisions: the number returned is the one read last, which was not tried,
    // and the error is that of the last failed insert.
    r.outcome = Outcome::Refused;
    r.number = number;
    return r;
}

} // namespace pos::journal
