#include "app/TXStrGrid.h"

#include <QAbstractButton>
#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QStyledItemDelegate>

// Headers drawn by the grid itself, so that fixed cells take the same colours
// and alignment rules as the others.
class TXHeaderView : public QHeaderView
{
public:
    TXHeaderView(Qt::Orientation o, TXStrGrid* grid) : QHeaderView(o, grid), m_grid(grid)
    {
        setSectionsClickable(false);
        setHighlightSections(false);
    }

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override
    {
        const int row = orientation() == Qt::Horizontal ? 0 : logicalIndex + 1;
        const int col = orientation() == Qt::Horizontal ? logicalIndex + m_grid->FixedCols() : 0;
        int state = TXStrGrid::Fixed;
        painter->save();
        m_grid->drawCell(painter, rect, row, col, state);
        painter->setPen(palette().color(QPalette::Mid));
        painter->drawLine(rect.topRight(), rect.bottomRight());
        painter->drawLine(rect.bottomLeft(), rect.bottomRight());
        painter->restore();
    }

private:
    TXStrGrid* m_grid;
};

namespace {

class TXCellDelegate : public QStyledItemDelegate
{
public:
    explicit TXCellDelegate(TXStrGrid* grid) : QStyledItemDelegate(grid), m_grid(grid) {}
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        int state = 0;
        if (option.state & QStyle::State_Selected)
            state |= TXStrGrid::Selected;
        if (m_grid->currentIndex() == index)
            state |= TXStrGrid::Focused;
        painter->save();
        m_grid->drawCell(painter, option.rect, index.row() + 1, index.column() + m_grid->FixedCols(), state);
        painter->restore();
    }

private:
    TXStrGrid* m_grid;
};

bool listed(const QStringList& cols, int col)
{
    const QString c = QString::number(col);
    for (const QString& s : cols)
        if (s.trimmed() == c)
            return true;
    return false;
}

} // namespace

TXStrGrid::TXStrGrid(QWidget* parent)
    : QTableWidget(parent), m_hHeader(new TXHeaderView(Qt::Horizontal, this)),
      m_vHeader(new TXHeaderView(Qt::Vertical, this))
{
    setHorizontalHeader(m_hHeader);
    setVerticalHeader(m_vHeader);
    m_vHeader->setSectionResizeMode(QHeaderView::Fixed);
    m_hHeader->setSectionResizeMode(QHeaderView::Interactive);
    m_hHeader->setMinimumSectionSize(0);
    setItemDelegate(new TXCellDelegate(this));
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::ContiguousSelection);
    setWordWrap(false);
    setDefaultRowHeight(21);
    setColumnCount(4);
    setRowCount(4);
    for (QAbstractButton* b : findChildren<QAbstractButton*>()) {
        if (b->metaObject()->className() == QByteArrayLiteral("QTableCornerButton")) {
            m_cornerButton = b;
            b->installEventFilter(this);
        }
    }
    installEventFilter(this);
}

bool TXStrGrid::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_cornerButton && event->type() == QEvent::Paint) {
        QPainter p(m_cornerButton);
        drawCell(&p, m_cornerButton->rect(), 0, 0, Fixed);
        p.setPen(palette().color(QPalette::Mid));
        p.drawLine(m_cornerButton->rect().topRight(), m_cornerButton->rect().bottomRight());
        p.drawLine(m_cornerButton->rect().bottomLeft(), m_cornerButton->rect().bottomRight());
        return true;
    }
    if (watched == this && event->type() == QEvent::KeyPress)
        emit gridKeyPressed(static_cast<QKeyEvent*>(event));
    return QTableWidget::eventFilter(watched, event);
}

void TXStrGrid::repaintAll()
{
    viewport()->update();
    m_hHeader->viewport()->update();
    m_vHeader->viewport()->update();
    if (m_cornerButton)
        m_cornerButton->update();
}

void TXStrGrid::setHCol(const QStringList& texts)
{
    m_hcol = texts;
    applyHCol();
}

