/*
 * Wires the sales screen to the journal, the store copy and the openers for the work menu and the
 * notices, then runs the start sequence. The constructor only connects the parts; background work
 * begins in start(), after the creation steps have filled the shared m_context with the signed-on
 * store. Without a journal path the journal, its state, the copy and the refresher all stay null,
 * and each later step tests for that.
 */
#include "Program.h"

#include "Screens.h"

#include "app/TForm2.h"
#include "db/Settings.h"
#include "journal/JournalState.h"
#include "journal/SaleJournal.h"
#include "journal/SenderThread.h"
#include "sales/TPOS0000MForm.h"

namespace pos {

namespace {
// A failed open still returns the object, with the reason in `error`, so non-null doesn't mean
// open; startSender() asks isOpen() for that.
std::unique_ptr<journal::SaleJournal> openJournal(const QString& path, QString* error)
{
    if (path.isEmpty())
        return nullptr;
    auto j = std::make_unique<journal::SaleJournal>();
    j->open(path, error);
    return j;
}
} // namespace

// Members are built in the header's order, not this list's: m_journalError must precede m_journal,
// which writes to it, and m_sales must precede m_catalog, which takes its services.
CounterProgram::CounterProgram(const db::Settings& settings, db::Messages& messages)
    : m_session(settings.db), m_trace(settings.traceFolder), m_journalPath(settings.journalPath),
      m_journal(openJournal(m_journalPath, &m_journalError)),
      m_journalState(m_journal ? std::make_unique<journal::JournalState>(m_journal.get()) : nullptr),
      m_sales(std::make_unique<sales::TPOS0000MForm>(m_session, m_context, messages, settings, m_trace)),
      m_catalog(MakeScreenCatalog(m_sales->services()))
{
    if (m_journal)
        m_sales->setJournal(m_journal.get(), m_journalState.get(), m_journalError);
    if (!m_journalPath.isEmpty()) {
        m_copy = std::make_unique<journal::StoreCopy>(journal::StoreCopy::pathBeside(m_journalPath));
        m_refresher = std::make_unique<journal::StoreCopyRefresher>(settings.db, m_copy->path());
    }
    m_sales->setStoreCopy(m_copy.get());
    m_sales->setMenuOpener([this](sales::TPOS0000MForm* sales) {
        auto* menu = new app::TPOS1000MForm(sales->services(), m_catalog);
        QObject::connect(menu, &app::TPOS1000MForm::closed, sales, [sales] { sales->show(); });
        menu->show();
    });
    m_sales->setNoticesOpener([this](QWidget* parent) {
        // The store code is read when the notices open, since no one has signed on when this
        // lambda is made.
        app::TForm2 notices(m_sales->services(), m_context.StoreCode, parent);
        notices.exec();
    });
}

CounterProgram::~CounterProgram() = default;

bool CounterProgram::start()
{
    const bool ok = m_sales->runCreationSteps();
    if (ok) {
        startSender();
        // The copy is filled now and kept fresh from here on, in the
        // background; after a sign-on from the copy, once the server answers.
        if (m_refresher) {
            m_refresher->start(m_context.StoreCode, m_context.ClosingDate);
            // Back in reach after a while out: the copy catches up at once.
            if (m_journalState) {
                journal::StoreCopyRefresher* refresher = m_refresher.get();
                // The refresher is the context object, so the connection ends with it although
                // m_journalState is destroyed later.
                QObject::connect(m_journalState.get(), &journal::JournalState::onlineChanged, refresher,
                                 [refresher](bool online) {
                                     if (online)
                                         refresher->refreshNow();
                                 });
            }
        }
    }
    m_sales->show();
    return ok;
}

void CounterProgram::startSender()
{
    // An existing m_sender makes a second call do nothing. m_journalState exists only together
    // with m_journal, so m_journal needs no null test.
    if (!m_journalState || !m_journal->isOpen() || m_sender)
        return;
    m_journalState->setStore(m_context.StoreCode);
    m_journalState->setOnline(m_session.isConnected());
    // The sender's session connects as the program's did, with its own connection.
    m_sender =
        std::make_unique<journal::SenderThread>(m_session.config(), m_journalPath, m_context.StoreCode);
    journal::JournalState* state = m_journalState.get();
    // Both signals and the wake hook are connected before start(), so nothing the thread reports
    // early is lost.
    QObject::connect(m_sender.get(), &journal::SenderThread::reachable, state,
                     &journal::JournalState::setOnline);
    QObject::connect(m_sender.get(), &journal::SenderThread::slipsChanged, state,
                     &journal::JournalState::refresh);
    journal::SenderThread* sender = m_sender.get();
    state->setWakeSender([sender] { sender->wake(); });
    m_sender->start();
}

} // namespace pos
