/*
 * Keeps a store's discount periods in 할인정보, one row per store and start date. Typed input passes
 * through check, which turns the text boxes into a DiscountPeriod with whole-number rates; only
 * then does registerPeriod replace the row in one transaction. Reads go the other way, with
 * periodOf turning the current row into the same struct. Bad input is answered with a warning and
 * no write, while a failed write goes to RecoverFromWriteError.
 */
#include "settings/DiscountPeriods.h"

#include "db/Messages.h"
#include "db/Session.h"
#include "db/Statement.h"
#include "db/WriteRecovery.h"

#include <QDate>
#include <QRegularExpression>

using namespace pos::db;

namespace pos::settings {

namespace {

// The length test pins the form to eight characters and QDate rejects days that do not exist:
// "20240229" passes, "20230229" does not. Nothing is trimmed, so a blank at either end fails.
bool isDate(const QString& text)
{
    return text.size() == 8 && QDate::fromString(text, QStringLiteral("yyyyMMdd")).isValid();
}

// Needs a statement standing on a row, so callers test eof first. Rates are cut to whole percents,
// not rounded: a stored 12.7 is read as 12.
DiscountPeriod periodOf(const Statement& st)
{
    DiscountPeriod p;
    p.start = st.text(QStringLiteral("시작일자"));
    p.end = st.text(QStringLiteral("종료일자"));
    p.name = st.text(QStringLiteral("할인명"));
    p.rate = static_cast<int>(st.decimal(QStringLiteral("할인율")).truncated());
    p.commissionKind = st.text(QStringLiteral("수수료구분"));
    p.commissionRate = static_cast<int>(st.decimal(QStringLiteral("수수료율")).truncated());
    return p;
}

} // namespace

// The list is built on the first call and lives until the program ends, so callers may keep the
// reference.
const QStringList& CommissionKinds()
{
    static const QStringList kinds = {QStringLiteral("0:정상"),     QStringLiteral("1:할인"),
                                      QStringLiteral("2:가격인하"), QStringLiteral("3:상설"),
                                      QStringLiteral("4:균일"),     QStringLiteral("5:기타")};
    return kinds;
}

// Blanks around the number are allowed: " 15 " gives 15. Empty text, "-5" and "1.5" fail the
// pattern, while "101" passes it and is stopped by the range test. On false the value is left
// untouched.
bool ParsePercent(const QString& text, int* value)
{
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,3}$"));
    const QString t = text.trimmed();
    if (!digits.match(t).hasMatch())
        return false;
    // Cannot fail or overflow, as the pattern admits one to three digits only.
    const int v = t.toInt();
    if (v > 100)
        return false;
    *value = v;
    return true;
}

DiscountPeriods::DiscountPeriods(Session& session, Messages& messages)
    : m_session(session), m_messages(messages)
{}

bool DiscountPeriods::list(const QString& store, QList<DiscountPeriod>* periods)
{
    periods->clear();
    Statement st(m_session,
                 QStringLiteral("SELECT * FROM 할인정보 WHERE 매장코드 = :p_매장코드 ORDER BY 시작일자"));
    st.bindText(QStringLiteral("p_매장코드"), store);
    if (!st.open()) {
        m_messages.error(st.lastError(), QStringLiteral("오류"));
        return false;
    }
    for (; !st.eof(); st.next())
        periods->append(periodOf(st));
    return true;
}

// False has two meanings, no such period or a failed query, and only the second shows a message.
// In both cases the caller's period stays as it was.
bool DiscountPeriods::find(const QString& store, const QString& start, DiscountPeriod* period)
{
    Statement st(m_session, QStringLiteral("SELECT * FROM 할인정보 WHERE 매장코드 = :p_매장코드 "
                                           "AND 시작일자 = :p_Code"));
    st.bindText(QStringLiteral("p_매장코드"), store);
    st.bindText(QStringLiteral("p_Code"), start);
    if (!st.open()) {
        m_messages.error(st.lastError(), QStringLiteral("오류"));
        return false;
    }
    if (st.eof())
        return false;
    *period = periodOf(st);
    return true;
}

void DiscountPeriods::refuse(const QString& text)
{
    m_messages.warning(text, QStringLiteral("입력오류"));
}