void TXStrGrid::applyHCol()
{
    for (int c = 0; c < gridColCount(); ++c)
        setCell(0, c, c < m_hcol.size() ? m_hcol[c] : QString());
}

void TXStrGrid::setHRow(const QStringList& texts)
{
    m_hrow = texts;
    applyHRow();
}

void TXStrGrid::applyHRow()
{
    for (int r = 1; r < gridRowCount(); ++r)
        setCell(r, 0, r - 1 < m_hrow.size() ? m_hrow[r - 1] : QString());
}

void TXStrGrid::setGrid3D(bool on)
{
    m_grid3d = on;
    repaintAll();
}

void TXStrGrid::setAlignment(Qt::Alignment a)
{
    m_alignment = a;
    repaintAll();
}

void TXStrGrid::setFixedColsAlignment(Qt::Alignment a)
{
    m_fixedColsAlignment = a;
    repaintAll();
}

void TXStrGrid::setFixedRowsAlignment(Qt::Alignment a)
{
    m_fixedRowsAlignment = a;
    repaintAll();
}

void TXStrGrid::setAlignLeftCols(const QStringList& cols)
{
    m_alignLeft = cols;
    repaintAll();
}

void TXStrGrid::setAlignCenterCols(const QStringList& cols)
{
    m_alignCenter = cols;
    repaintAll();
}

void TXStrGrid::setAlignRightCols(const QStringList& cols)
{
    m_alignRight = cols;
    repaintAll();
}

void TXStrGrid::setGridRowCount(int rows)
{
    const int old = rowCount();
    setRowCount(std::max(0, rows - 1));
    // New rows start without a row label (the table would number them itself).
    for (int r = old; r < rowCount(); ++r)
        setVerticalHeaderItem(r, new QTableWidgetItem(QString()));
}

void TXStrGrid::setFixedCols(int cols)
{
    const int total = gridColCount();
    m_fixedCols = cols > 0 ? 1 : 0;
    m_vHeader->setVisible(m_fixedCols == 1);
    setGridColCount(total);
    applyHCol();
}

void TXStrGrid::setGridColCount(int cols)
{
    const int old = columnCount();
    setColumnCount(std::max(0, cols - m_fixedCols));
    for (int c = old; c < columnCount(); ++c)
        setHorizontalHeaderItem(c, new QTableWidgetItem(QString()));
}

QString TXStrGrid::cell(int row, int col) const
{
    if (row < 0 || col < 0 || row >= gridRowCount() || col >= gridColCount())
        return QString();
    if (m_fixedCols == 1 && row == 0 && col == 0)
        return m_corner;
    const QTableWidgetItem* item = row == 0                      ? horizontalHeaderItem(tableCol(col))
                                   : (m_fixedCols == 1 && col == 0) ? verticalHeaderItem(row - 1)
                                                                    : this->item(row - 1, tableCol(col));
    return item ? item->text() : QString();
}

void TXStrGrid::setCell(int row, int col, const QString& text)
{
    if (row < 0 || col < 0 || row >= gridRowCount() || col >= gridColCount())
        return;
    if (m_fixedCols == 1 && row == 0 && col == 0) {
        m_corner = text;
        if (m_cornerButton)
            m_cornerButton->update();
        return;
    }
    if (row == 0) {
        QTableWidgetItem* item = horizontalHeaderItem(tableCol(col));
        if (!item)
            setHorizontalHeaderItem(tableCol(col), new QTableWidgetItem(text));
        else
            item->setText(text);
        return;
    }
    if (m_fixedCols == 1 && col == 0) {
        QTableWidgetItem* item = verticalHeaderItem(row - 1);
        if (!item)
            setVerticalHeaderItem(row - 1, new QTableWidgetItem(text));
        else
            item->setText(text);
        return;
    }
    QTableWidgetItem* item = this->item(row - 1, tableCol(col));
    if (!item) {
        if (text.isEmpty())
            return;
        setItem(row - 1, tableCol(col), new QTableWidgetItem(text));
    } else {
        item->setText(text);
    }
}

int TXStrGrid::gridRow() const
{
    return currentRow() < 0 ? 1 : currentRow() + 1;
}

