/*
 * Edits message lines inside a grid: createEditor() notes the row being typed in, and
 * eventFilter() passes that row to the screen's callback on Enter. Painting is left to the grid.
 */
#include "messages/MessageGrid.h"

#include "app/TXStrGrid.h"
#include "app/Widgets.h"

#include <QKeyEvent>

using namespace pos::app;

namespace pos::messages {

MessageLineDelegate::MessageLineDelegate(TXStrGrid* grid, std::function<void(int row)> onEnter)
    : QStyledItemDelegate(grid), m_grid(grid), m_onEnter(std::move(onEnter))
{}

void MessageLineDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                const QModelIndex& index) const
{
    m_grid->paintIndex(painter, option, index);
}

QWidget* MessageLineDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                           const QModelIndex& index) const
{
    auto* editor = new UpperLineEdit(parent);
    editor->setFrame(false);
    // Model indexes are one less than grid cells, so the name comes from grid row 0 of the same
    // column.
    editor->setAccessibleName(m_grid->cell(0, index.column() + 1));
    m_editRow = index.row() + 1;
    return editor;
}

bool MessageLineDelegate::eventFilter(QObject* object, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (auto* editor = qobject_cast<QWidget*>(object)) {
                // The row is copied first because closing the editor may lead to another being
                // opened. The commit must precede the callback, which expects the typed text in
                // the cell.
                const int row = m_editRow;
                emit commitData(editor);
                emit closeEditor(editor, QAbstractItemDelegate::NoHint);
                m_onEnter(row);
                return true;
            }
        }
    }
    return QStyledItemDelegate::eventFilter(object, event);
}

} // namespace pos::messages
