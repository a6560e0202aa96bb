/*
 * Shows a table of strings on top of QTableView, addressed in grid coordinates that include the
 * header row and an optional label column. The model holds all the text and presents row 0 and the
 * label column as header data, so a table row is the grid row minus one and a table column the
 * grid column minus the fixed columns. Cells, headers and the corner are all painted by
 * drawCell(), where the OnGetCellColor and OnGetAlignment handlers have the last word. Changes of
 * text notify the view through the model, while changes of look call repaintAll().
 */
#include "app/TXStrGrid.h"

#include <QAbstractButton>
#include <QAbstractTableModel>
#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QStyledItemDelegate>

namespace pos::app {

// The grid's cells: rows of text in grid coordinates, row 0 the header row
// and, with a fixed column, column 0 the row labels.
class TXStrGridModel : public QAbstractTableModel
{
public:
    explicit TXStrGridModel(QObject* parent) : QAbstractTableModel(parent) {}

    int fixedCols = 1;
    // The header row is always present, so there is at least one row. Rows must hold gridCols
    // entries, because setText() checks against gridCols before it indexes; the first row is empty
    // until the grid's constructor sets the column count.
    QVector<QVector<QString>> cells = QVector<QVector<QString>>(1);
    int gridCols = 1;

    // A valid parent gets 0 because the table is flat and its cells have no children. The header
    // row is not counted: five grid rows make four table rows.
    int rowCount(const QModelIndex& parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : static_cast<int>(cells.size()) - 1;
    }
    int columnCount(const QModelIndex& parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : gridCols - fixedCols;
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() ||
            (role != Qt::DisplayRole && role != Qt::EditRole && role != Qt::AccessibleTextRole))
            return {};
        // With a fixed column, table cell (0, 0) is grid cell (1, 1); without one it is (1, 0).
        return text(index.row() + 1, index.column() + fixedCols);
    }
    bool setData(const QModelIndex& index, const QVariant& value, int role) override
    {
        if (!index.isValid() || role != Qt::EditRole)
            return false;
        setText(index.row() + 1, index.column() + fixedCols, value.toString());
        return true;
    }
    QVariant headerData(int section, Qt::Orientation o, int role) const override
    {
        if (role != Qt::DisplayRole && role != Qt::AccessibleTextRole)
            return {};
        if (o == Qt::Horizontal)
            return text(0, section + fixedCols);
        // Without a fixed column, column 0 is ordinary data, so the vertical header has no text to
        // show.
        return fixedCols == 1 ? text(section + 1, 0) : QString();
    }
    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        if (!index.isValid())
            return Qt::NoItemFlags;
        // The flag only permits editing. The grid's constructor switches off the triggers, so an
        // editor opens only when code calls edit().
        return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
    }

    // Any position outside the grid gives an empty string, so painting and header queries need no
    // range checks of their own.
    QString text(int row, int col) const
    {
        if (row < 0 || row >= cells.size() || col < 0 || col >= cells[row].size())
            return QString();
        return cells[row][col];
    }
    // Ignores positions outside the grid and text that is already there, which spares repaints
    // when a caller writes the same values again. What is signalled depends on whether the cell is
    // a header, a row label or data.
    void setText(int row, int col, const QString& t)
    {
        if (row < 0 || row >= cells.size() || col < 0 || col >= gridCols || cells[row][col] == t)
            return;
        cells[row][col] = t;
        if (row == 0) {
            // The corner cell of a grid with a fixed column belongs to no header section, so
            // nothing is emitted for it; TXStrGrid::setCell() repaints the corner button instead.
            if (col >= fixedCols)
                emit headerDataChanged(Qt::Horizontal, col - fixedCols, col - fixedCols);
        } else if (col < fixedCols) {
            emit headerDataChanged(Qt::Vertical, row - 1, row - 1);
        } else {
            const QModelIndex i = index(row - 1, col - fixedCols);
            emit dataChanged(i, i, {Qt::DisplayRole});
        }
    }
    // Keeps at least the header row and adds or removes rows at the end. Going from 5 grid rows to
    // 8 inserts table rows 4 to 6; going from 5 to 3 removes table rows 2 and 3. Qt needs the
    // begin call before the data changes and the end call after it.
    void setGridRows(int rows)
    {
        rows = std::max(1, rows);
        const int old = static_cast<int>(cells.size());
        if (rows > old) {
            beginInsertRows(QModelIndex(), old - 1, rows - 2);
            cells.resize(rows, QVector<QString>(gridCols));
            endInsertRows();
        } else if (rows < old) {
            beginRemoveRows(QModelIndex(), rows - 1, old - 2);
            cells.resize(rows);
            endRemoveRows();
        }
    }
    // The fixed column cannot be removed this way. With one fixed column, going from 5 to 7 grid
    // columns takes the table from 4 to 6 and inserts table columns 4 and 5.
    void setGridCols(int cols)
    {
        cols = std::max(fixedCols, cols);
        const int oldTable = gridCols - fixedCols;
        const int newTable = cols - fixedCols;
        auto resizeAll = [this, cols] {
            gridCols = cols;
            for (QVector<QString>& r : cells)
                r.resize(cols);
        };
        if (newTable > oldTable) {
            beginInsertColumns(QModelIndex(), oldTable, newTable - 1);
            resizeAll();
            endInsertColumns();
        } else if (newTable < oldTable) {
            beginRemoveColumns(QModelIndex(), newTable, oldTable - 1);
            resizeAll();
            endRemoveColumns();
        } else {
            // The number of columns stays the same, but rows may still be shorter than gridCols
            // and are brought to full length here.
            resizeAll();
        }
    }
    void setFixed(int fixed)
    {
        // The stored cells stay where they are, but each table column now maps to a different grid
        // column. Only a full reset tells the view that, and it also drops the selection and the
        // current cell.
        beginResetModel();
        fixedCols = fixed;
        endResetModel();
    }
    // Swaps in a complete set of rows, header included, without a reset, so the selection can
    // survive. changedFrom is the first grid row whose text may differ; the caller vouches for
    // those before it, which are not announced as changed.
    void replace(const QVector<QVector<QString>>& rows, int changedFrom)
    {
        const int old = static_cast<int>(cells.size());
        const int now = static_cast<int>(rows.size());
        if (now > old) {
            beginInsertRows(QModelIndex(), old - 1, now - 2);
            cells = rows;
            endInsertRows();
        } else if (now < old) {
            beginRemoveRows(QModelIndex(), now - 1, old - 2);
            cells = rows;
            endRemoveRows();
        } else {
            cells = rows;
        }
        // With 6 new rows and changedFrom 3, from is 3 and table rows 2 to 4 are announced. Zero
        // or less also refreshes the horizontal header, and a value past the end is pulled back to
        // the last row.
        const int from = std::max(1, std::min(changedFrom, now - 1));
        if (changedFrom <= 0)
            emit headerDataChanged(Qt::Horizontal, 0, std::max(0, columnCount() - 1));
        if (now > 1 && from <= now - 1) {
            emit dataChanged(index(from - 1, 0), index(now - 2, std::max(0, columnCount() - 1)),
                             {Qt::DisplayRole});
            if (fixedCols == 1)
                emit headerDataChanged(Qt::Vertical, from - 1, now - 2);
        }
    }
};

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
        // Maps a header section to its grid cell. With a fixed column, horizontal section 2 is
        // cell (0, 3) and vertical section 2 is cell (3, 0).
        const int row = orientation() == Qt::Horizontal ? 0 : logicalIndex + 1;
        const int col = orientation() == Qt::Horizontal ? logicalIndex + m_grid->FixedCols() : 0;
        // drawCell() changes the font and the pen, so the painter is saved here and restored
        // afterwards for the next section.
        painter->save();
        m_grid->drawCell(painter, rect, row, col, TXStrGrid::Fixed);
        painter->setPen(palette().color(QPalette::Mid));
        painter->drawLine(rect.topRight(), rect.bottomRight());
        painter->drawLine(rect.bottomLeft(), rect.bottomRight());
        painter->restore();
    }

