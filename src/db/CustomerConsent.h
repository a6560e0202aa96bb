#pragma once

#include <QHash>
#include <QList>
#include <QString>

namespace pos::db {

class Session;

// The marketing channels a customer answers one by one (고객동의.채널).
struct ConsentChannel
{
    QString code;    // '1', '2', '3'
    QString caption; // "우편 DM", "SMS", "E-Mail"
};
const QList<ConsentChannel>& ConsentChannels();
inline const QString kConsentMail = QStringLiteral("1");
inline const QString kConsentSms = QStringLiteral("2");
inline const QString kConsentEmail = QStringLiteral("3");

// How an answer was given (고객동의.방법).
inline const QString kConsentAtCounter = QStringLiteral("1"); // asked at the counter
inline const QString kConsentOnForm = QStringLiteral("2");    // on a signed form

// One answer of a customer for one channel.
struct ConsentAnswer
{
    QString customerCode;
    QString channel;
    bool agreed = false; // 동의여부 '1'; '0' refused or withdrawn
    QString date;        // 응답일자 yyyymmdd
    QString store;       // 매장코드
    QString operatorId;  // 입력사번
    QString method;      // 방법
};

// A consent holds for two years from the day it was given, after which it is
// asked again. The last day a consent given on `date` still holds is the day
// before its second anniversary (QDate::addYears: 28 February of a common
// year is the anniversary of 29 February).
QString ConsentExpiry(const QString& date);
// Whether the answer is an agreement in force on `today` (yyyymmdd).
bool ConsentInForce(const ConsentAnswer& answer, const QString& today);
// Whether the answer, given on or before `today`, is an agreement that is no
// longer in force on it and must be asked again.
bool ConsentExpired(const ConsentAnswer& answer, const QString& today);

// The answers in force of each customer, by customer code and then channel:
// the latest row of each customer and channel given on or before `asOf`.
using ConsentsByCustomer = QHash<QString, QHash<QString, ConsentAnswer>>;

// The latest answers of the customers whose main store is `store` (only of
// `customerCode` when it is not empty), answered on or before `asOf`
// (yyyymmdd; empty: every answer).
bool LatestConsents(Session& session, const QString& store, const QString& customerCode, const QString& asOf,
                    ConsentsByCustomer* out, QString* error);

// Adds one answer, stamped with the server's time, inside the caller's
// transaction: the history is never changed, only added to.
bool AddConsent(Session& session, const ConsentAnswer& answer, QString* error);

// "동의 2026-03-05", "거부 2026-03-05" (refused or withdrawn).
QString ConsentText(const ConsentAnswer& answer);

} // namespace pos::db
