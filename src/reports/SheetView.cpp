/*
 * Shows a report sheet in a Qt table and keeps the two in step. A change to the sheet queues one
 * refresh of the table model, a redraw refreshes it at once, and either way refreshed() makes the
 * view take over widths, fixed columns, selection and scroll position. In return, moving the
 * current cell or double-clicking writes its row and column to the sheet. The view remembers the
 * serials of the selection and position it last applied, so that a refresh does not undo what the
 * clerk did since. Sheet rows and columns count from 1, Qt's from 0.
 */
#include "reports/SheetView.h"

#include "reports/SheetFonts.h"

#include <QHeaderView>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QScrollBar>
#include <QStyledItemDelegate>

using namespace pos::db;

namespace pos::reports {

namespace {

// Draws a cell as the table does, then the sheet's own border lines over it.
class SheetCellDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The cast needs the index to come straight from a SheetTableModel; a proxy model in between
    // would break it. The base class paints first, as its background would otherwise cover the
    // lines.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::paint(painter, option, index);
        const auto* table = static_cast<const SheetTableModel*>(index.model());
        const SheetCellFormat& f = table->sheet().style(index.data(SheetTableModel::StyleIdRole).toInt());
        const QRect r = option.rect;
        auto edge = [painter](const SheetEdge& e, QPoint a, QPoint b) {
            // A style of 0 or less draws nothing, 1 a line one pixel wide, and higher ones a line
            // of two.
            if (e.style <= 0)
                return;
            painter->setPen(QPen(SheetColour(e.colour), e.style == 1 ? 1 : 2));
            painter->drawLine(a, b);
        };
        painter->save();
        // Each edge inside the cell's own rectangle, so that the first row and column show theirs too.
        edge(f.left, r.topLeft(), r.bottomLeft());
        edge(f.right, r.topRight(), r.bottomRight());
        edge(f.top, r.topLeft(), r.topRight());
        edge(f.bottom, r.bottomLeft(), r.bottomRight());
        painter->restore();
    }
};

} // namespace

// SheetTableModel -----------------------------------------------------------------

SheetTableModel::SheetTableModel(SheetModel& sheet, QObject* parent)
    : QAbstractTableModel(parent), m_sheet(sheet), m_rows(sheet.maxRow()), m_cols(sheet.maxCol())
{
    // The model holds the sheet by reference and its destructor calls it once more, so the sheet
    // must outlive the model.
    m_sheet.setObserver(this);
    m_sheet.markShown();
}

SheetTableModel::~SheetTableModel()
{
    // Otherwise the sheet would go on calling a destroyed observer.
    m_sheet.setObserver(nullptr);
}

int SheetTableModel::rowCount(const QModelIndex& parent) const
{
    // Only the root has rows. The count is the one stored at the last refresh, not the sheet's
    // live one, because Qt must not see it change outside a model reset.
    return parent.isValid() ? 0 : m_rows;
}

int SheetTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_cols;
}

// Cells with the same format id share one font, built the first time it is asked for; painting
// asks for it cell by cell.
QFont SheetTableModel::fontOf(int styleId) const
{
    auto it = m_fonts.constFind(styleId);
    if (it == m_fonts.constEnd())
        it = m_fonts.insert(styleId, SheetFont(m_sheet.style(styleId)));
    return it.value();
}

QVariant SheetTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    const int r = index.row() + 1;
    const int c = index.column() + 1;
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return m_sheet.text(r, c);
    case Qt::FontRole:
        return fontOf(m_sheet.styleId(r, c));
    case Qt::ForegroundRole:
        return SheetColour(m_sheet.format(r, c).fontColour);
    case Qt::BackgroundRole:
        if (m_sheet.format(r, c).shaded)
            return QColor(0xD9, 0xD9, 0xD9);
        return {};
    case Qt::TextAlignmentRole:
        // The format alone does not settle the alignment, so whether the cell holds a number is
        // passed along with it.
        return static_cast<int>(SheetAlignment(m_sheet.format(r, c), m_sheet.isNumber(r, c)));
    case StyleIdRole:
        return m_sheet.styleId(r, c);
    default:
        return {};
    }
}