private:
    TXStrGrid* m_grid;
};

namespace {

// Hands the painting of data cells to the grid. The base class's paint() is not called, so the
// style adds no background or focus frame of its own.
class TXCellDelegate : public QStyledItemDelegate
{
public:
    explicit TXCellDelegate(TXStrGrid* grid) : QStyledItemDelegate(grid), m_grid(grid) {}
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        m_grid->paintIndex(painter, option, index);
    }

private:
    TXStrGrid* m_grid;
};

// Compares numbers as text after trimming: " 3" matches column 3, but "03" does not. The numbers
// are grid columns, with 0 being the label column when there is one.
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
    : QTableView(parent), m_model(new TXStrGridModel(this)),
      m_hHeader(new TXHeaderView(Qt::Horizontal, this)), m_vHeader(new TXHeaderView(Qt::Vertical, this))
{
    setModel(m_model);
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
    setGridColCount(5);
    setGridRowCount(5);
    // QTableView does not expose its corner button, so it is looked up by class name. The filter
    // lets the grid paint cell (0, 0) on it; other methods test the pointer before they use it.
    for (QAbstractButton* b : findChildren<QAbstractButton*>()) {
        if (b->metaObject()->className() == QByteArrayLiteral("QTableCornerButton")) {
            m_cornerButton = b;
            b->installEventFilter(this);
        }
    }
    // The grid filters its own events, so gridKeyPressed goes out before the table acts on the
    // key.
    installEventFilter(this);
    // The click signals carry table coordinates, so the first data cell is (0, 0) and not grid
    // cell (1, 1).
    connect(this, &QAbstractItemView::clicked, this,
            [this](const QModelIndex& i) { emit cellClicked(i.row(), i.column()); });
    connect(this, &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex& i) { emit cellDoubleClicked(i.row(), i.column()); });
    // Must come after setModel(), which gives the view a new selection model. Where there was no
    // current cell before, the last two arguments are -1.
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& now, const QModelIndex& before) {
                emit currentCellChanged(now.row(), now.column(), before.row(), before.column());
            });
}

