#pragma once

#include <QStyledItemDelegate>

#include <functional>

namespace pos::app {
class TXStrGrid;
}

namespace pos::messages {

// Typing message lines into column 1 of a grid: an upper-casing editor, and
// Enter, whether or not the clerk was typing, handed to the screen with the
// cell's text in place.
class MessageLineDelegate : public QStyledItemDelegate
{
public:
    MessageLineDelegate(app::TXStrGrid* grid, std::function<void(int row)> onEnter);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;

protected:
    bool eventFilter(QObject* object, QEvent* event) override;

private:
    app::TXStrGrid* m_grid;
    std::function<void(int row)> m_onEnter;
    mutable int m_editRow = -1;
};

} // namespace pos::messages
