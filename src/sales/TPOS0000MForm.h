#pragma once

#include "sales/SaleSlip.h"
#include "sales/SalesData.h"

#include "app/AppServices.h"

#include <QWidget>

#include <functional>
#include <memory>

class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QTableWidget;
class QToolButton;
namespace pos::journal {
class JournalState;
class SaleJournal;
} // namespace pos::journal
namespace pos::app {
class CalendarButton;
class DateEdit;
class NumberEdit;
class TPOS0000SForm;
class TXStrGrid;
class UpperLineEdit;
} // namespace pos::app

namespace pos::journal {
class StoreCopy;
}

namespace pos::sales {

class JournalPosting;

// What Enter in the input box means at the moment.
enum class EntryMode
{
    ProductCode,
    Quantity,
    ActualAmount,
    LineDiscount,
    BulkDiscount
};

// The sales screen: the program's main window. It signs the clerk on, holds
// the session context every screen reads, registers a slip line by line and
// posts it, and hands over to the work menu.
//
// While head office's server cannot be reached (the program's session could
// not connect at start, or a statement failed for the connection) the screen
// works from the counter's local copy (setStoreCopy): product entry and the
// show steps read the copy through a session of their own, the customer
// look-up says it is unavailable, and the status line says "오프라인".
class TPOS0000MForm : public QWidget
{
    Q_OBJECT
public:
    TPOS0000MForm(db::Session& session, app::SessionContext& context, db::Messages& messages,
                  const db::Settings& settings, const db::StatementTrace& trace, QWidget* parent = nullptr);
    ~TPOS0000MForm() override;

    // The creation steps: connect, sign on, open unread notices. Returns
    // whether the clerk signed on; otherwise the screen ends the program at
    // its first show.
    bool runCreationSteps();
    bool signedOn() const { return m_context.WorkDate.size() == 8; }

    // Who opens the work menu and the notices form (the program wires them).
    void setMenuOpener(std::function<void(TPOS0000MForm*)> opener) { m_menuOpener = std::move(opener); }
    void setNoticesOpener(std::function<void(QWidget*)> opener) { m_noticesOpener = std::move(opener); }
    // The counter's journal (the program's, on this thread) and its state.
    // F10 then takes every slip into the journal before it posts it, and
    // keeps selling while the server cannot be reached. `openError` is the
    // text of a journal that could not be opened: F10 then refuses. Without
    // a journal (tests, benchmarks) F10 posts directly.
    void setJournal(journal::SaleJournal* journal, journal::JournalState* state, const QString& openError);
    // The counter's local copy of the store's data (the program's; none: no
    // selling while the server is out of reach).
    void setStoreCopy(journal::StoreCopy* copy);

    // Whether the screen works from the local copy, the server being out of reach.
    bool offline() const;
    // The server was found out of reach (offline) or reachable again.
    void setOffline(bool offline);

    app::AppServices& services() { return m_services; }
    const SaleSlip& slip() const { return m_slip; }
    // F10's journal path (null without a journal).
    JournalPosting* journalPosting() { return m_journalPosting.get(); }
    EntryMode entryMode() const { return m_mode; }

    // Commands (buttons and keys).
    void processEnter();
    void refund();
    void bulkDiscount();
    void quantity();
    void actualAmount();
    void lineDiscount();
    void showSaleTypes();
    void showCategories();
    void deleteLine();
    // Posts the slip; false when posting stopped with a message or an error.
    bool post();
    void menu();
    void exitProgram();
    void escape();
    void searchCustomer();
    void chooseSaleType(int item);
    void chooseCategory(int item);
    void confirmTailoring();
    void togglePeriodPanel();
    void registerPeriod();
    // Empties the slip, the input box and the customer area.
    void discardSlip();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildUi();
    void runShowSteps();
    bool loadSettingsRows();
    void refreshSlipNumber();
    void showSlipNumber(const QString& number);
    bool postDirect();
    bool postThroughJournal();
    void clearAfterPosting();
    void journalChanged();
    void syncGrid();
    void afterChange();
    void setPrompt(const QString& text);
    void setMode(EntryMode mode, const QString& prompt);
    void finishEnter();
    bool productEntry();
    // The session the show steps read: the server's, or the local copy's while offline.
    db::Session& readSession();
    // The copy's item lookup, made at first use; null without a copy.
    ItemLookup* copyLookup();
    // A statement failed with `error`: when it means the server is out of
    // reach and the copy can stand in, the screen goes offline and true is
    // returned (the caller reads the copy instead).
    bool fallBackToCopy(const QString& error);
    // The status line: "온라인", or "오프라인 · 미전송 N건".
    void showLinkState();
    // Runs `read` on readSession(); when it fails because the server is out
    // of reach, once more on the copy. Any other failure shows its text.
    bool readOrFallBack(const std::function<bool(db::Session&, QString*)>& read);
    void failEntry(const QString& text, const QString& caption);
    void clearCustomer();
    void takeCustomer(int row);
    bool askToSaveUnsaved(bool* cancelled);
    // With slips of the store still unsent: asks whether to end the program.
    bool confirmUnsentOnExit();
    void openTailoringPanel(int row);

    db::Session& m_session;
    app::SessionContext& m_context;
    db::Messages& m_messages;
    const db::Settings& m_settings;
    const db::StatementTrace& m_trace;
    app::AppServices m_services;
    SaleSlip m_slip;
    ItemLookup m_lookup;
    journal::StoreCopy* m_copy = nullptr;
    std::unique_ptr<ItemLookup> m_copyLookup;
    bool m_offline = false;
    SalePosting m_posting;
    journal::JournalState* m_journalState = nullptr;
    // F10 through the journal once the program gave one (setJournal).
    std::unique_ptr<JournalPosting> m_journalPosting;
    EntryMode m_mode = EntryMode::ProductCode;
    std::function<void(TPOS0000MForm*)> m_menuOpener;
    std::function<void(QWidget*)> m_noticesOpener;
    app::TPOS0000SForm* m_signOn = nullptr;
    bool m_closing = false;
    bool m_syncing = false;
    bool m_scrollPending = false;

    QToolButton* m_hiddenButton;
    QLabel* m_title;
    QFrame* m_periodPanel;
    QLineEdit* m_periodBox;
    QPushButton* m_periodButton;
    QLabel* m_linkLabel;
    QLabel* m_storeLabel;
    QLabel* m_slipLabel;
    QLabel* m_dateLabel;
    QLabel* m_buildLabel;
    QLabel* m_statusLabel;
    app::TXStrGrid* m_grid;
    QLineEdit* m_customerNo;
    QToolButton* m_searchButton;
    app::UpperLineEdit* m_customerName;
    app::DateEdit* m_birthDate;
    QLineEdit* m_phone;
    app::NumberEdit* m_points;
    app::NumberEdit* m_qtyTotal;
    app::NumberEdit* m_amountTotal;
    app::UpperLineEdit* m_input;
    QLabel* m_prompt;
    QListWidget* m_typeList;
    QListWidget* m_categoryList;
    QGroupBox* m_tailorPanel;
    app::UpperLineEdit* m_tailorSize;
    QRadioButton* m_deliveryStore;
    QRadioButton* m_deliveryHome;
    app::DateEdit* m_deliveryDate;
    app::CalendarButton* m_deliveryCalendar;
    QPushButton* m_tailorOk;
    QTableWidget* m_pickList;
    QList<CustomerRow> m_pickRows;
};

} // namespace pos::sales
