#pragma once

#include "app/SessionContext.h"
#include "app/TPOS1000MForm.h"
#include "db/Session.h"
#include "db/StatementTrace.h"
#include "journal/StoreCopy.h"
#include "journal/StoreCopyRefresher.h"

#include <memory>

namespace pos::db {
class Messages;
struct Settings;
} // namespace pos::db
namespace pos::sales {
class TPOS0000MForm;
}
namespace pos::journal {
class JournalState;
class SaleJournal;
class SenderThread;
} // namespace pos::journal

namespace pos {

// The counter program once its settings are read: the one database session,
// the signed-on store, the statement trace, the sales screen and the work menu
// wired to every screen. main() builds it, and so do the tests that start the
// program as a clerk does, so both take one path: the session is made from the
// settings and the sales screen is built before anything connects.
//
// The counter's journal ([files] journal) is opened before the sales screen
// is built; once the clerk signed on, the sender thread starts for the
// store, with its own session and journal connection, and posts what the
// journal holds unsent (slips of an earlier run included).
class CounterProgram
{
public:
    CounterProgram(const db::Settings& settings, db::Messages& messages);
    ~CounterProgram();
    CounterProgram(const CounterProgram&) = delete;
    CounterProgram& operator=(const CounterProgram&) = delete;

    // The creation steps (connect, sign-on, unread notices), then the sales
    // screen is shown. False when a step failed; the sales screen then closes
    // itself at its first show.
    bool start();

    sales::TPOS0000MForm& salesScreen() { return *m_sales; }
    db::Session& session() { return m_session; }
    // The local copy of the store's data the sales screen sells from while
    // the server is out of reach, beside the journal, and its background
    // refresher (started once the clerk signed on). Null when the settings
    // name no journal file.
    journal::StoreCopy* storeCopy() { return m_copy.get(); }
    journal::StoreCopyRefresher* copyRefresher() { return m_refresher.get(); }
    const app::SessionContext& context() const { return m_context; }
    // The journal on this thread and its state for the screens (null
    // without a journal path in the settings).
    journal::SaleJournal* saleJournal() { return m_journal.get(); }
    journal::JournalState* journalState() { return m_journalState.get(); }
    journal::SenderThread* sender() { return m_sender.get(); }

    // Starts the sender thread for the signed-on store (start() does, after sign-on).
    void startSender();

private:
    db::Session m_session;
    app::SessionContext m_context;
    db::StatementTrace m_trace;
    QString m_journalPath;
    QString m_journalError;
    std::unique_ptr<journal::SaleJournal> m_journal;
    std::unique_ptr<journal::JournalState> m_journalState;
    std::unique_ptr<journal::StoreCopy> m_copy;
    std::unique_ptr<journal::StoreCopyRefresher> m_refresher;
    std::unique_ptr<sales::TPOS0000MForm> m_sales;
    // Declared last: stopped first, before the journal and the screens go.
    std::unique_ptr<journal::SenderThread> m_sender;
    app::ScreenCatalog m_catalog;
};

} // namespace pos
