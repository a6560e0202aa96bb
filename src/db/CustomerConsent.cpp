/*
 * Stores customers' consent answers in 고객동의 and decides whether an answer still holds. AddConsent
 * appends a row for each answer, and LatestConsents reduces the rows to one answer per customer
 * and channel. ConsentInForce and ConsentExpired then judge such an answer against a day the
 * caller supplies. Days are yyyymmdd text, which sorts in date order, so they are compared as
 * plain strings.
 */
#include "db/CustomerConsent.h"

#include "db/Session.h"
#include "db/Statement.h"

#include <QDate>

namespace pos::db {

namespace {

const QString kDay = QStringLiteral("yyyyMMdd");

QString shownDay(const QString& yyyymmdd)
{
    const QDate d = QDate::fromString(yyyymmdd, kDay);
    // Text that is not a valid day is shown unchanged.
    return d.isValid() ? d.toString(QStringLiteral("yyyy-MM-dd")) : yyyymmdd;
}

} // namespace

const QList<ConsentChannel>& ConsentChannels()
{
    static const QList<ConsentChannel> channels = {{kConsentMail, QStringLiteral("우편 DM")},
                                                   {kConsentSms, QStringLiteral("SMS")},
                                                   {kConsentEmail, QStringLiteral("E-Mail")}};
    return channels;
}

// The last day a consent counts, two years less a day after it was given: 20260310 gives 20280309.
// An unreadable date gives an empty string.
QString ConsentExpiry(const QString& date)
{
    const QDate given = QDate::fromString(date, kDay);
    return given.isValid() ? given.addYears(2).addDays(-1).toString(kDay) : QString();
}

// Both the day of the answer and the expiry day count as in force. A refusal, an empty date or a
// date after `today` is neither in force nor expired.
bool ConsentInForce(const ConsentAnswer& answer, const QString& today)
{
    return answer.agreed && !answer.date.isEmpty() && answer.date <= today &&
           today <= ConsentExpiry(answer.date);
}

bool ConsentExpired(const ConsentAnswer& answer, const QString& today)
{
    return answer.agreed && !answer.date.isEmpty() && answer.date <= today &&
           today > ConsentExpiry(answer.date);
}

// Customers are chosen by their 주거래처매장, so an answer taken at another store is included. A
// customer without answers has no entry in *out.
bool LatestConsents(Session& session, const QString& store, const QString& customerCode, const QString& asOf,
                    ConsentsByCustomer* out, QString* error)
{
    out->clear();
    QString sql =
        QStringLiteral("SELECT D.고객코드, D.채널, D.동의여부, D.응답일자, D.매장코드, D.입력사번, D.방법\n"
                       "  FROM 고객동의 D\n"
                       "  JOIN 공통고객정보 C ON C.고객코드 = D.고객코드\n"
                       " WHERE C.주거래처매장 = :p_Store\n");
    if (!customerCode.isEmpty())
        sql += QStringLiteral("   AND D.고객코드 = :p_Customer\n");
    if (!asOf.isEmpty())
        sql += QStringLiteral("   AND D.응답일자 <= :p_AsOf\n");
    // Oldest first: the last row read of a customer and channel is its answer.
    sql += QStringLiteral(" ORDER BY D.고객코드, D.채널, D.응답일시, D.응답일자");
    Statement st(session, sql);
    st.bindText(QStringLiteral("p_Store"), store);
    if (!customerCode.isEmpty())
        st.bindText(QStringLiteral("p_Customer"), customerCode);
    if (!asOf.isEmpty())
        st.bindText(QStringLiteral("p_AsOf"), asOf);
    if (!st.open()) {
        *error = st.lastError();
        return false;
    }
    // Each row overwrites the one before it for its customer and channel. Entry time sorts before
    // answer date, so a refusal dated 20260228 but entered after a consent dated 20260301 wins,
    // unless `asOf` leaves it out.
    for (bool more = st.first(); more; more = st.next()) {
        ConsentAnswer a;
        a.customerCode = st.text(0);
        a.channel = st.text(1);
        // Any value other than "1" is read as a refusal.
        a.agreed = st.text(2) == QLatin1String("1");
        a.date = st.text(3);
        a.store = st.text(4);
        a.operatorId = st.text(5);
        a.method = st.text(6);
        (*out)[a.customerCode][a.channel] = a;
    }
    return true;
}

// Earlier answers stay in the table. The entry time is the dialect's own SQL expression, evaluated
// by the database, and LatestConsents relies on it for the order.
bool AddConsent(Session& session, const ConsentAnswer& a, QString* error)
{
    Statement st(session,
                 QStringLiteral("INSERT INTO 고객동의 (고객코드, 채널, 동의여부, 응답일자, 응답일시, "
                                "매장코드, 입력사번, 방법)\n"
                                "VALUES (:고객코드, :채널, :동의여부, :응답일자, %1, :매장코드, "
                                ":입력사번, :방법)")
                     .arg(session.dialect().nowExpr()));
    st.bindText(QStringLiteral("고객코드"), a.customerCode);
    st.bindText(QStringLiteral("채널"), a.channel);
    st.bindText(QStringLiteral("동의여부"), a.agreed ? QStringLiteral("1") : QStringLiteral("0"));
    st.bindText(QStringLiteral("응답일자"), a.date);
    st.bindText(QStringLiteral("매장코드"), a.store);
    st.bindText(QStringLiteral("입력사번"), a.operatorId.left(20));
    st.bindText(QStringLiteral("방법"), a.method);
    if (!st.exec()) {
        *error = st.lastError();
        return false;
    }
    return true;
}

// Gives the answer and its day, such as "동의 2026-03-10", without regard to expiry.
QString ConsentText(const ConsentAnswer& a)
{
    return (a.agreed ? QStringLiteral("동의 ") : QStringLiteral("거부 ")) + shownDay(a.date);
}

} // namespace pos::db
