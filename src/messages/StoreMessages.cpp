/*
 * Reads and writes store messages, which are kept as one table row per line under a key of sender,
 * date and recipient. The Load functions fill a caller's list and return false with an error text
 * if the query fails. MessageStore changes messages in a transaction per call, and its database
 * failures all end in fail(). Dismissing only sets a state on the rows, which the inbox query
 * filters out while LoadMessageLines() still reads them.
 */
#include "messages/StoreMessages.h"

#include "db/Messages.h"
#include "db/Security.h"
#include "db/Session.h"
#include "db/Statement.h"
#include "db/TableInserter.h"
#include "db/WriteRecovery.h"

using namespace pos::db;

namespace pos::messages {

namespace {

// The fixed '1' must match the value save() inserts, or saved lines could not be found, replaced
// or deleted again.
const QString kKeyCondition = QStringLiteral("매장코드 = :p_매장코드 AND 전송구분 = '1' "
                                             "AND 전송일자 = :p_Date AND 전송매장 = :p_maejang");

// A message its recipient removed from the inbox.
const QString kDismissedState = QStringLiteral("9");

// Fills the three placeholders of kKeyCondition; a statement built with that condition needs this
// call before it runs.
void bindKey(Statement& st, const MessageKey& key)
{
    st.bindText(QStringLiteral("p_매장코드"), key.sender);
    st.bindText(QStringLiteral("p_Date"), key.date);
    st.bindText(QStringLiteral("p_maejang"), key.recipient);
}

} // namespace

// "본사 OK" counts 2 + 2 + 1 + 1 + 1 = 7 bytes, and 20 Hangul syllables fill a line of 40 exactly.
int CodePageLength(const QString& text)
{
    int bytes = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.unicode() < 0x80) {
            ++bytes;
        } else {
            bytes += 2;
            // A character beyond the basic plane is one character, not two.
            if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
                ++i;
        }
    }
    return bytes;
}

bool LoadRecipients(Session& session, QList<MessageRecipient>* recipients, QString* error)
{
    Statement st(session, QStringLiteral("SELECT 거래처코드, 거래처약명 FROM 공통거래처마스터 "
                                         "WHERE RTRIM(거래처구분) = 'M' ORDER BY 거래처코드"));
    if (!st.open()) {
        *error = st.lastError();
        return false;
    }
    // Cleared only after the query has opened, so the caller keeps its old list on an error.
    recipients->clear();
    recipients->append({kHeadOfficeCode, kHeadOfficeName});
    for (bool more = st.first(); more; more = st.next())
        recipients->append({st.text(0), st.text(1)});
    return true;
}

bool LoadMessageLines(Session& session, const MessageKey& key, QStringList* lines, QString* error)
{
    // Columns by position: the fifth is the line number, the sixth the text.
    Statement st(session, QStringLiteral("SELECT * FROM 메세지자료 WHERE %1 ORDER BY 5").arg(kKeyCondition));
    bindKey(st, key);
    if (!st.open()) {
        *error = st.lastError();
        return false;
    }
    // A message without rows is no error: the list ends up empty and the result is true.
    lines->clear();
    for (bool more = st.first(); more; more = st.next())
        lines->append(st.text(QStringLiteral("전송내용")));
    return true;
}

// The first half of the query takes head office's messages and supplies its code and name as
// constants; the second finds the other senders' names in the partner table. DISTINCT folds the
// lines of a message into one inbox row. A state of NULL counts as '0', so such lines stay
// visible.
bool LoadReceived(Session& session, const QString& fromDate, const QString& store,
                  QList<ReceivedMessage>* received, QString* error)
{
    // The partner kind is compared without trailing blanks, as a blank-padded
    // comparison would: 'M' and 'M ' are both a store.
    Statement st(session, QStringLiteral("SELECT DISTINCT 전송일자, '%1' AS 매장코드, '%2' AS 거래처약명\n"
                                         "  FROM 메세지자료\n"
                                         " WHERE 매장코드 = '%1'\n"
                                         "   AND 전송일자 >= :p_Date\n"
                                         "   AND 전송매장 = :p_maejang\n"
                                         "   AND COALESCE(상태, '0') <> '%3'\n"
                                         "UNION ALL\n"
                                         "SELECT DISTINCT m.전송일자, m.매장코드, c.거래처약명\n"
                                         "  FROM 공통거래처마스터 c\n"
                                         "  JOIN 메세지자료 m ON c.거래처코드 = m.매장코드\n"
                                         " WHERE m.전송일자 >= :p_Date\n"
                                         "   AND m.전송매장 = :p_maejang\n"
                                         "   AND RTRIM(c.거래처구분) = 'M'\n"
                                         "   AND COALESCE(m.상태, '0') <> '%3'\n"
                                         " ORDER BY 1, 2")
                              .arg(kHeadOfficeCode, kHeadOfficeName, kDismissedState));
    // Both halves of the query use the same two names, so each is bound once.
    st.bindText(QStringLiteral("p_Date"), fromDate);
    st.bindText(QStringLiteral("p_maejang"), store);
    if (!st.open()) {
        *error = st.lastError();
        return false;
    }
    received->clear();
    for (bool more = st.first(); more; more = st.next())
        received->append({st.text(0), st.text(1), st.text(2)});
    return true;
}

