#include "sales/JournalPosting.h"

#include "app/SessionContext.h"
#include "db/Messages.h"
#include "db/Session.h"
#include "db/WriteRecovery.h"
#include "journal/JournalState.h"
#include "journal/SaleJournal.h"

using namespace pos::db;
using namespace pos::journal;

namespace pos::sales {

JournalPosting::JournalPosting(SalePosting& posting, Session& session, const app::SessionContext& context,
                               Messages& messages, SaleJournal* journal, JournalState* state)
    : m_posting(posting), m_session(session), m_context(context), m_messages(messages), m_journal(journal),
      m_state(state)
{}

QString JournalPosting::nextNumber() const
{
    if (!m_journal || !m_journal->isOpen())
        return m_serverNext;
    return m_journal->nextProvisional(m_context.StoreCode, m_context.WorkDate, m_serverNext);
}

JournalPosting::Result JournalPosting::post(const SaleSlip& slip, const QString& customerCode,
                                            QString* number)
{
    const SalePosting::Result checked = m_posting.check(slip);
    if (checked == SalePosting::Result::NothingToPost)
        return Result::NothingToPost;
    if (checked != SalePosting::Result::Posted)
        return Result::Refused;
    if (!m_journal || !m_journal->isOpen()) {
        m_messages.error(
            QStringLiteral("판매 저널을 열 수 없어 판매자료를 기록하지 못했습니다. 판매는 처리되지 "
                           "않았습니다.\n%1")
                .arg(m_openError),
            QStringLiteral("판매 저널 오류"));
        return Result::Failed;
    }
    JournalSlip taken = MakeJournalSlip(slip, customerCode, m_context, NewSlipKey());
    taken.provisional = *number;
    // Slips waiting for the sender go first: this one then waits behind them.
    const bool attempt = (!m_state || m_state->online()) && m_journal->unsentCount(m_context.StoreCode) == 0;
    taken.state = attempt ? SlipState::Sending : SlipState::Unsent;
    const HeldSlipKey held(taken.key);
    QString error;
    if (!m_journal->take(taken, &error)) {
        m_messages.error(
            QStringLiteral("판매자료를 계산대의 판매 저널에 기록하지 못했습니다. 판매는 처리되지 "
                           "않았습니다. 저장 공간과 파일 권한을 확인하십시오.\n(%1: %2)")
                .arg(m_journal->path(), error.simplified()),
            QStringLiteral("판매 저널 오류"));
        return Result::Failed;
    }
    m_lastKey = taken.key;
    if (attempt) {
        // A connection lost before is made again first (the server answered the sender).
        if (ConnectionLost(m_session)) {
            m_session.rollback();
            m_session.reconnect();
        }
        const SlipPoster::Result r = m_posting.poster().post(taken, *number, false);
        if (r.stored()) {
            m_journal->markPosted(taken.key, r.number, &error);
            if (m_state)
                m_state->setOnline(true);
            m_serverNext = QStringLiteral("%1").arg(r.number.toLongLong() + 1, 4, 10, QLatin1Char('0'));
            *number = nextNumber();
            return Result::Posted;
        }
        if (r.outcome == SlipPoster::Outcome::Refused) {
            // Refused while the clerk stands here: as if never taken, for another try.
            if (m_journal->withdraw(taken.key, &error)) {
                RecoverFromWriteError(m_session, m_messages, QStringLiteral(" 판매자료 입력중 오류....."));
                return Result::Failed;
            }
            // Not withdrawn: the slip is taken, and the sender tries it again.
            m_journal->markAttemptEnded(taken.key, SlipState::Sending, &error);
        } else {
            m_journal->markAttemptEnded(
                taken.key,
                r.outcome == SlipPoster::Outcome::Ambiguous ? SlipState::Sending : SlipState::Unsent, &error);
            m_session.rollback();
            if (m_state)
                m_state->setOnline(false);
        }
    }
    // Taken: the sender posts it when the server can be reached.
    if (m_state)
        m_state->slipTaken();
    *number = nextNumber();
    return Result::Taken;
}

} // namespace pos::sales