QVariant SheetTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole && role != Qt::AccessibleTextRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (orientation == Qt::Horizontal)
        return m_sheet.columnHeading(section + 1);
    return section + 1;
}

Qt::ItemFlags SheetTableModel::flags(const QModelIndex& index) const
{
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

// Takes over the sheet's size and contents. A new size needs a model reset, which makes the views
// drop their selection; with the same size dataChanged is enough and the selection stays.
void SheetTableModel::refresh()
{
    // Cleared first, so that a change made by a slot during this refresh can queue another one.
    m_pending = false;
    const int rows = m_sheet.maxRow();
    const int cols = m_sheet.maxCol();
    if (rows != m_rows || cols != m_cols) {
        beginResetModel();
        m_rows = rows;
        m_cols = cols;
        m_fonts.clear();
        endResetModel();
    } else if (rows > 0 && cols > 0) {
        // Reached only with at least one row and column, as the last cell's index would otherwise
        // be invalid.
        emit dataChanged(index(0, 0), index(rows - 1, cols - 1));
        emit headerDataChanged(Qt::Horizontal, 0, cols - 1);
    }
    m_sheet.markShown();
    emit refreshed();
}

void SheetTableModel::sheetTouched()
{
    // While a refresh is queued, further changes ride along with it: filling 300 cells in one go
    // ends in a single refresh.
    if (m_pending)
        return;
    m_pending = true;
    QMetaObject::invokeMethod(this, &SheetTableModel::refresh, Qt::QueuedConnection);
}

void SheetTableModel::sheetRedraw()
{
    // The model catches up before the signal, so that the repaint it sets off shows the new
    // contents.
    refresh();
    emit redrawRequested();
}

// SheetView -------------------------------------------------------------------------

SheetView::SheetView(SheetModel& sheet, QWidget* parent)
    : QTableView(parent), m_table(new SheetTableModel(sheet, this)), m_frozen(new QTableView(this))
{
    setObjectName(QStringLiteral("sheet"));
    setAccessibleName(QStringLiteral("보고서"));
    const QFont base = SheetFont(SheetCellFormat{});
    const QFontMetrics fm(base);
    // Sheet widths are counted in characters, measured here by the digit 0. At least 1, so that
    // pixelsOf() keeps wider columns wider.
    m_charWidth = std::max(1, fm.horizontalAdvance(QLatin1Char('0')));
    setFont(base);
    setModel(m_table);
    setItemDelegate(new SheetCellDelegate(this));
    setEditTriggers(NoEditTriggers);
    setSelectionMode(ExtendedSelection);
    setWordWrap(false);
    setHorizontalScrollMode(ScrollPerPixel);
    setVerticalScrollMode(ScrollPerItem);
    setStyleSheet(QStringLiteral("QTableView { gridline-color: #d4d4d4; selection-background-color: #cfe3fa; "
                                 "selection-color: black; }"));
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fm.height() + 6);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    horizontalHeader()->setHighlightSections(false);

    // The fixed columns: a second table over the first columns that scrolls only vertically.
    m_frozen->setObjectName(QStringLiteral("sheetFixedColumns"));
    m_frozen->setModel(m_table);
    m_frozen->setItemDelegate(new SheetCellDelegate(m_frozen));
    QItemSelectionModel* own = m_frozen->selectionModel();
    // With one selection model for both tables, a cell selected in one is selected in the other.
    // setSelectionModel() does not delete the model it replaces, hence the delete.
    m_frozen->setSelectionModel(selectionModel());
    delete own;
    m_frozen->setFocusPolicy(Qt::NoFocus);
    m_frozen->setFont(base);
    m_frozen->setEditTriggers(NoEditTriggers);
    m_frozen->setWordWrap(false);
    m_frozen->setStyleSheet(styleSheet());
    m_frozen->verticalHeader()->hide();
    m_frozen->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Both tables need the same row height, or the rows of the fixed columns would not line up
    // with the rest.
    m_frozen->verticalHeader()->setDefaultSectionSize(verticalHeader()->defaultSectionSize());
    m_frozen->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_frozen->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_frozen->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_frozen->setVerticalScrollMode(ScrollPerItem);
    viewport()->stackUnder(m_frozen);
    m_frozen->hide();
    // Each bar drives the other. This does not run in circles, because a slider emits valueChanged
    // only when its value really changes.
    connect(m_frozen->verticalScrollBar(), &QAbstractSlider::valueChanged, verticalScrollBar(),
            &QAbstractSlider::setValue);
    connect(verticalScrollBar(), &QAbstractSlider::valueChanged, m_frozen->verticalScrollBar(),
            &QAbstractSlider::setValue);

    connect(m_table, &SheetTableModel::refreshed, this, &SheetView::followSheet);
    connect(m_table, &SheetTableModel::redrawRequested, this, [this] {
        // repaint() draws at once, where update() would wait for the event loop and a report still
        // running would not show its progress.
        if (isVisible())
            viewport()->repaint();
    });
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex& current) {
        // followSheet() moves the current cell too; without this check its own move would be
        // written back to the sheet.
        if (m_following || !current.isValid())
            return;
        // The clerk moved the current cell: the sheet's Row follows without moving the view back.
        this->sheet().setRow(current.row() + 1);
        this->sheet().setCol(current.column() + 1);
        // Read after both setters, so that the serial they leave behind counts as already applied.
        m_appliedSelection = this->sheet().selectionSerial();
    });
    auto doubleClicked = [this](const QModelIndex& index) {
        if (!index.isValid())
            return;
        this->sheet().setRow(index.row() + 1);
        this->sheet().setCol(index.column() + 1);
        m_appliedSelection = this->sheet().selectionSerial();
        emit cellDoubleClicked(index.row() + 1, index.column() + 1);
    };
    connect(this, &QAbstractItemView::doubleClicked, this, doubleClicked);
    connect(m_frozen, &QAbstractItemView::doubleClicked, this, doubleClicked);
    // The sheet may have been filled before the connections existed, so its state is taken over
    // once by hand.
    followSheet();
}