// Stops at the first bad field, so one warning is shown per attempt. The rates are written into
// the period while checking, so after false it may be half filled and must not be used;
// registerPeriod drops it.
bool DiscountPeriods::check(const DiscountInput& input, DiscountPeriod* period)
{
    if (!isDate(input.start)) {
        refuse(QStringLiteral("할인시작일을 정확하게 입력하세요."));
        return false;
    }
    if (!isDate(input.end)) {
        refuse(QStringLiteral("할인종료일을 정확하게 입력하세요."));
        return false;
    }
    // Comparing text is enough because both dates have passed isDate: with year, month and day at
    // fixed width, text order is date order ("20240131" < "20240201"). Equal dates pass and make a
    // one-day period.
    if (input.end < input.start) {
        refuse(QStringLiteral("할인종료일이 할인시작일보다 앞설 수 없습니다."));
        return false;
    }
    if (!ParsePercent(input.rate, &period->rate)) {
        refuse(QStringLiteral("할인율은 0부터 100까지의 정수로 입력하세요."));
        return false;
    }
    if (!ParsePercent(input.commissionRate, &period->commissionRate)) {
        refuse(QStringLiteral("수수료율은 0부터 100까지의 정수로 입력하세요."));
        return false;
    }
    period->start = input.start;
    period->end = input.end;
    period->name = input.name;
    period->commissionKind = input.commissionKind;
    return true;
}

DiscountPeriods::Result DiscountPeriods::registerPeriod(const QString& store, const DiscountInput& input)
{
    DiscountPeriod p;
    if (!check(input, &p))
        return Result::Refused;
    // The old row is found by store and start date. Registering a period under a new start date
    // therefore adds a row and leaves the one with the former date in place.
    Statement remove(m_session, QStringLiteral("DELETE FROM 할인정보 WHERE 매장코드 = :p_매장코드 "
                                               "AND 시작일자 = :p_Code"));
    remove.bindText(QStringLiteral("p_매장코드"), store);
    remove.bindText(QStringLiteral("p_Code"), p.start);
    Statement insert(m_session,
                     QStringLiteral("INSERT INTO 할인정보 (매장코드, 시작일자, 종료일자, 할인명, 할인율, "
                                    "수수료구분, 수수료율) VALUES (:p_매장코드, :p_시작일자, "
                                    ":p_종료일자, :p_할인명, :p_할인율, :p_수수료구분, :p_수수료율)"));
    insert.bindText(QStringLiteral("p_매장코드"), store);
    insert.bindText(QStringLiteral("p_시작일자"), p.start);
    insert.bindText(QStringLiteral("p_종료일자"), p.end);
    insert.bindText(QStringLiteral("p_할인명"), p.name);
    insert.bindInt(QStringLiteral("p_할인율"), p.rate);
    insert.bindText(QStringLiteral("p_수수료구분"), p.commissionKind);
    insert.bindInt(QStringLiteral("p_수수료율"), p.commissionRate);
    // Both statements stand or fall together: without the transaction, a failed insert would leave
    // the store without the period it had before.
    if (!m_session.begin() || !remove.exec() || !insert.exec() || !m_session.commit()) {
        RecoverFromWriteError(m_session, m_messages, QStringLiteral(" 저장이 취소 되었습니다....."));
        return Result::Failed;
    }
    return Result::Done;
}

// The start date is not checked here; it only selects the row, and a date without a period still
// ends in Done.
DiscountPeriods::Result DiscountPeriods::remove(const QString& store, const QString& start)
{
    Statement st(m_session, QStringLiteral("DELETE FROM 할인정보 WHERE 매장코드 = :p_매장코드 "
                                           "AND 시작일자 = :p_Code"));
    st.bindText(QStringLiteral("p_매장코드"), store);
    st.bindText(QStringLiteral("p_Code"), start);
    if (!m_session.begin() || !st.exec() || !m_session.commit()) {
        RecoverFromWriteError(m_session, m_messages, QStringLiteral(" 삭제가 취소 되었습니다....."));
        return Result::Failed;
    }
    return Result::Done;
}

} // namespace pos::settings