MessageStore::MessageStore(Session& session, Messages& messages) : m_session(session), m_messages(messages) {}

// Every failing step comes here, even a begin() that did not succeed, so callers need no cleanup
// of their own.
MessageOutcome MessageStore::fail()
{
    RecoverFromWriteError(m_session, m_messages, kMessageSaveCancelled);
    return MessageOutcome::Failed;
}

bool MessageStore::lockSender(const QString& sender)
{
    // Two saves of one store's message run one after the other, and the
    // later one replaces the earlier whole.
    QString error;
    // The lock's own error text is not passed on; the clerk sees the general text from fail().
    return LockStore(m_session, QStringLiteral("messages"), sender, &error);
}

bool MessageStore::deleteLines(const MessageKey& key)
{
    Statement remove(m_session, QStringLiteral("DELETE FROM 메세지자료 WHERE %1").arg(kKeyCondition));
    bindKey(remove, key);
    return remove.exec();
}

MessageOutcome MessageStore::save(const MessageKey& key, const QStringList& lines)
{
    // All lines are checked before the transaction begins, so a refusal leaves the stored message
    // untouched and needs no rollback.
    for (const QString& line : lines)
        if (!LineFits(line)) {
            m_messages.error(kLineTooLong, QStringLiteral("입력오류"));
            return MessageOutcome::Refused;
        }
    // The order matters: the lock is taken inside the transaction and before the old lines are
    // deleted. The first step that fails skips the rest.
    if (!m_session.begin() || !lockSender(key.sender) || !deleteLines(key))
        return fail();
    // With no lines at all the old message is still deleted, so saving an empty list has the
    // effect of remove().
    if (!lines.isEmpty()) {
        MultiRowInserter insert(m_session, QStringLiteral("메세지자료"),
                                {"매장코드", "전송구분", "전송일자", "전송매장", "순번", "전송내용", "상태"});
        // Lines are numbered from 1, the order in which LoadMessageLines() returns them. The state
        // starts at "0" again, so a message the recipient had dismissed reappears in the inbox
        // once its sender saves it anew.
        for (int i = 0; i < lines.size(); ++i)
            insert.add({key.sender, "1", key.date, key.recipient, i + 1, lines[i], "0"});
        if (!insert.flush())
            return fail();
    }
    if (!m_session.commit())
        return fail();
    return MessageOutcome::Done;
}

// One UPDATE marks all lines of the message. A single line left in another state would keep the
// message in the inbox, because LoadReceived() lists a message as long as one of its lines passes
// the filter.
MessageOutcome MessageStore::dismiss(const MessageKey& key)
{
    Statement st(
        m_session,
        QStringLiteral("UPDATE 메세지자료 SET 상태 = '%1' WHERE %2").arg(kDismissedState, kKeyCondition));
    bindKey(st, key);
    if (!m_session.begin() || !st.exec() || !m_session.commit())
        return fail();
    return MessageOutcome::Done;
}

MessageOutcome MessageStore::remove(const MessageKey& key)
{
    // The lines are gone for sender and recipient alike, since both read the same rows. The commit
    // is part of the chain, so its failure is reported like any other.
    if (!m_session.begin() || !lockSender(key.sender) || !deleteLines(key) || !m_session.commit())
        return fail();
    return MessageOutcome::Done;
}

} // namespace pos::messages