SheetView::~SheetView() = default;

// Example: a width of 3584 is 14 characters; at 7 pixels each that makes 98, plus 6 of padding,
// 104. A result of 0 means a hidden column.
int SheetView::pixelsOf(int sheetWidth) const
{
    if (sheetWidth <= 0)
        return 0;
    return qRound(sheetWidth / 256.0 * m_charWidth) + 6;
}

int SheetView::fullWidth() const
{
    int width =
        verticalHeader()->sizeHint().width() + 2 * frameWidth() + verticalScrollBar()->sizeHint().width();
    for (int c = 0; c < m_table->columnCount(); ++c)
        if (!isColumnHidden(c))
            width += columnWidth(c);
    return width;
}

void SheetView::followSheet()
{
    SheetModel& s = sheet();
    // Keeps the currentChanged handler quiet until the end of this method.
    m_following = true;
    const int cols = m_table->columnCount();
    const int rows = m_table->rowCount();
    for (int c = 0; c < cols; ++c) {
        const int px = pixelsOf(s.columnWidth(c + 1));
        setColumnHidden(c, px == 0);
        if (px > 0)
            setColumnWidth(c, px);
    }
    // Comes after the loop, because it copies the widths and hidden states just set.
    updateFrozenColumns();
    if (s.selectionSerial() != m_appliedSelection && rows > 0 && cols > 0) {
        m_appliedSelection = s.selectionSerial();
        const SheetRange sel = s.selection();
        // Positions beyond the table are pulled back to its edge: a selection down to row 1000 in
        // a sheet of 40 rows ends at index 39.
        const QModelIndex current = m_table->index(std::min(s.row(), rows) - 1, std::min(s.col(), cols) - 1);
        const QModelIndex topLeft =
            m_table->index(std::min(sel.row1, rows) - 1, std::min(sel.col1, cols) - 1);
        const QModelIndex bottomRight =
            m_table->index(std::min(sel.row2, rows) - 1, std::min(sel.col2, cols) - 1);
        // NoUpdate moves the current cell without selecting it; the next call then replaces the
        // whole selection with the sheet's range.
        selectionModel()->setCurrentIndex(current, QItemSelectionModel::NoUpdate);
        selectionModel()->select(QItemSelection(topLeft, bottomRight), QItemSelectionModel::ClearAndSelect);
    }
    if (s.positionSerial() != m_appliedPosition) {
        m_appliedPosition = s.positionSerial();
        // After a reset the layout is still pending and the scroll bars have their old ranges,
        // which would cut the values set below.
        executeDelayedItemsLayout();
        updateGeometries();
        verticalScrollBar()->setValue(std::min(s.topRow(), std::max(rows, 1)) - 1);
        const int left = std::min(s.leftCol(), std::max(cols, 1)) - 1;
        const int fixed = std::min(s.fixedCols(), cols);
        // The horizontal bar counts pixels, and the fixed columns cover the left of the view. With
        // two fixed columns of 104 pixels and the fifth column at 416, the bar goes to 416 - 208 =
        // 208, which puts that column right beside them.
        int x = horizontalHeader()->sectionPosition(left);
        if (fixed > 0 && left >= fixed)
            x -= horizontalHeader()->sectionPosition(fixed);
        horizontalScrollBar()->setValue(std::max(0, x));
    }
    if (s.takeFocusRequest())
        setFocus();
    m_following = false;
}

