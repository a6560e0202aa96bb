#pragma once

#include "stock/StockCount.h"

#include <QWidget>

#include <memory>

class QAction;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QToolButton;

namespace pos::app {
struct AppServices;
class CalendarButton;
class DateEdit;
class TXStrGrid;
class UpperLineEdit;
} // namespace pos::app

namespace pos::stock {

class GridEntry;
class GridLookupChain;
class LinesGuard;
class PickList;

// 재고 실사 등록: a physical count of the store's goods. The clerk scans each
// item (a repeated scan adds one to its line) or types style, colour and size
// into the grid, may correct quantities and selling prices, and saves the
// count with each line's supply figures into 영업재고실사일계. A count head
// office has confirmed can no longer be saved or deleted here.
class TPOS1060MForm : public QWidget
{
    Q_OBJECT
public:
    explicit TPOS1060MForm(app::AppServices& services, QWidget* parent = nullptr);
    ~TPOS1060MForm() override;

    const CountSheet& sheet() const { return *m_sheet; }
    GridLookupChain* lookupChain() const { return m_chain; }
    PickList* countList() const { return m_countList; }

    // The commands, as their boxes, buttons and menu item run them.
    void scanBarcode();
    void saveCount();
    void deleteCount();
    void deleteLine();
    void openCountList();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void enterNumber();
    void leaveNumber();
    void loadCount();
    bool checkBarcodeEntry();
    void onGridEnter(int row, int col);
    void correctionStep(int row, int col);
    bool sizeStep(int row, bool single);
    void handleScan(const CountEntry::Result& result, bool gridMode);
    void showTotals();
    void emptyTotals();
    void clearAfterWrite();
    void setConfirmed(bool confirmed);
    bool replacesStored() const;
    void readError(const QString& error);

    app::AppServices& m_services;
    StockCountStore m_store;
    QLabel* m_status;
    QProgressBar* m_progress;
    app::DateEdit* m_date;
    app::CalendarButton* m_calendar;
    QLineEdit* m_number;
    QToolButton* m_listButton;
    app::UpperLineEdit* m_barcode;
    QPushButton* m_save;
    QPushButton* m_delete;
    QPushButton* m_close;
    app::TXStrGrid* m_grid;
    app::TXStrGrid* m_total;
    QAction* m_deleteLine;
    std::unique_ptr<CountCells> m_cells;
    std::unique_ptr<CountSheet> m_sheet;
    std::unique_ptr<CountEntry> m_entry;
    GridEntry* m_gridEntry;
    GridLookupChain* m_chain;
    PickList* m_countList;
    bool m_confirmed = false;
    // Date and number of the stored count whose lines are on the screen.
    QString m_loadedKey;
    LinesGuard* m_guard = nullptr;
    // Whether a line of the count has a style.
    bool hasLines() const;
    bool m_fromList = false;
    bool m_restoringNumber = false;
    bool m_openingList = false;
    bool m_saving = false;
    bool m_closing = false;
};

} // namespace pos::stock
