/*
 * Keeps the store's slip counts for the screens and signals when they change. slipTaken() adds one
 * without reading the journal; refresh() replaces the counts with what the journal holds, so any
 * drift between the two ends there.
 */
#include "journal/JournalState.h"

#include "journal/SaleJournal.h"

namespace pos::journal {

JournalState::JournalState(SaleJournal* journal, QObject* parent) : QObject(parent), m_journal(journal) {}

void JournalState::setStore(const QString& store)
{
    m_store = store;
    refresh();
}

void JournalState::setOnline(bool online)
{
    if (online == m_online)
        return;
    m_online = online;
    emit onlineChanged(online);
    emit changed();
    // Without this wake, slips already waiting when the connection goes would lie until the next
    // slipTaken() or wakeSender().
    if (!online && m_unsent > 0 && m_wake)
        m_wake();
}

void JournalState::slipTaken()
{
    // Told of every slip F10 leaves to the sender, so F10 reads no count;
    // the sender's signals and setStore() read the journal's own.
    ++m_unsent;
    emit unsentCountChanged(m_unsent);
    emit changed();
    if (m_wake)
        m_wake();
}

void JournalState::refresh()
{
    if (!m_journal || !m_journal->isOpen() || m_store.isEmpty())
        return;
    int unsent = 0;
    int refused = 0;
    int untold = 0;
    if (!m_journal->counts(m_store, &unsent, &refused, &untold))
        return;
    bool changedAny = false;
    if (unsent != m_unsent) {
        m_unsent = unsent;
        emit unsentCountChanged(unsent);
        changedAny = true;
    }
    if (refused != m_refused) {
        m_refused = refused;
        changedAny = true;
    }
    if (untold > 0) {
        bool ok = false;
        for (const JournalSlip& s : m_journal->refusedUntold(m_store, &ok)) {
            // A slip stays untold until the clerk acknowledges it, so without m_noticed every
            // refresh() in between would raise the same notice again.
            if (m_noticed.contains(s.key))
                continue;
            m_noticed.insert(s.key);
            emit refusedNotice(s.key, RefusalNoticeText(s.date, s.provisional, s.refusal));
        }
    }
    if (changedAny)
        emit changed();
}

void JournalState::acknowledgeRefusal(const QString& key)
{
    if (!m_journal)
        return;
    QString error;
    // If the mark fails, the notice comes back after a restart, since m_noticed lives in memory
    // only.
    m_journal->markTold(key, &error);
}

QString RefusalNoticeText(const QString& date, const QString& provisional, const QString& serverText)
{
    // One arg() call fills all three places in a single pass, so a "%1" inside the server's text
    // stays as it is.
    return QStringLiteral("본사 서버가 판매자료 1건을 받지 않았습니다 (판매일자 %1, 임시번호 %2).\n"
                          "이 자료는 계산대의 판매 저널에 남아 있습니다. 본사에 문의하십시오.\n\n%3")
        .arg(date, provisional, serverText);
}

} // namespace pos::journal