bool TXStrGrid::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_cornerButton && event->type() == QEvent::Paint) {
        QPainter p(m_cornerButton);
        drawCell(&p, m_cornerButton->rect(), 0, 0, Fixed);
        p.setPen(palette().color(QPalette::Mid));
        p.drawLine(m_cornerButton->rect().topRight(), m_cornerButton->rect().bottomRight());
        p.drawLine(m_cornerButton->rect().bottomLeft(), m_cornerButton->rect().bottomRight());
        // Returning true keeps the button from painting its own look over the cell.
        return true;
    }
    // Receivers get the live event, which is valid only during the signal. The key then continues
    // to the table.
    if (watched == this && event->type() == QEvent::KeyPress)
        emit gridKeyPressed(static_cast<QKeyEvent*>(event));
    return QTableView::eventFilter(watched, event);
}

// The headers and the corner button are widgets of their own, so updating the viewport alone would
// leave them with the old look.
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

// Columns without a text are blanked: three texts in a grid of five columns empty columns 3 and 4.
// setGridColCount() does not call this, so the column count has to be set before the texts.
void TXStrGrid::applyHCol()
{
    for (int c = 0; c < gridColCount(); ++c)
        setCell(0, c, c < m_hcol.size() ? m_hcol[c] : QString());
    if (m_cornerButton)
        m_cornerButton->update();
}

void TXStrGrid::setHRow(const QStringList& texts)
{
    m_hrow = texts;
    applyHRow();
}

// The first text belongs to grid row 1, below the header. As with the header texts, only rows that
// exist at the time are filled.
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

void TXStrGrid::setFixedCols(int cols)
{
    // Any positive number counts as one fixed column. The model keeps its own copy, and both must
    // agree or painting and cell access would be one column apart.
    m_fixedCols = cols > 0 ? 1 : 0;
    m_model->setFixed(m_fixedCols);
    m_vHeader->setVisible(m_fixedCols == 1);
}

int TXStrGrid::gridRowCount() const
{
    return static_cast<int>(m_model->cells.size());
}

// The count includes the header row, so 5 gives four rows of data.
void TXStrGrid::setGridRowCount(int rows)
{
    m_model->setGridRows(rows);
}

int TXStrGrid::gridColCount() const
{
    return m_model->gridCols;
}

void TXStrGrid::setGridColCount(int cols)
{
    m_model->setGridCols(cols);
}

int TXStrGrid::rowCount() const
{
    return m_model->rowCount();
}

int TXStrGrid::columnCount() const
{
    return m_model->columnCount();
}

QString TXStrGrid::cell(int row, int col) const
{
    return m_model->text(row, col);
}

void TXStrGrid::setCell(int row, int col, const QString& text)
{
    m_model->setText(row, col, text);
    if (row == 0 && col == 0 && m_cornerButton)
        m_cornerButton->update();
}

void TXStrGrid::setRows(const QVector<QVector<QString>>& rows, int changedFrom)
{
    // The header row cannot be missing, so an empty list changes nothing. The first row sets the
    // column count, and the others must be as long, because setText() relies on that width.
    if (rows.isEmpty())
        return;
    if (rows.first().size() != gridColCount())
        setGridColCount(static_cast<int>(rows.first().size()));
    m_model->replace(rows, changedFrom);
    if (changedFrom <= 0 && m_cornerButton)
        m_cornerButton->update();
}

int TXStrGrid::currentRow() const
{
    return currentIndex().isValid() ? currentIndex().row() : -1;
}

