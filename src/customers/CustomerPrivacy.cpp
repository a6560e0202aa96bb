/*
 * Erases personal data from the customer table and records each erasure in the access log. Both
 * purges follow the same path inside runInTransaction: find what is affected, stop there on a dry
 * run or when nothing is found, update the table, then insert the log rows. The update and its log
 * rows share one transaction, so neither is meant to stand without the other. The column list for
 * withdrawn customers drives both the search and the update.
 */
#include "customers/CustomerPrivacy.h"

#include "db/CustomerAccessLog.h"
#include "db/Session.h"
#include "db/Statement.h"

using namespace pos::db;

namespace pos::customers {

// The count is taken before the update, because afterwards no row would match. It is reset to 0
// first, so a failure before the count leaves 0 behind.
bool PurgeResidentNumbers(Session& session, bool dryRun, int* count, QString* error)
{
    *count = 0;
    return session.runInTransaction(
        [&](QString* e) {
            // Empty text is NULL to this program: only a value is a number.
            Statement held(session, QStringLiteral("SELECT COUNT(*) FROM 공통고객정보 "
                                                   "WHERE 주민등록번호 IS NOT NULL AND 주민등록번호 <> ''"));
            if (!held.open()) {
                *e = held.lastError();
                return false;
            }
            *count = static_cast<int>(held.integer(0));
            // With nothing to erase, neither the update nor a log row is written.
            if (dryRun || *count == 0)
                return true;
            Statement purge(session, QStringLiteral("UPDATE 공통고객정보 SET 주민등록번호 = NULL "
                                                    "WHERE 주민등록번호 IS NOT NULL AND 주민등록번호 <> ''"));
            if (!purge.exec()) {
                *e = purge.lastError();
                return false;
            }
            // One log row stands for the whole run: it carries the number of customers and sets no
            // customer code.
            CustomerAccess row = NewCustomerAccess(QString(), kAccessPurged);
            row.report = QStringLiteral("purge-rrn");
            row.customers = *count;
            return InsertCustomerAccess(session, {row}, e);
        },
        error);
}

// Built on first use and shared by reference. A column added here is both searched for and set to
// NULL by the purge, so it must accept NULL.
const QStringList& WithdrawalForgottenColumns()
{
    static const QStringList columns = {
        QStringLiteral("성명"),           QStringLiteral("주민등록번호"), QStringLiteral("생년월일"),
        QStringLiteral("결혼일자"),       QStringLiteral("배우자성명"),   QStringLiteral("배우자생년월일"),
        QStringLiteral("배우자생일구분"), QStringLiteral("자택전화번호"), QStringLiteral("이동전화번호"),
        QStringLiteral("직장전화번호"),   QStringLiteral("자택우편번호"), QStringLiteral("자택주소1"),
        QStringLiteral("자택주소2"),      QStringLiteral("직장우편번호"), QStringLiteral("직장주소1"),
        QStringLiteral("직장주소2"),      QStringLiteral("이메일"),       QStringLiteral("자택대도시도"),
        QStringLiteral("자택시구읍"),     QStringLiteral("직장대도시도"), QStringLiteral("직장시구읍"),
    };
    return columns;
}

// This wording is fixed text, not derived from the column list, so a change to that list has to be
// repeated here by hand.
QString WithdrawalNoticeText()
{
    return QStringLiteral("탈퇴 처리하면 본사가 정한 보존 기간이 지난 뒤 이 고객의 성명, 주민등록번호, "
                          "전화번호, 주소, E-Mail, 생년월일, 결혼일자와 배우자 정보가 삭제됩니다.\n"
                          "고객코드와 구매 내역, 동의 이력은 남고, 마케팅 수신 동의는 모두 철회됩니다.\n\n"
                          "탈퇴 처리하시겠습니까?");
}

bool PurgeWithdrawnCustomers(Session& session, int afterDays, bool dryRun, QStringList* codes, QString* error)
{
    codes->clear();
    const QStringList& columns = WithdrawalForgottenColumns();
    QStringList held, emptied;
    // The column "성명" yields "성명 IS NOT NULL" for the search and "성명 = NULL" for the update.
    for (const QString& c : columns) {
        held << c + QStringLiteral(" IS NOT NULL");
        emptied << c + QStringLiteral(" = NULL");
    }
    // A customer with all listed columns NULL fails the OR group and is not picked again. The
    // group needs its parentheses because AND binds tighter than OR.
    const QString where =
        QStringLiteral("고객상태 IN ('1', '9') AND (탈퇴일자 IS NULL OR 탈퇴일자 <= :p_Cut) "
                       "AND (%1)")
            .arg(held.join(QStringLiteral(" OR ")));
    return session.runInTransaction(
        [&](QString* e) {
            // The cut-off day is worked out by the server, so a wrong clock on the calling machine
            // cannot shift it.
            Statement cut(session, session.dialect().serverDateMinusDaysSelect(QStringLiteral("p_Days"),
                                                                               QStringLiteral("기준")));
            cut.bindInt(QStringLiteral("p_Days"), afterDays);
            if (!cut.open() || cut.eof()) {
                *e = cut.lastError();
                return false;
            }
            // The day is read once and bound to both statements, so they agree even if midnight
            // passes between them.
            const QString cutDay = cut.text(0);
            Statement due(
                session,
                QStringLiteral("SELECT 고객코드 FROM 공통고객정보 WHERE %1 ORDER BY 고객코드").arg(where));
            due.bindText(QStringLiteral("p_Cut"), cutDay);
            if (!due.open()) {
                *e = due.lastError();
                return false;
            }
            // The codes must be collected before the update, whose result no longer matches the
            // condition. They also supply the log rows below.
            for (bool more = due.first(); more; more = due.next())
                codes->append(due.text(0));
            if (dryRun || codes->isEmpty())
                return true;
            // Column names come from the list above, never from input.
            Statement purge(session, QStringLiteral("UPDATE 공통고객정보 SET %1 WHERE %2")
                                         .arg(emptied.join(QStringLiteral(", ")), where));
            purge.bindText(QStringLiteral("p_Cut"), cutDay);
            if (!purge.exec()) {
                *e = purge.lastError();
                return false;
            }
            // Here the log gets one row per customer, unlike the single total of the resident
            // number purge.
            QList<CustomerAccess> rows;
            for (const QString& code : std::as_const(*codes)) {
                CustomerAccess row = NewCustomerAccess(QString(), kAccessPurged);
                row.report = QStringLiteral("purge-wd");
                row.customerCode = code;
                row.customers = 1;
                rows << row;
            }
            return InsertCustomerAccess(session, rows, e);
        },
        error);
}

} // namespace pos::customers
