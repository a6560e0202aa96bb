/*
 * Writes, reads and purges the rows of 고객접근기록. A caller starts a row with NewCustomerAccess, fills
 * in who and what, and hands it to InsertCustomerAccess, which takes a missing login from
 * SessionLogin. ReadCustomerAccess turns rows back into structs through CustomerAccessOfRow, which
 * goes by column position, so its select list must keep that order. Times are bound as text cut to
 * whole seconds, and day ranges and the purge limit are built in the same layout.
 */
#include "db/CustomerAccessLog.h"

#include "db/Security.h"
#include "db/Session.h"
#include "db/Statement.h"

#include <QDate>
#include <QHash>
#include <QSysInfo>
#include <QUuid>

namespace pos::db {

namespace {

const QString kStampFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");

// A day as the start of its first second, in the form the log's time column
// is written and compared in.
QString dayStart(const QDate& day)
{
    // 20261215 becomes "2026-12-15 00:00:00", the layout of kStampFormat. An invalid day would
    // leave only the time part, so callers test the day first.
    return day.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:00");
}

QDate parseDay(const QString& yyyymmdd)
{
    // Text of another length, or eight digits that name no real day such as 20260230, gives an
    // invalid QDate.
    return yyyymmdd.size() == 8 ? QDate::fromString(yyyymmdd, QStringLiteral("yyyyMMdd")) : QDate();
}

// The stored time as the drivers return it: "2026-12-15T10:11:12.000" from
// PostgreSQL, the text as written from SQLite.
QDateTime parseStamp(QString text)
{
    // With a T in place of the space, the text SQLite returns has the same ISO form as
    // PostgreSQL's.
    text.replace(QLatin1Char(' '), QLatin1Char('T'));
    QDateTime t = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!t.isValid())
        t = QDateTime::fromString(text, Qt::ISODate);
    // Text neither format can read comes back as an invalid QDateTime; no error is raised.
    return t;
}

} // namespace

// Login, operator, customer, report and count stay empty or zero for the caller to fill. The key
// is made here and not at insertion, so sending the same struct again carries the same key.
CustomerAccess NewCustomerAccess(const QString& store, const QString& action)
{
    CustomerAccess a;
    a.key = QUuid::createUuid().toString(QUuid::WithoutBraces);
    a.at = QDateTime::currentDateTime();
    a.store = store;
    a.host = QSysInfo::machineHostName();
    a.action = action;
    return a;
}

QString SessionLogin(Session& session)
{
    if (session.dialect().kind() != Dialect::Kind::PostgreSQL)
        return session.config().user;
    // Asked once per configured login and server: the same login names the
    // same role on every connection.
    const DbConfig& c = session.config();
    const QString key = QStringLiteral("%1@%2:%3/%4").arg(c.user, c.host).arg(c.port).arg(c.name);
    // One cache per thread, so no lock is needed.
    thread_local QHash<QString, QString> known;
    const auto found = known.constFind(key);
    if (found != known.constEnd())
        return *found;
    Statement st(session, QStringLiteral("SELECT CAST(session_user AS VARCHAR(63)) AS 계정"));
    // A failed query is not cached; the next call asks again.
    if (!st.open() || st.eof())
        return QString();
    known.insert(key, st.text(0));
    return st.text(0);
}

// Runs one insert per row and stops at the first that fails. It opens no transaction itself, so a
// caller that needs all rows or none must open one.
bool InsertCustomerAccess(Session& session, const QList<CustomerAccess>& rows, QString* error)
{
    if (rows.isEmpty())
        return true;
    // ON CONFLICT DO NOTHING without a conflict target needs nothing but the
    // right to insert (naming the key column would need the right to read
    // it): a store's login, which may not read the log, still sends a row
    // twice without an error, and the key's unique index keeps it once.
    Statement st(session,
                 QStringLiteral("INSERT INTO 고객접근기록 (기록키, 접근일시, 매장코드, 접속계정, 사번, "
                                "단말기, 고객코드, 보고서, 고객수, 행위)\n"
                                "VALUES (:기록키, :접근일시, :매장코드, :접속계정, :사번, :단말기, "
                                ":고객코드, :보고서, :고객수, :행위)\n"
                                "ON CONFLICT DO NOTHING"));
    QString login;
    for (const CustomerAccess& a : rows) {
        // The session's login is looked up only when a row lacks one, then reused for the rows
        // after it.
        if (a.login.isEmpty() && login.isEmpty())
            login = SessionLogin(session);
        st.bindText(QStringLiteral("기록키"), a.key);
        st.bindText(QStringLiteral("접근일시"), a.at.toString(kStampFormat));
        st.bindText(QStringLiteral("매장코드"), a.store);
        st.bindText(QStringLiteral("접속계정"), a.login.isEmpty() ? login : a.login);
        // An operator id over 20 characters or a host name over 64 is shortened here without an
        // error.
        st.bindText(QStringLiteral("사번"), a.operatorId.left(20));
        st.bindText(QStringLiteral("단말기"), a.host.left(64));
        st.bindText(QStringLiteral("고객코드"), a.customerCode);
        st.bindText(QStringLiteral("보고서"), a.report);
        st.bindInt(QStringLiteral("고객수"), a.customers);
        st.bindText(QStringLiteral("행위"), a.action);
        if (!st.exec()) {
            *error = st.lastError();
            return false;
        }
    }
    return true;
}

