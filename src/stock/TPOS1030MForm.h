#pragma once

#include "stock/ReturnSlip.h"

#include <QWidget>

class QAction;
class QComboBox;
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

// 반 품 등 록: the store's return orders to a head-office warehouse. A slip
// (return date, slip number, warehouse) is filled by scanning or by typing
// style, colour and size into the grid, and saved into 영업출고지시 as work
// kind '1'. Head office processes it later; a processed slip can no longer be
// saved or deleted.
class TPOS1030MForm : public QWidget
{
    Q_OBJECT
public:
    explicit TPOS1030MForm(app::AppServices& services, QWidget* parent = nullptr);

    // The grid's lines (rows 1 .. last), as the slip rules read them.
    QList<ReturnLine> lines() const;
    GridLookupChain* lookupChain() const { return m_chain; }

    // The commands, as their buttons, keys and menu item run them.
    void loadSlip();
    void scanBarcode();
    void saveSlip();
    void deleteSlip();
    void deleteLine();

private:
    void setLines(const QList<ReturnLine>& lines);
    void writeLine(int row, const ReturnLine& line);
    void clearLines();
    void clearScreen();
    void proposeNumber();
    void onGridEnter(int row, int col);
    void quantityStep(int row);
    bool colourStep(int row);
    void updateTotal();
    QString warehouseCode() const;
    void readError(const QString& error);

    app::AppServices& m_services;
    ReturnSlipStore m_store;
    app::DateEdit* m_date;
    app::CalendarButton* m_calendar;
    QLineEdit* m_number;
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
    int m_warehouseIndex = -1;
};

} // namespace pos::stock
