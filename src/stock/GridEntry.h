#pragma once

#include <QList>
#include <QObject>
#include <QStringList>
#include <QStyledItemDelegate>

namespace pos::app {
class TXStrGrid;
}

namespace pos::stock {

// Typing into a line grid: the given columns take typed text (letters turned
// to capitals, as in every code box), the others cannot be edited. Enter is
// reported the same way whether or not the clerk was typing in the cell; when
// an editor was open its text is in the cell before enterPressed is emitted.
class GridEntry : public QObject
{
    Q_OBJECT
public:
    GridEntry(app::TXStrGrid* grid, const QList<int>& editableColumns);
    app::TXStrGrid* grid() const { return m_grid; }

signals:
    // Grid coordinates (row 1 is the first line, column 0 the "No." column).
    void enterPressed(int row, int col);

private:
    app::TXStrGrid* m_grid;
};

// Paints the cells as the grid does and opens an upper-casing editor in the
// columns that take typing.
class GridEntryDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    GridEntryDelegate(app::TXStrGrid* grid, const QList<int>& editableColumns);
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;

signals:
    void editorEnter(int row, int col);

protected:
    bool eventFilter(QObject* object, QEvent* event) override;

private:
    app::TXStrGrid* m_grid;
    QList<int> m_editable;
    mutable int m_editRow = -1;
    mutable int m_editCol = -1;
};

// Line helpers of the entry grids. Lines are grid rows 1 .. gridRowCount()-1;
// column 0 holds the line number.

// Adds an empty line numbered after the last one; returns its row.
int AddBlankLine(app::TXStrGrid* grid);
// True when no cell of the row from column 1 to `lastCol` holds text.
bool IsBlankLine(const app::TXStrGrid* grid, int row, int lastCol);
// Moves the lines below `row` up by one over columns 1 .. lastCol, then empties
// and removes the last line. Line numbers stay with their rows.
void RemoveGridLine(app::TXStrGrid* grid, int row, int lastCol);
// Gives the rows 1, 2, 3 ... in column 0.
void NumberLines(app::TXStrGrid* grid);

// The "합  계" row under a grid: one line of cells with the same columns and
// widths as `lines`, its first cell the caption. Values go in with setCell(1, col, text).
app::TXStrGrid* MakeTotalRow(app::TXStrGrid* lines, QWidget* parent);

} // namespace pos::stock