CustomerAccess CustomerAccessOfRow(const Statement& st)
{
    CustomerAccess a;
    a.key = st.text(0);
    a.at = parseStamp(st.text(1));
    a.store = st.text(2);
    a.login = st.text(3);
    a.operatorId = st.text(4);
    a.host = st.text(5);
    a.customerCode = st.text(6);
    a.report = st.text(7);
    a.customers = static_cast<int>(st.integer(8));
    a.action = st.text(9);
    return a;
}

// Fills *out oldest first. Both days are required, so the range cannot be left open at one end; no
// matching rows is a success with an empty list.
bool ReadCustomerAccess(Session& session, const CustomerAccessFilter& filter, QList<CustomerAccess>* out,
                        QString* error)
{
    // Emptied before any check, so a failed call leaves no rows of an earlier one.
    out->clear();
    const QDate from = parseDay(filter.from);
    const QDate to = parseDay(filter.to);
    if (!from.isValid() || !to.isValid()) {
        *error = QStringLiteral("기간은 yyyymmdd 로 주십시오: %1 ~ %2").arg(filter.from, filter.to);
        return false;
    }
    QString sql =
        QStringLiteral("SELECT 기록키, 접근일시, 매장코드, 접속계정, 사번, 단말기, 고객코드, 보고서, "
                       "고객수, 행위\n"
                       "  FROM 고객접근기록\n"
                       " WHERE 접근일시 >= :p_From AND 접근일시 < :p_To\n");
    // Each optional condition brings its own placeholder; the same tests are repeated below so
    // that a value is bound only where its placeholder exists.
    if (!filter.store.isEmpty())
        sql += QStringLiteral("   AND 매장코드 = :p_Store\n");
    if (!filter.customerCode.isEmpty())
        sql += QStringLiteral("   AND 고객코드 = :p_Customer\n");
    // Times hold whole seconds, so the key settles the order of rows written in the same second.
    sql += QStringLiteral(" ORDER BY 접근일시, 기록키");
    Statement st(session, sql);
    st.bindText(QStringLiteral("p_From"), dayStart(from));
    // The upper bound is the start of the following day and is excluded: a range ending 20261215
    // compares with "2026-12-16 00:00:00" and so keeps a row of 23:59:59 on the 15th.
    st.bindText(QStringLiteral("p_To"), dayStart(to.addDays(1)));
    if (!filter.store.isEmpty())
        st.bindText(QStringLiteral("p_Store"), filter.store);
    if (!filter.customerCode.isEmpty())
        st.bindText(QStringLiteral("p_Customer"), filter.customerCode);
    if (!st.open()) {
        *error = st.lastError();
        return false;
    }
    for (bool more = st.first(); more; more = st.next())
        out->append(CustomerAccessOfRow(st));
    return true;
}

int AccessLogRetentionDays(Session& session, bool* ok)
{
    int days = kMinimumAccessRetentionDays;
    QString error;
    *ok = OfficeSetting(session, QStringLiteral("접근기록보존일수"), kMinimumAccessRetentionDays, &days,
                        &error);
    // The setting can only lengthen the period: 730 gives 730, 100 gives 365. Callers must look at
    // *ok as well, since the number alone does not show a failed read.
    return std::max(days, kMinimumAccessRetentionDays);
}

bool PurgeCustomerAccess(Session& session, const QString& before, int* removed, QString* error)
{
    *removed = 0;
    const QDate cut = parseDay(before);
    if (!cut.isValid()) {
        *error = QStringLiteral("날짜는 yyyymmdd 로 주십시오: %1").arg(before);
        return false;
    }
    // The retention period, the server's date and the delete share one transaction, and the limit
    // is checked before any row is touched.
    return session.runInTransaction(
        [&](QString* e) {
            bool ok = false;
            const int days = AccessLogRetentionDays(session, &ok);
            QString today;
            if (!ok || !session.serverToday(&today, e))
                return false;
            // The day comes from the server, so a wrong clock on this machine cannot shorten the
            // period. With today 20261215 and 365 days this is 20251215: a `before` of 20251215
            // passes and removes rows up to the end of 20251214, while 20251216 is refused.
            const QDate oldestKept = parseDay(today).addDays(-days);
            if (cut > oldestKept) {
                *e = QStringLiteral("접근 기록은 %1일 동안 보존해야 합니다: %2 이전 기록만 지울 수 있습니다.")
                         .arg(days)
                         .arg(oldestKept.toString(QStringLiteral("yyyyMMdd")));
                return false;
            }
            Statement del(session, QStringLiteral("DELETE FROM 고객접근기록 WHERE 접근일시 < :p_Before"));
            del.bindText(QStringLiteral("p_Before"), dayStart(cut));
            if (!del.exec()) {
                *e = del.lastError();
                return false;
            }
            *removed = del.rowsAffected();
            return true;
        },
        error);
}

} // namespace pos::db
