/*
 * Reads and edits the code table 기초코드, where the rows of group 'ZZ' name the groups and the others
 * hold the codes. The two reads empty the caller's list, run a query and append row by row. The
 * two writes turn a store login away before they touch the table, then run their statements
 * between begin and commit. The first step that fails ends that chain and leads to
 * RecoverFromWriteError. Session and message object are held by reference, so both must outlive
 * the BasicCodes object.
 */
#include "settings/BasicCodes.h"

#include "db/Messages.h"
#include "db/Session.h"
#include "db/Statement.h"
#include "db/WriteRecovery.h"

using namespace pos::db;

namespace pos::settings {

namespace {

const QString kCancelled = QStringLiteral(" 저장이 취소 되었습니다.....");

// The codes are the whole company's: a store's login leaves them to head office.
bool headOfficeOnly(Session& session, Messages& messages)
{
    if (!session.isStoreLogin())
        return true;
    messages.warning(QStringLiteral("기초 코드는 본사에서만 등록, 삭제할 수 있습니다."),
                     QStringLiteral("등록불가"));
    return false;
}

} // namespace

// Undoes the "code:name" text built by groups(): "01:Size" gives "01". This holds for group codes
// of exactly two characters. Shorter text comes back whole, so an empty choice stays empty and
// checkKey refuses it.
QString GroupOf(const QString& groupText)
{
    return groupText.left(2);
}

BasicCodes::BasicCodes(Session& session, Messages& messages) : m_session(session), m_messages(messages) {}

bool BasicCodes::groups(QStringList* items)
{
    items->clear();
    Statement st(m_session, QStringLiteral("SELECT * FROM 기초코드 WHERE 구분 = 'ZZ' ORDER BY 코드"));
    if (!st.open()) {
        m_messages.error(st.lastError(), QStringLiteral("오류"));
        return false;
    }
    // Tests eof before the first step, so a table without groups gives an empty list and still
    // returns true; false is kept for a failed query.
    for (; !st.eof(); st.next())
        items->append(st.text(QStringLiteral("코드")) + QLatin1Char(':') + st.text(QStringLiteral("코드명")));
    return true;
}

// The group is matched exactly as passed. A group without codes is no error: the list is empty and
// the result true.
bool BasicCodes::codes(const QString& group, QList<BasicCode>* codes)
{
    codes->clear();
    Statement st(m_session, QStringLiteral("SELECT * FROM 기초코드 WHERE 구분 = :p_Code ORDER BY 코드"));
    st.bindText(QStringLiteral("p_Code"), group);
    if (!st.open()) {
        m_messages.error(st.lastError(), QStringLiteral("오류"));
        return false;
    }
    for (; !st.eof(); st.next())
        codes->append({st.text(QStringLiteral("구분")), st.text(QStringLiteral("코드")),
                       st.text(QStringLiteral("코드명"))});
    return true;
}

// Trimming serves the test alone: a code of blanks counts as empty, but registerCode binds the
// text as it came.
bool BasicCodes::checkKey(const QString& group, const QString& code)
{
    // Group and code are the row's key: an empty one cannot be stored.
    if (group.trimmed().isEmpty()) {
        m_messages.warning(QStringLiteral("코드구분을 선택하세요."), QStringLiteral("입력오류"));
        return false;
    }
    if (code.trimmed().isEmpty()) {
        m_messages.warning(QStringLiteral("코드를 입력하세요."), QStringLiteral("입력오류"));
        return false;
    }
    return true;
}

BasicCodes::Result BasicCodes::registerCode(const QString& group, const QString& code, const QString& name)
{
    // The key is tested first and || stops at the first refusal, so the user sees one message, not
    // two.
    if (!checkKey(group, code) || !headOfficeOnly(m_session, m_messages))
        return Result::Refused;
    Statement remove(m_session, QStringLiteral("DELETE FROM 기초코드 WHERE 구분 = :p_Gu AND 코드 = :p_Code"));
    remove.bindText(QStringLiteral("p_Gu"), group);
    remove.bindText(QStringLiteral("p_Code"), code);
    Statement insert(m_session, QStringLiteral("INSERT INTO 기초코드 (구분, 코드, 코드명, 비고) "
                                               "VALUES (:p_구분, :p_코드, :p_코드명, :p_비고)"));
    insert.bindText(QStringLiteral("p_구분"), group);
    insert.bindText(QStringLiteral("p_코드"), code);
    insert.bindText(QStringLiteral("p_코드명"), name);
    insert.bindText(QStringLiteral("p_비고"), QStringLiteral(" "));
    // Delete and insert share one transaction: if the insert fails, the old row must not be lost.
    // Deleting first lets the same path serve a new code and a changed name.
    if (!m_session.begin() || !remove.exec() || !insert.exec() || !m_session.commit()) {
        RecoverFromWriteError(m_session, m_messages, kCancelled);
        return Result::Failed;
    }
    return Result::Done;
}

// Done means that the statement ran and was committed; whether a row matched is not looked at.
BasicCodes::Result BasicCodes::remove(const QString& group, const QString& code)
{
    if (!headOfficeOnly(m_session, m_messages))
        return Result::Refused;
    Statement st(m_session, QStringLiteral("DELETE FROM 기초코드 WHERE 구분 = :p_Gu AND 코드 = :p_Code"));
    st.bindText(QStringLiteral("p_Gu"), group);
    st.bindText(QStringLiteral("p_Code"), code);
    if (!m_session.begin() || !st.exec() || !m_session.commit()) {
        RecoverFromWriteError(m_session, m_messages, kCancelled);
        return Result::Failed;
    }
    return Result::Done;
}

} // namespace pos::settings
