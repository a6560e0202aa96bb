#include "sales/JournalPosting.h"

#include "app/SessionContext.h"
#include "db/Messages.h"
#include "db/Session.h"
#include "db/WriteRecovery.h"
#include "journal/JournalState.h"
#include "journal/JournalWriter.h"
#include "journal/SaleJournal.h"

#include <algorithm>
#include <memory>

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
    // No slip of the store waits for the sender: the server's next number.
    if (m_state && m_state->unsentCount() == 0)
        return m_serverNext;
    // Read once from the journal, then kept as slips are taken.
    if (m_provisional.isEmpty())
        m_provisional = m_journal->nextProvisional(m_context.StoreCode, m_context.WorkDate, m_serverNext);
    return m_provisional;
}

void JournalPosting::setServerNext(const QString& number)
{
    m_serverNext = number;
    m_provisional.clear();
}

void JournalPosting::keptUnsent(const QString& provisional)
{
    if (m_state)
        m_state->slipTaken();
    if (m_provisional.isEmpty())
        return;
    // The next provisional number follows this slip's.
    const qint64 next = std::max(m_provisional.toLongLong(), provisional.trimmed().toLongLong() + 1);
    m_provisional = QStringLiteral("%1").arg(next, 4, 10, QLatin1Char('0'));
}

void JournalPosting::refuseNotTaken(const QString& error)
{
    m_messages.error(QStringLiteral("판매자료를 계산대의 판매 저널에 기록하지 못했습니다. 판매는 처리되지 "
                                    "않았습니다. 저장 공간과 파일 권한을 확인하십시오.\n(%1: %2)")
                         .arg(m_journal->path(), error.simplified()),
                     QStringLiteral("판매 저널 오류"));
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
    // The rows are built once: the journal keeps them, the server gets them.
    JournalSlip taken = MakeJournalSlip(slip, customerCode, m_context, NewSlipKey());
    taken.provisional = *number;
    // Slips waiting for the sender go first: this one then waits behind them.
    // The count is the state's (told of every take and every sending), not read.
    const bool noneWaiting =
        m_state ? m_state->unsentCount() == 0 : m_journal->unsentCount(m_context.StoreCode) == 0;
    const bool attempt = (!m_state || m_state->online()) && noneWaiting;
    taken.state = attempt ? SlipState::Sending : SlipState::Unsent;
    // Held (the sender leaves it alone) until the journal has the posting's outcome.
    const auto held = std::make_shared<HeldSlipKey>(taken.key);
    QString error;
    if (!attempt) {
        // Nothing to do meanwhile: taken on this thread's own connection,
        // without a hand-over to the writer thread.
        if (!m_journal->take(taken, &error)) {
            refuseNotTaken(error);
            return Result::Failed;
        }
        m_lastKey = taken.key;
        keptUnsent(taken.provisional);
        *number = nextNumber();
        return Result::Taken;
    }
    // The journal's writer thread takes the slip (its commit on disk) while
    // this thread begins and inserts it at the server.
    const std::shared_ptr<JournalWrite> take = m_journal->takeInBackground(taken);
    // A connection lost before is made again first (the server answered the sender).
    if (ConnectionLost(m_session)) {
        m_session.rollback();
        m_session.reconnect();
    }
    // The server's COMMIT waits for the journal's: the server never holds a
    // slip the journal might lose.
    const SlipPoster::Result r =
        m_posting.poster().post(taken, *number, false, [&](QString* e) { return m_journal->wait(take, e); });
    if (!m_journal->wait(take, &error)) {
        // Not taken: nothing was committed at the server either (the commit
        // was withheld, or the posting failed before it).
        if (m_session.inTransaction())
            m_session.rollback();
        if (r.connectionLost() && m_state)
            m_state->setOnline(false);
        refuseNotTaken(error);
        return Result::Failed;
    }
    m_lastKey = taken.key;
    auto mark = [this](std::function<bool(SaleJournal&, QString*)> work) {
        return m_journal->inBackground(std::move(work));
    };
    if (r.stored()) {
        // The posted mark is written behind F10's back (a lost mark only
        // makes the sender ask the server by key); the key stays held until then.
        mark([held, key = taken.key, no = r.number](SaleJournal& j, QString* e) {
            (void)held;
            return j.markPosted(key, no, e);
        });
        if (m_state)
            m_state->setOnline(true);
        setServerNext(QStringLiteral("%1").arg(r.number.toLongLong() + 1, 4, 10, QLatin1Char('0')));
        *number = nextNumber();
        return Result::Posted;
    }
    if (r.outcome == SlipPoster::Outcome::Refused) {
        // Refused while the clerk stands here: as if never taken, for another try.
        const auto withdrawn =
            mark([key = taken.key](SaleJournal& j, QString* e) { return j.withdraw(key, e); });
        if (m_journal->wait(withdrawn, &error)) {
            RecoverFromWriteError(m_session, m_messages, QStringLiteral(" 판매자료 입력중 오류....."));
            return Result::Failed;
        }
        // Not withdrawn: the slip is taken, and the sender tries it again.
        m_journal->wait(mark([key = taken.key](SaleJournal& j, QString* e) {
                            return j.markAttemptEnded(key, SlipState::Sending, e);
                        }),
                        &error);
    } else {
        const SlipState ended =
            r.outcome == SlipPoster::Outcome::Ambiguous ? SlipState::Sending : SlipState::Unsent;
        m_journal->wait(mark([key = taken.key, ended](SaleJournal& j, QString* e) {
                            return j.markAttemptEnded(key, ended, e);
                        }),
                        &error);
        m_session.rollback();
        if (m_state)
            m_state->setOnline(false);
    }
    // Taken: the sender posts it when the server can be reached.
    keptUnsent(taken.provisional);
    *number = nextNumber();
    return Result::Taken;
}

} // namespace pos::sales
