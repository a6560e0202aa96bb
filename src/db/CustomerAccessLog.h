#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

namespace pos::db {

class Session;
class Statement;

// One row of 고객접근기록: who was shown, changed or deleted which customer's
// personal data, when and where. A list of customers (a report, a pick list)
// is one row with the screen or report id and how many customers it showed.
struct CustomerAccess
{
    QString key;          // 기록키: made where the access happened (a UUID), so a row is stored once
    QDateTime at;         // 접근일시: when, by the clock of the machine that showed the data
    QString store;        // 매장코드: the signed-on store
    QString login;        // 접속계정: the database login
    QString operatorId;   // 사번: the operator id of the counter
    QString host;         // 단말기: the host name of the counter
    QString customerCode; // 고객코드: one customer; empty for a list
    QString report;       // 보고서: the screen or report id
    int customers = 0;    // 고객수: how many customers were shown
    QString action;       // 행위: one of the kAccess... texts
};

// What was done with the data (행위).
inline const QString kAccessShown = QStringLiteral("조회");        // one customer shown
inline const QString kAccessListed = QStringLiteral("목록");       // a list of customers shown
inline const QString kAccessRegistered = QStringLiteral("등록");   // a new customer stored
inline const QString kAccessChanged = QStringLiteral("변경");      // a customer's data changed
inline const QString kAccessDeleted = QStringLiteral("삭제");      // a customer deleted
inline const QString kAccessWithdrawn = QStringLiteral("탈퇴");    // marked withdrawn
inline const QString kAccessPrinted = QStringLiteral("인쇄");      // a list printed
inline const QString kAccessExported = QStringLiteral("내보내기"); // a list written to a file
inline const QString kAccessPurged = QStringLiteral("파기");       // personal fields emptied by head office

// A row stamped now, with a fresh key, for `store` on this machine.
CustomerAccess NewCustomerAccess(const QString& store, const QString& action);

// The database login of the session's connection: session_user on
// PostgreSQL (what the server's policy compares with), the configured user
// elsewhere. Empty when it cannot be read.
QString SessionLogin(Session& session);

// Stores the rows on the session, in the caller's transaction when one is
// open. A row whose key is stored already is left as it is, so a row sent
// twice (a journal that lost the reply) is stored once. A row without a
// login gets the session's.
bool InsertCustomerAccess(Session& session, const QList<CustomerAccess>& rows, QString* error);

// The row a statement stands on, its first ten columns in the order of the
// table (기록키, 접근일시, 매장코드, 접속계정, 사번, 단말기, 고객코드, 보고서,
// 고객수, 행위) whatever they are named; the time as the drivers return it
// or as the journal keeps it.
CustomerAccess CustomerAccessOfRow(const Statement& st);

// Head office's reading of the log: rows from `from` to `to` (yyyymmdd, both
// inclusive), of one store and one customer when they are given, oldest first.
struct CustomerAccessFilter
{
    QString from;
    QString to;
    QString store;
    QString customerCode;
};
bool ReadCustomerAccess(Session& session, const CustomerAccessFilter& filter, QList<CustomerAccess>* out,
                        QString* error);

// How long the log is kept at least, in days: 본사설정 '접근기록보존일수' when it
// holds a whole number of at least 365, else 365 (one year, what the rules ask
// of every handler; two years for a large one).
int AccessLogRetentionDays(Session& session, bool* ok);
inline constexpr int kMinimumAccessRetentionDays = 365;

// Deletes the rows older than `before` (yyyymmdd: rows of days before it) in
// one transaction. Refused, deleting nothing, when `before` lies less than the
// retention period before the server's today.
bool PurgeCustomerAccess(Session& session, const QString& before, int* removed, QString* error);

} // namespace pos::db
