#pragma once

#include "stock/TransferSlip.h"

#include <QWidget>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace pos::app {
struct AppServices;
class CalendarButton;
class DateEdit;
class TXStrGrid;
class UpperLineEdit;
class WaitPanel;
} // namespace pos::app

namespace pos::stock {

class GridEntry;
class GridLookupChain;
class LinesGuard;
class SlipNumberBox;

// R/T 반출: goods the store sends to another store. A slip (date, slip
// number, receiving store, warehouse) is filled by scanning or by typing
// style, colour and size into the grid; each line is stored as one
// 영업수평이동 row with both stores' prices and supply figures. Once the
// receiving store has taken any line in, the slip can no longer be saved or
// deleted here.
class TPOS1040MForm : public QWidget
{
    Q_OBJECT
public:
    enum class Status
    {
        New,      // "신규처리.."
        Editable, // "수정가능.."
        Locked    // "수정불가..  "
    };

    explicit TPOS1040MForm(app::AppServices& services, QWidget* parent = nullptr);

    QList<TransferLine> lines() const;
    Status status() const { return m_status; }
    GridLookupChain* lookupChain() const { return m_chain; }

    // The commands, as their buttons, keys and menu item run them.
    void loadSlip();
    void scanBarcode();
    void saveSlip();
    void deleteSlip();
    void deleteLine();

private:
    void setStatus(Status status);
    void writeLine(int row, const TransferLine& line);
    TransferLine lineAt(int row) const;
    void clearLines();
    void clearScreen();
    void proposeNumber();
    void addProduct(int row, const app::ProductCodeParts& parts);
    void onGridEnter(int row, int col);
    void quantityStep(int row);
    bool sizeStep(int row);
    void updateTotal();
    QString receiverCode() const;
    QString warehouseCode() const;
    void readError(const QString& error);

    app::AppServices& m_services;
    TransferSlipStore m_store;
    StoreSettings m_own;
    Status m_status = Status::New;
    QLabel* m_statusCaption;
    app::DateEdit* m_date;
    app::CalendarButton* m_calendar;
    QLineEdit* m_number;
    QComboBox* m_receiver;
    QComboBox* m_warehouse;
    app::UpperLineEdit* m_barcode;
    QPushButton* m_save;
    QPushButton* m_delete;
    QPushButton* m_close;
    app::TXStrGrid* m_grid;
    app::TXStrGrid* m_total;
    QAction* m_deleteLine;
    GridEntry* m_entry;
    GridLookupChain* m_chain;
    SlipNumberBox* m_numberBox;
    LinesGuard* m_guard;
    app::WaitPanel* m_wait;
};

} // namespace pos::stock