int TXStrGrid::currentColumn() const
{
    return currentIndex().isValid() ? currentIndex().column() : -1;
}

void TXStrGrid::setCurrentCell(int row, int column)
{
    setCurrentIndex(m_model->index(row, column));
}

// Without a current cell, gridRow() and gridCol() give the first data cell. setGridCol(3) on a
// fresh grid therefore selects row 1, column 3.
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
    // Header row and label column cannot become current, and positions past the end are ignored
    // without a message.
    if (row < 1 || col < m_fixedCols || row >= gridRowCount() || col >= gridColCount())
        return;
    if (currentRow() == row - 1 && currentColumn() == tableCol(col))
        return;
    setCurrentCell(row - 1, tableCol(col));
    // Repaints everything and not just the two cells involved, so colours that an OnGetCellColor
    // handler derives from the current cell are brought up to date.
    repaintAll();
}

// The label column is the vertical header and takes its width there. For other columns a width of
// 0 or less hides the column, and gridColWidth() then reports 0; a positive width shows it again.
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

// With a height of 21 and a font 18 pixels high, the header row becomes max(21, 24) = 24. The
// minimum of 1 lets rows be lower than the style would otherwise allow.
void TXStrGrid::setDefaultRowHeight(int height)
{
    m_vHeader->setDefaultSectionSize(height);
    m_vHeader->setMinimumSectionSize(1);
    // The header row is a row of the grid: as high as the others, and never
    // lower than its text.
    m_hHeader->setFixedHeight(std::max(height, fontMetrics().height() + 6));
}

// Later rules override earlier ones: a column listed under both centre and right is aligned right.
// The fixed column's rule comes next, then the header row's, which therefore also covers cell (0,
// 0), and finally the handler, which can change any result.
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

// Takes grid coordinates and a set of state bits. Fixed wins over Selected, so headers are not
// highlighted. The handler runs before anything is painted, since it may replace the background,
// the font and the text colour.
void TXStrGrid::drawCell(QPainter* painter, const QRect& rect, int row, int col, int state) const
{
    const bool fixed = state & Fixed;
    QColor brush = fixed ? palette().color(QPalette::Button) : palette().color(QPalette::Base);
    QColor fontColor = palette().color(QPalette::Text);
    if (!fixed && (state & Selected)) {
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
    // Centres one line of text: for a cell from 0 to 20 and a font 16 high, top is (0 + 20 - 16) /
    // 2 = 2.
    const int top = (rect.top() + rect.bottom() - h) / 2;
    const QRect textRect(rect.left() + 2, top, rect.width() - 4, h);
    // Long text is cut to 255 characters before drawing; the stored cell keeps it all. Tabs become
    // eight spaces.
    QString text = cell(row, col).left(255);
    text.replace(QLatin1Char('\t'), QStringLiteral("        "));
    painter->drawText(
        textRect, static_cast<int>(cellAlignment(row, col) | Qt::AlignVCenter) | Qt::TextSingleLine, text);
    // The raised look is a line along the left and top edges, drawn after the text and only while
    // the grid lines are shown.
    if (m_grid3d && showGrid()) {
        painter->setPen(palette().color(QPalette::HighlightedText));
        painter->drawLine(rect.left(), rect.bottom() - 1, rect.left(), rect.top());
        painter->drawLine(rect.left(), rect.top(), rect.right(), rect.top());
    }
}

void TXStrGrid::paintIndex(QPainter* painter, const QStyleOptionViewItem& option,
                           const QModelIndex& index) const
{
    int state = 0;
    if (option.state & QStyle::State_Selected)
        state |= Selected;
    // Taken from the current index and not from the option's focus state, so the cell stays marked
    // while another widget has the keyboard. A cell can be Selected and Focused at once.
    if (currentIndex() == index)
        state |= Focused;
    painter->save();
    drawCell(painter, option.rect, index.row() + 1, index.column() + m_fixedCols, state);
    painter->restore();
}

// Blanks the cells from (row, col) to the end, then cuts the grid down to row + 1 rows.
// ClearGridFrom(grid, 1, 0) on ten rows leaves the header and one empty row. The clearing comes
// first because that row survives the cut; its cells left of col keep their text.
void ClearGridFrom(TXStrGrid* grid, int row, int col)
{
    for (int r = row; r < grid->gridRowCount(); ++r)
        for (int c = col; c < grid->gridColCount(); ++c)
            grid->setCell(r, c, QString());
    grid->setGridRowCount(row + 1);
}

} // namespace pos::app
