#pragma once

#include <QColor>
#include <QFont>
#include <QStringList>
#include <QTableView>
#include <QVector>

#include <functional>

namespace pos::app {

class TXHeaderView;
class TXStrGridModel;

// The string grid every list screen uses. Coordinates are those of a grid
// with one fixed header row and one fixed first column: row 0 is the header
// row (shown by the horizontal header, which stays in view), column 0 the
// fixed first column (shown by the vertical header), and the cells proper
// start at (1, 1). The row count includes the header row.
//
// The cells are text held by the grid's own model (no object per cell); a
// screen that keeps its rows elsewhere hands them over with setRows.
//
// Drawing: OnGetCellColor may set each cell's background and font; the
// alignment is left, then AlignLeftCols, AlignCenterCols, AlignRightCols (the
// later list wins), then FixedColsAlignment for the fixed column below the
// header and FixedRowsAlignment for the header row, then OnGetAlignment.
class TXStrGrid : public QTableView
{
    Q_OBJECT
    Q_PROPERTY(QStringList HCol READ HCol WRITE setHCol)
    Q_PROPERTY(QStringList HRow READ HRow WRITE setHRow)
    Q_PROPERTY(bool Grid3D READ Grid3D WRITE setGrid3D)

public:
    enum DrawState
    {
        Selected = 1,
        Focused = 2,
        Fixed = 4
    };
    using CellColorEvent =
        std::function<void(int row, int col, int state, QColor& brush, QFont& font, QColor& fontColor)>;
    using AlignmentEvent = std::function<void(int row, int col, Qt::Alignment& alignment)>;

    explicit TXStrGrid(QWidget* parent = nullptr);

    // Published properties.
    QStringList HCol() const { return m_hcol; }
    void setHCol(const QStringList& texts);
    QStringList HRow() const { return m_hrow; }
    void setHRow(const QStringList& texts);
    CellColorEvent OnGetCellColor;
    AlignmentEvent OnGetAlignment;
    bool Grid3D() const { return m_grid3d; }
    void setGrid3D(bool on);
    Qt::Alignment Alignment() const { return m_alignment; }
    void setAlignment(Qt::Alignment a);
    Qt::Alignment FixedColsAlignment() const { return m_fixedColsAlignment; }
    void setFixedColsAlignment(Qt::Alignment a);
    Qt::Alignment FixedRowsAlignment() const { return m_fixedRowsAlignment; }
    void setFixedRowsAlignment(Qt::Alignment a);
    // Column numbers written as text, as the screens describe them.
    QStringList AlignLeftCols() const { return m_alignLeft; }
    void setAlignLeftCols(const QStringList& cols);
    QStringList AlignCenterCols() const { return m_alignCenter; }
    void setAlignCenterCols(const QStringList& cols);
    QStringList AlignRightCols() const { return m_alignRight; }
    void setAlignRightCols(const QStringList& cols);

    // One fixed first column (the default) or none: without it, column 0 is a
    // cell column like the others and the row labels are not shown.
    int FixedCols() const { return m_fixedCols; }
    void setFixedCols(int cols);

    // Grid coordinates.
    int gridRowCount() const;
    void setGridRowCount(int rows);
    int gridColCount() const;
    void setGridColCount(int cols);
    QString cell(int row, int col) const;
    void setCell(int row, int col, const QString& text);
    int gridRow() const;
    int gridCol() const;
    void setGridRow(int row);
    void setGridCol(int col);
    void setCurrent(int row, int col);
    void setGridColWidth(int col, int width);
    int gridColWidth(int col) const;
    void setDefaultRowHeight(int height);

    // Replaces every row (row 0 the header texts; each row as many cells as the
    // grid has columns). Rows before `changedFrom` are taken to be unchanged.
    // The rows are shared, not copied, until either side changes them.
    void setRows(const QVector<QVector<QString>>& rows, int changedFrom = 0);

    // Table coordinates (no header row or fixed column), as a table widget counts them.
    int rowCount() const;
    int columnCount() const;
    void setRowCount(int rows) { setGridRowCount(rows + 1); }
    void setColumnCount(int cols) { setGridColCount(cols + m_fixedCols); }
    int currentRow() const;
    int currentColumn() const;
    void setCurrentCell(int row, int column);
    // The alignment the grid chooses for a cell, after every rule above.
    Qt::Alignment cellAlignment(int row, int col) const;
    // Paints one cell as the grid does; used for the cells, both headers and the corner.
    void drawCell(QPainter* painter, const QRect& rect, int row, int col, int state) const;
    // Paints the cell of a model index in a delegate's place (selection and current cell taken from the
    // view).
    void paintIndex(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const;

signals:
    // A key the grid did not use, seen before anything else handles it.
    void gridKeyPressed(QKeyEvent* event);
    // Clicks and the current cell, in table coordinates.
    void cellClicked(int row, int column);
    void cellDoubleClicked(int row, int column);
    void currentCellChanged(int currentRow, int currentColumn, int previousRow, int previousColumn);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void applyHCol();
    void applyHRow();
    void repaintAll();

    int tableCol(int col) const { return col - m_fixedCols; }

    int m_fixedCols = 1;
    QStringList m_hcol;
    QStringList m_hrow;
    bool m_grid3d = false;
    Qt::Alignment m_alignment = Qt::AlignLeft;
    Qt::Alignment m_fixedColsAlignment = Qt::AlignHCenter;
    Qt::Alignment m_fixedRowsAlignment = Qt::AlignLeft;
    QStringList m_alignLeft;
    QStringList m_alignCenter;
    QStringList m_alignRight;
    TXStrGridModel* m_model;
    TXHeaderView* m_hHeader;
    TXHeaderView* m_vHeader;
    QWidget* m_cornerButton = nullptr;
};

// Empties every cell from `row` on and from `col` on, then sets the row count
// to `row` + 1.
void ClearGridFrom(TXStrGrid* grid, int row, int col);

} // namespace pos::app
