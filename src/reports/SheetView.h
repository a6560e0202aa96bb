#pragma once

#include "reports/SheetExport.h"
#include "reports/SheetModel.h"

#include <QAbstractTableModel>
#include <QFont>
#include <QHash>
#include <QTableView>

class QPrinter;

namespace pos::reports {

// The sheet as a table model: rows 1..MaxRow and columns 1..MaxCol, cells as
// they are shown, with their fonts, colours and alignment. Changes to the
// sheet are gathered and passed to the view once control returns to the event
// loop, or at once when the report asks for a redraw.
class SheetTableModel : public QAbstractTableModel, public SheetModel::Observer
{
    Q_OBJECT
public:
    // Role carrying the sheet's format id of a cell (for the border painter).
    static constexpr int StyleIdRole = Qt::UserRole + 1;

    explicit SheetTableModel(SheetModel& sheet, QObject* parent = nullptr);
    ~SheetTableModel() override;

    SheetModel& sheet() const { return m_sheet; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // Brings the table up to date with the sheet now.
    void refresh();

signals:
    // The table has caught up with the sheet; the view follows widths and position.
    void refreshed();
    void redrawRequested();

private:
    void sheetTouched() override;
    void sheetRedraw() override;
    QFont fontOf(int styleId) const;

    SheetModel& m_sheet;
    int m_rows = 0;
    int m_cols = 0;
    bool m_pending = false;
    mutable QHash<int, QFont> m_fonts;
};

// The report surface on screen: a table over the sheet that shows headings,
// formats, fonts, colours, borders and alignment, keeps the sheet's fixed
// columns in view, reports double-clicks by sheet row and column, and
// prints, previews and exports what it shows.
class SheetView : public QTableView
{
    Q_OBJECT
public:
    explicit SheetView(SheetModel& sheet, QWidget* parent = nullptr);
    ~SheetView() override;

    SheetModel& sheet() const { return m_table->sheet(); }
    SheetTableModel* table() const { return m_table; }

    // Width in pixels of a sheet column width (1/256 of a character).
    int pixelsOf(int sheetWidth) const;
    // The width that shows every column of the sheet whole: row numbers,
    // columns, frame and a vertical scroll bar.
    int fullWidth() const;

    // Print with preview; returns whether the pages went to the printer.
    bool printWithPreview(const SheetDocumentInfo& info);
    bool print(QPrinter* printer, const SheetDocumentInfo& info, QString* error);
    // .csv, .xlsx or .pdf by the file's extension.
    bool exportTo(const QString& path, const SheetDocumentInfo& info, QString* error) const;

signals:
    // 1-based sheet row and column of a double-clicked cell.
    void cellDoubleClicked(int row, int col);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;

private:
    void followSheet();
    void updateFrozenColumns();
    void placeFrozenView();

    SheetTableModel* m_table;
    QTableView* m_frozen;
    int m_charWidth = 7;
    quint64 m_appliedPosition = 0;
    quint64 m_appliedSelection = 0;
    bool m_following = false;
};

} // namespace pos::reports