int TXStrGrid::gridCol() const
{
    return currentColumn() < 0 ? m_fixedCols : currentColumn() + m_fixedCols;
}

void TXStrGrid::setGridRow(int row)
{
    setCurrent(row, gridCol());
}

void TXStrGrid::setGridCol(int col)
{
    setCurrent(gridRow(), col);
}

void TXStrGrid::setCurrent(int row, int col)
{
    if (row < 1 || col < m_fixedCols || row >= gridRowCount() || col >= gridColCount())
        return;
    setCurrentCell(row - 1, tableCol(col));
    repaintAll();
}

void TXStrGrid::setGridColWidth(int col, int width)
{
    if (m_fixedCols == 1 && col == 0) {
        m_vHeader->setFixedWidth(width);
        return;
    }
    if (tableCol(col) >= columnCount())
        return;
    setColumnHidden(tableCol(col), width <= 0);
    if (width > 0)
        setColumnWidth(tableCol(col), width);
}

int TXStrGrid::gridColWidth(int col) const
{
    if (m_fixedCols == 1 && col == 0)
        return m_vHeader->width();
    return isColumnHidden(tableCol(col)) ? 0 : columnWidth(tableCol(col));
}

void TXStrGrid::setDefaultRowHeight(int height)
{
    m_vHeader->setDefaultSectionSize(height);
    m_vHeader->setMinimumSectionSize(1);
    // The header row is a row of the grid: as high as the others, and never
    // lower than its text.
    m_hHeader->setFixedHeight(std::max(height, fontMetrics().height() + 6));
}

Qt::Alignment TXStrGrid::cellAlignment(int row, int col) const
{
    Qt::Alignment a = Qt::AlignLeft;
    if (listed(m_alignLeft, col))
        a = Qt::AlignLeft;
    if (listed(m_alignCenter, col))
        a = Qt::AlignHCenter;
    if (listed(m_alignRight, col))
        a = Qt::AlignRight;
    if (m_fixedCols == 1 && col == 0 && row >= 1)
        a = m_fixedColsAlignment;
    if (row == 0)
        a = m_fixedRowsAlignment;
    if (OnGetAlignment)
        OnGetAlignment(row, col, a);
    return a;
}

void TXStrGrid::drawCell(QPainter* painter, const QRect& rect, int row, int col, int state) const
{
    const bool fixed = state & Fixed;
    QColor brush = fixed ? palette().color(QPalette::Button) : palette().color(QPalette::Base);
    QColor fontColor = palette().color(QPalette::Text);
    if (!fixed && (state & Selected) && !(state & Focused)) {
        brush = palette().color(QPalette::Highlight);
        fontColor = palette().color(QPalette::HighlightedText);
    }
    QFont font = this->font();
    if (OnGetCellColor)
        OnGetCellColor(row, col, state, brush, font, fontColor);

    painter->fillRect(rect, brush);
    painter->setFont(font);
    painter->setPen(fontColor);
    const QFontMetrics fm(font);
    const int h = fm.height(); // the height of a line of text ("W") in the cell's font
    const int top = (rect.top() + rect.bottom() - h) / 2;
    const QRect textRect(rect.left() + 2, top, rect.width() - 4, h);
    QString text = cell(row, col).left(255);
    text.replace(QLatin1Char('\t'), QStringLiteral("        "));
    painter->drawText(textRect, static_cast<int>(cellAlignment(row, col) | Qt::AlignVCenter) | Qt::TextSingleLine,
                      text);
    if (m_grid3d && showGrid()) {
        painter->setPen(palette().color(QPalette::HighlightedText));
        painter->drawLine(rect.left(), rect.bottom() - 1, rect.left(), rect.top());
        painter->drawLine(rect.left(), rect.top(), rect.right(), rect.top());
    }
}

void ClearGridFrom(TXStrGrid* grid, int row, int col)
{
    for (int r = row; r < grid->gridRowCount(); ++r)
        for (int c = col; c < grid->gridColCount(); ++c)
            grid->setCell(r, c, QString());
    grid->setGridRowCount(row + 1);
}
