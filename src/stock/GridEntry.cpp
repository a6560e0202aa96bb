/*
 * Turns a grid into an entry sheet: the delegate decides which cells open an editor, and GridEntry
 * reports Enter through one signal whether or not an editor was open. The free functions add,
 * test, remove and number lines and build a matching total row. All grid positions count the
 * heading as row 0 and the number column as column 0, one more than the model's indexes.
 */
#include "stock/GridEntry.h"

#include "app/TXStrGrid.h"
#include "app/Widgets.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>

using namespace pos::db;
using namespace pos::app;

namespace pos::stock {

// The grid is the parent and owns the delegate; setItemDelegate alone would not take ownership.
GridEntryDelegate::GridEntryDelegate(TXStrGrid* grid, const QList<int>& editableColumns)
    : QStyledItemDelegate(grid), m_grid(grid), m_editable(editableColumns)
{}

void GridEntryDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const
{
    m_grid->paintIndex(painter, option, index);
}

QWidget* GridEntryDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                         const QModelIndex& index) const
{
    Q_UNUSED(option);
    // A null editor keeps the cell closed to typing. The list holds grid columns, so model column
    // 0 is looked up as 1.
    if (!m_editable.contains(index.column() + 1))
        return nullptr;
    auto* editor = new UpperLineEdit(parent);
    editor->setFrame(false);
    editor->setAlignment(m_grid->cellAlignment(index.row() + 1, index.column() + 1) | Qt::AlignVCenter);
    // Remembered for eventFilter, which receives the editor but no index.
    m_editRow = index.row() + 1;
    m_editCol = index.column() + 1;
    return editor;
}

bool GridEntryDelegate::eventFilter(QObject* object, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            auto* editor = qobject_cast<QWidget*>(object);
            if (editor) {
                // Copied before the signals go out, as a slot may open another editor and
                // overwrite the members.
                const int row = m_editRow;
                const int col = m_editCol;
                // The order matters: the text is in the cell and the editor is closed before
                // editorEnter, so its receiver can read the value and move on. NoHint keeps the
                // view from choosing the next cell itself.
                emit commitData(editor);
                emit closeEditor(editor, QAbstractItemDelegate::NoHint);
                emit editorEnter(row, col);
                return true;
            }
        }
    }
    return QStyledItemDelegate::eventFilter(object, event);
}

GridEntry::GridEntry(TXStrGrid* grid, const QList<int>& editableColumns) : QObject(grid), m_grid(grid)
{
    auto* delegate = new GridEntryDelegate(grid, editableColumns);
    grid->setItemDelegate(delegate);
    grid->setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked |
                          QAbstractItemView::EditKeyPressed);
    connect(delegate, &GridEntryDelegate::editorEnter, this, &GridEntry::enterPressed);
    connect(grid, &TXStrGrid::gridKeyPressed, this, [this](QKeyEvent* event) {
        // With an editor open the keys go to the editor, so this is Enter on a cell at rest.
        if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter)
            return;
        emit enterPressed(m_grid->gridRow(), m_grid->gridCol());
    });
}

// The row count includes the heading, so it is also the new line's number: a count of 4 adds row 4
// and returns 4.
int AddBlankLine(TXStrGrid* grid)
{
    const int row = grid->gridRowCount();
    grid->setGridRowCount(row + 1);
    for (int c = 1; c < grid->gridColCount(); ++c)
        grid->setCell(row, c, QString());
    grid->setCell(row, 0, QString::number(row));
    return row;
}

// Only truly empty text counts as blank; a cell holding a space makes the line filled.
bool IsBlankLine(const TXStrGrid* grid, int row, int lastCol)
{
    for (int c = 1; c <= lastCol; ++c)
        if (!grid->cell(row, c).isEmpty())
            return false;
    return true;
}

// Moves the later lines up and drops the last. With 4 lines, removing 2 copies 3 to 2 and 4 to 3,
// then cuts row 4. Column 0 stays put, so the numbers still run 1 to 3. The row must be an
// existing line, from 1 up.
void RemoveGridLine(TXStrGrid* grid, int row, int lastCol)
{
    const int last = grid->gridRowCount() - 1;
    for (int r = row; r < last; ++r)
        for (int c = 1; c <= lastCol; ++c)
            grid->setCell(r, c, grid->cell(r + 1, c));
    for (int c = 1; c <= lastCol; ++c)
        grid->setCell(last, c, QString());
    grid->setGridRowCount(last);
}

void NumberLines(TXStrGrid* grid)
{
    for (int r = 1; r < grid->gridRowCount(); ++r)
        grid->setCell(r, 0, QString::number(r));
}

TXStrGrid* MakeTotalRow(TXStrGrid* lines, QWidget* parent)
{
    auto* total = new TXStrGrid(parent);
    total->setGridColCount(lines->gridColCount());
    // Two rows are the hidden heading and the total line itself, row 1.
    total->setGridRowCount(2);
    total->horizontalHeader()->hide();
    total->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    total->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    total->setFocusPolicy(Qt::NoFocus);
    total->setSelectionMode(QAbstractItemView::NoSelection);
    total->setCell(1, 0, QStringLiteral("합  계"));
    total->setAlignLeftCols(lines->AlignLeftCols());
    total->setAlignCenterCols(lines->AlignCenterCols());
    total->setAlignRightCols(lines->AlignRightCols());
    // Grid column 0 is the vertical header of the line grid, so its width is read from there.
    auto sync = [lines, total]() {
        total->setGridColWidth(0, lines->verticalHeader()->width());
        for (int c = 1; c < lines->gridColCount(); ++c)
            total->setGridColWidth(c, lines->gridColWidth(c));
    };
    // Run once by hand, because the signal below reports only later changes of width.
    sync();
    QObject::connect(lines->horizontalHeader(), &QHeaderView::sectionResized, total, sync);
    // The total row's own scroll bar is hidden but still moves its columns, keeping them under
    // those of the lines.
    QObject::connect(lines->horizontalScrollBar(), &QScrollBar::valueChanged, total->horizontalScrollBar(),
                     &QScrollBar::setValue);
    // One row plus the frame above and below: a row of 24 with a frame of 1 gives 26.
    const int h = total->verticalHeader()->defaultSectionSize() + 2 * total->frameWidth();
    total->setFixedHeight(h);
    return total;
}

} // namespace pos::stock
