#pragma once

#include "stock/ProductLookup.h"

#include <QObject>
#include <QTableWidget>

#include <functional>

namespace pos::db {
class Messages;
class Session;
} // namespace pos::db
namespace pos::app {
class TXStrGrid;
}

namespace pos::stock {

// The small list of candidates laid over a line grid when a typed style,
// colour or size prefix matches more than one row. It shows every column of
// the candidate rows and remembers which grid cell opened it. Enter or a
// double-click chooses the current row; leaving the list hides it.
class PickList : public QTableWidget
{
    Q_OBJECT
public:
    explicit PickList(QWidget* parent);

    // Shows the candidates under the cell (row, col) of `grid` and takes the focus.
    void open(const CandidateSet& candidates, app::TXStrGrid* grid, int row, int col);
    int openerRow() const { return m_openerRow; }
    int openerColumn() const { return m_openerCol; }
    const CandidateSet& candidates() const { return m_candidates; }
    // Chooses a candidate row as Enter or a double-click on it does.
    void choose(int candidateRow);

signals:
    void chosen(int candidateRow);
    void dismissed();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    CandidateSet m_candidates;
    int m_openerRow = -1;
    int m_openerCol = -1;
};

// The grid columns the chain works on.
struct GridLookupColumns
{
    int style = 1;
    int colour = 2;
    int size = 3;
    int quantity = 4;
};

// Enter in the style, colour and size columns of a stock line grid. Each
// column searches its candidates by the typed prefix: none gives
// "제품정보가 없습니다." and empties the cell, one fills the cell, several open
// the pick list whose choice fills the cell the same way. A filled colour runs
// the screen's colour step, a filled size its size step; when a step returns
// true the cursor moves on (colour to size, size to quantity), otherwise it
// stays. Screens add only their steps.
class GridLookupChain : public QObject
{
    Q_OBJECT
public:
    using Columns = GridLookupColumns;
    // The line's colour cell holds the found colour.
    using ColourStep = std::function<bool(int row)>;
    // The line's size cell holds the found size; `candidates.value(index, "사이즈위치")`
    // is its size position; `single` when it was the only candidate.
    using SizeStep = std::function<bool(int row, const CandidateSet& candidates, int index, bool single)>;

    GridLookupChain(app::TXStrGrid* grid, db::Session& session, db::Messages& messages, StockScreen screen,
                    Columns columns = Columns());

    void setColourStep(ColourStep step) { m_colourStep = std::move(step); }
    void setSizeStep(SizeStep step) { m_sizeStep = std::move(step); }

    // Runs the step of the column for Enter at (row, col). False when the
    // column is not one of the chain's (the screen handles it).
    bool enter(int row, int col);

    PickList* pickList() const { return m_pick; }
    const Columns& columns() const { return m_columns; }

private:
    void accept(int row, int col, const CandidateSet& candidates, int index, bool single);

    app::TXStrGrid* m_grid;
    db::Session& m_session;
    db::Messages& m_messages;
    ChainOptions m_options;
    Columns m_columns;
    ColourStep m_colourStep;
    SizeStep m_sizeStep;
    PickList* m_pick;
};

} // namespace pos::stock