void SheetView::updateFrozenColumns()
{
    const int cols = m_table->columnCount();
    const int fixed = std::min(sheet().fixedCols(), cols);
    if (fixed <= 0) {
        m_frozen->hide();
        return;
    }
    for (int c = 0; c < cols; ++c) {
        // The second table has the whole model, so every column past the fixed ones is hidden in
        // it.
        m_frozen->setColumnHidden(c, c >= fixed || isColumnHidden(c));
        m_frozen->setColumnWidth(c, columnWidth(c));
    }
    placeFrozenView();
    m_frozen->show();
}

void SheetView::placeFrozenView()
{
    const int fixed = std::min(sheet().fixedCols(), m_table->columnCount());
    int width = 0;
    for (int c = 0; c < fixed; ++c)
        if (!isColumnHidden(c))
            width += columnWidth(c);
    // Starts right of the row numbers and takes in the heading's height, so that headings and rows
    // meet those underneath. The extra pixel is taken off again in scrollTo().
    m_frozen->setGeometry(verticalHeader()->width() + frameWidth(), frameWidth(), width + 1,
                          viewport()->height() + horizontalHeader()->height());
}

void SheetView::resizeEvent(QResizeEvent* event)
{
    QTableView::resizeEvent(event);
    if (m_frozen->isVisible())
        placeFrozenView();
}

void SheetView::scrollTo(const QModelIndex& index, ScrollHint hint)
{
    QTableView::scrollTo(index, hint);
    // A cell to the right of the fixed columns must not end up under them.
    const int fixed = std::min(sheet().fixedCols(), m_table->columnCount());
    if (fixed <= 0 || !index.isValid() || index.column() < fixed)
        return;
    // The base class counts a cell under the fixed columns as visible. If they are 208 pixels wide
    // and the cell starts at 150, the bar goes back by 58.
    const int left = visualRect(index).left();
    const int frozenWidth = m_frozen->width() - 1;
    if (left < frozenWidth)
        horizontalScrollBar()->setValue(horizontalScrollBar()->value() - (frozenWidth - left));
}

bool SheetView::print(QPrinter* printer, const SheetDocumentInfo& info, QString* error)
{
    return PaintSheet(sheet(), printer, info, error);
}

bool SheetView::printWithPreview(const SheetDocumentInfo& info)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageOrientation(SheetPageOrientation(sheet()));
    printer.setDocName(info.title);
    QPrintPreviewDialog dialog(&printer, window());
    dialog.setWindowTitle(QStringLiteral("인쇄 미리보기"));
    // Capturing info by reference is sound because exec() does not return until the dialog is
    // closed.
    connect(&dialog, &QPrintPreviewDialog::paintRequested, this, [this, &info](QPrinter* p) {
        QString ignored;
        print(p, info, &ignored);
    });
    return dialog.exec() == QDialog::Accepted;
}

bool SheetView::exportTo(const QString& path, const SheetDocumentInfo& info, QString* error) const
{
    return ExportSheet(sheet(), path, info, error);
}

} // namespace pos::reports
