/*
 * Turns a typed prefix in a line grid into a product value, with a pop-up list when the prefix is
 * ambiguous. Control enters through enter(), which reads the row's cells, runs a candidate query
 * and then either reports a problem, calls accept() directly or opens the list. A choice in the
 * list comes back later through its chosen signal into the same accept(), so both ways fill the
 * cell and move the cursor alike. Between those two moments the list itself holds the candidates
 * and the opening cell; the chain keeps no copy.
 */
#include "stock/GridLookupChain.h"

#include "app/TXStrGrid.h"
#include "db/Messages.h"

#include <QHeaderView>
#include <QKeyEvent>

using namespace pos::db;
using namespace pos::app;

namespace pos::stock {

PickList::PickList(QWidget* parent) : QTableWidget(parent)
{
    setObjectName(QStringLiteral("pickList"));
    setAccessibleName(QStringLiteral("선택 목록"));
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    verticalHeader()->hide();
    // The row height of 20 is counted again in open() when the list's height is worked out, so the
    // two must change together.
    verticalHeader()->setDefaultSectionSize(20);
    setFrameShape(QFrame::Box);
    hide();
    connect(this, &QTableWidget::cellDoubleClicked, this, [this](int row, int) { choose(row); });
}

void PickList::open(const CandidateSet& candidates, TXStrGrid* grid, int row, int col)
{
    m_candidates = candidates;
    m_openerRow = row;
    m_openerCol = col;
    // clear() also drops the header labels, so they are set again below, once the new column count
    // is in place.
    clear();
    setColumnCount(static_cast<int>(candidates.columns.size()));
    setRowCount(candidates.size());
    setHorizontalHeaderLabels(candidates.columns);
    for (int r = 0; r < candidates.size(); ++r)
        for (int c = 0; c < candidates.columns.size(); ++c)
            setItem(r, c, new QTableWidgetItem(candidates.rows[r].value(c)));
    resizeColumnsToContents();
    for (int c = 0; c < columnCount(); ++c)
        setColumnWidth(c, std::max(columnWidth(c), 70));

    // Under the cell that opened the list, kept inside the parent.
    QWidget* host = parentWidget();
    // Grid rows and columns count from 1 here while the model counts from 0: cell (3, 2) is model
    // index (2, 1).
    const QRect cellRect = grid->visualRect(grid->model()->index(row - 1, col - 1));
    QPoint at = grid->viewport()->mapTo(host, cellRect.bottomLeft());
    int width = frameWidth() * 2 + 2;
    for (int c = 0; c < columnCount(); ++c)
        width += columnWidth(c);
    // Four candidates need 80 pixels of rows plus header and frame; from 220 pixels on the list
    // stops growing and scrolls.
    const int height =
        std::min(220, horizontalHeader()->sizeHint().height() + rowCount() * 20 + frameWidth() * 2 + 2);
    // Shifts left just enough to fit: a 200 wide list at x 700 in an 800 wide parent moves to 600.
    if (at.x() + width > host->width())
        at.setX(std::max(0, host->width() - width));
    // With no room below, the list goes above the cell; the cell's own height is taken off too
    // because the point is its bottom edge.
    if (at.y() + height > host->height())
        at.setY(std::max(0, at.y() - cellRect.height() - height));
    setGeometry(at.x(), at.y(), width, height);
    show();
    raise();
    setCurrentCell(0, 0);
    setFocus(Qt::OtherFocusReason);
}

void PickList::choose(int candidateRow)
{
    // A list without a current row reports -1, which ends here without a signal.
    if (candidateRow < 0 || candidateRow >= m_candidates.size())
        return;
    hide();
    emit chosen(candidateRow);
}

void PickList::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        choose(currentRow());
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        hide();
        emit dismissed();
        return;
    }
    QTableWidget::keyPressEvent(event);
}

void PickList::focusOutEvent(QFocusEvent* event)
{
    // Hiding on lost focus emits neither signal, so the grid cursor is not pulled back and the
    // typed prefix stays in its cell.
    QTableWidget::focusOutEvent(event);
    // A message box of another window takes the focus only for a while.
    if (event->reason() != Qt::ActiveWindowFocusReason && event->reason() != Qt::PopupFocusReason)
        hide();
}

// The list is a child of the grid's parent where there is one, so that it can reach beyond the
// grid's own edges.
GridLookupChain::GridLookupChain(TXStrGrid* grid, Session& session, Messages& messages, StockScreen screen,
                                 Columns columns)
    : QObject(grid), m_grid(grid), m_session(session), m_messages(messages),
      m_options(ChainOptionsFor(screen)), m_columns(columns),
      m_pick(new PickList(grid->parentWidget() ? grid->parentWidget() : grid))
{
    // The candidates are passed as a reference into the list, so a step must not open the list
    // again while it still reads them.
    connect(m_pick, &PickList::chosen, this, [this](int index) {
        m_grid->setFocus(Qt::OtherFocusReason);
        accept(m_pick->openerRow(), m_pick->openerColumn(), m_pick->candidates(), index, false);
    });
    connect(m_pick, &PickList::dismissed, this, [this]() {
        m_grid->setFocus(Qt::OtherFocusReason);
        m_grid->setCurrent(m_pick->openerRow(), m_pick->openerColumn());
    });
}

// True means the key was dealt with, even when the query failed or found nothing. An empty cell
// searches for every value, since its prefix matches all.
bool GridLookupChain::enter(int row, int col)
{
    if (col != m_columns.style && col != m_columns.colour && col != m_columns.size)
        return false;
    const QString typed = m_grid->cell(row, col);
    CandidateSet candidates;
    QString error;
    bool ok = false;
    if (col == m_columns.style)
        ok = QueryStyleCandidates(m_session, m_options, typed, &candidates, &error);
    else if (col == m_columns.colour)
        ok = QueryColourCandidates(m_session, m_grid->cell(row, m_columns.style), typed, &candidates, &error);
    else
        ok = QuerySizeCandidates(m_session, m_options, m_grid->cell(row, m_columns.style),
                                 m_grid->cell(row, m_columns.colour), typed, &candidates, &error);
    // On a database error the typed text stays, so Enter can simply be pressed again.
    if (!ok) {
        m_messages.error(error, QStringLiteral("오류"));
        return true;
    }
    if (candidates.size() == 0) {
        m_messages.warning(QStringLiteral("제품정보가 없습니다."), QStringLiteral("제품정보 오류"));
        m_grid->setCell(row, col, QString());
        m_grid->setCurrent(row, col);
        return true;
    }
    if (candidates.size() == 1) {
        accept(row, col, candidates, 0, true);
        return true;
    }
    m_grid->setCurrent(row, col);
    m_pick->open(candidates, m_grid, row, col);
    return true;
}

// The cell is filled before the step runs because the step reads the line from the grid. A step
// that was never set counts as true.
void GridLookupChain::accept(int row, int col, const CandidateSet& candidates, int index, bool single)
{
    m_grid->setCell(row, col, candidates.value(index));
    if (col == m_columns.style) {
        m_grid->setCurrent(row, m_columns.colour);
    } else if (col == m_columns.colour) {
        const bool next = !m_colourStep || m_colourStep(row);
        m_grid->setCurrent(row, next ? m_columns.size : m_columns.colour);
    } else if (col == m_columns.size) {
        // On false the cursor is left wherever the step put it, unlike the colour branch, which
        // sets it back on the colour cell.
        const bool next = !m_sizeStep || m_sizeStep(row, candidates, index, single);
        if (next)
            m_grid->setCurrent(row, m_columns.quantity);
    }
}

} // namespace pos::stock
