/*
 * Holds a report sheet in memory: values sit in per-column vectors, formats in per-column maps
 * from first row to style id. A formatting call passes through applyToRange, which splits the
 * range into bands, to applyToRows, which patches the runs and interns the results in one style
 * table. Reads go from a row to its run to the style. Writers call touch, which tells the observer
 * once until markShown. Formatting works on the current selection, so selectRange has to come
 * before setBorder, setFont, setAlignment or setNumberFormat.
 */
#include "reports/SheetModel.h"

#include <QHashFunctions>

#include <algorithm>
#include <cmath>

using namespace pos::db;

namespace pos::reports {

namespace {

// Largest magnitude that still fits Fixed4's ten-thousandths in 64 bits.
constexpr double kFixedLimit = 9.0e14;

int clampRow(int row)
{
    return std::clamp(row, 1, SheetModel::kMaxRows);
}

int clampCol(int col)
{
    return std::clamp(col, 1, SheetModel::kMaxCols);
}

bool isSystemColour(quint32 colour)
{
    return (colour & 0xFF000000u) != 0;
}

bool isWide(char32_t c)
{
    return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF) || (c >= 0xAC00 && c <= 0xD7A3) ||
           (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
           (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x20000 && c <= 0x3FFFD);
}

// Where in the range a run of cells sits, for the outline edges.
enum Position : int
{
    // Each value is its own bit, so they combine: the top left cell of a larger range has 1 + 4 =
    // 5, a single-cell range 1 + 2 + 4 + 8 = 15.
    FirstRow = 1,
    LastRow = 2,
    FirstCol = 4,
    LastCol = 8
};

} // namespace

// A field added to SheetCellFormat joins the defaulted comparison by itself, but takes part in the
// hash only when it is added here too.
size_t qHash(const SheetCellFormat& f, size_t seed)
{
    seed = qHashMulti(seed, f.fontName, f.fontSize, f.bold, f.italic, f.underline, f.strikeout, f.outline,
                      f.shadow, f.fontColour);
    seed = qHashMulti(seed, f.left.style, f.left.colour, f.right.style, f.right.colour, f.top.style,
                      f.top.colour, f.bottom.style, f.bottom.colour);
    return qHashMulti(seed, f.shaded, static_cast<int>(f.hAlign), f.wrap, static_cast<int>(f.vAlign),
                      f.orientation, f.numberFormat);
}

SheetModel::SheetModel()
{
    // The default format has to be interned first: id 0 is what new columns start with and what
    // styleId returns for a column that does not exist yet.
    intern(SheetCellFormat{});
}

SheetRange SheetModel::normalized(int row1, int col1, int row2, int col2)
{
    SheetRange r{clampRow(std::min(row1, row2)), clampCol(std::min(col1, col2)),
                 clampRow(std::max(row1, row2)), clampCol(std::max(col1, col2))};
    return r;
}

// Callers run this before they write, so the observer must not read the sheet inside sheetTouched.
// Further changes stay silent until markShown clears the flag.
void SheetModel::touch()
{
    if (!m_dirty) {
        m_dirty = true;
        if (m_observer.p)
            m_observer.p->sheetTouched();
    }
}

// Creates missing columns up to `col`. Growing the vector moves its elements, so no reference to a
// column may be kept across this call.
SheetModel::Column& SheetModel::column(int col)
{
    col = clampCol(col);
    if (static_cast<int>(m_columns.size()) < col)
        m_columns.resize(col);
    return m_columns[col - 1];
}

const SheetModel::Column* SheetModel::columnAt(int col) const
{
    if (col < 1 || col > static_cast<int>(m_columns.size()))
        return nullptr;
    return &m_columns[col - 1];
}

// Styles are only appended, so an id keeps its meaning. The append may move the table: a reference
// into m_styles does not survive this call.
int SheetModel::intern(const SheetCellFormat& format)
{
    const auto it = m_styleIds.constFind(format);
    if (it != m_styleIds.constEnd())
        return it.value();
    const int id = static_cast<int>(m_styles.size());
    m_styles.push_back(format);
    m_styleIds.insert(format, id);
    return id;
}

// Cells ----------------------------------------------------------------------

void SheetModel::setText(int row, int col, const QString& text)
{
    if (row < 1 || col < 1 || row > kMaxRows || col > kMaxCols)
        return;
    touch();
    Column& c = column(col);
    const size_t i = static_cast<size_t>(row - 1);
    // Clearing never shrinks the used extent. A number left behind in `number` has no effect,
    // because `kind` decides what is read.
    if (text.isEmpty()) {
        if (i < c.kind.size()) {
            c.kind[i] = Empty;
            if (i < c.text.size())
                c.text[i] = QString();
        }
        return;
    }
    if (c.kind.size() <= i)
        c.kind.resize(i + 1, Empty);
    // `text` and `number` grow separately and may be shorter than `kind`. Readers rely on one
    // rule: a cell marked Text or Number has its entry in the matching vector.
    if (c.text.size() <= i)
        c.text.resize(i + 1);
    c.kind[i] = Text;
    c.text[i] = text;
    m_maxRow = std::max(m_maxRow, row);
    m_maxCol = std::max(m_maxCol, col);
}

void SheetModel::setNumber(int row, int col, double value)
{
    if (row < 1 || col < 1 || row > kMaxRows || col > kMaxCols)
        return;
    touch();
    Column& c = column(col);
    const size_t i = static_cast<size_t>(row - 1);
    if (c.kind.size() <= i)
        c.kind.resize(i + 1, Empty);
    if (c.number.size() <= i)
        c.number.resize(i + 1, 0.0);
    if (i < c.text.size())
        c.text[i] = QString();
    c.kind[i] = Number;
    c.number[i] = value;
    m_maxRow = std::max(m_maxRow, row);
    m_maxCol = std::max(m_maxCol, col);
}

QString SheetModel::text(int row, int col) const
{
    const Column* c = columnAt(col);
    if (!c || row < 1 || static_cast<size_t>(row) > c->kind.size())
        return QString();
    const size_t i = static_cast<size_t>(row - 1);
    switch (c->kind[i]) {
    case Number:
        return formatNumber(c->number[i], m_styles[styleId(row, col)].numberFormat);
    case Text:
        return c->text[i];
    default:
        return QString();
    }
}

bool SheetModel::isNumber(int row, int col) const
{
    const Column* c = columnAt(col);
    return c && row >= 1 && static_cast<size_t>(row) <= c->kind.size() && c->kind[row - 1] == Number;
}

bool SheetModel::isEmpty(int row, int col) const
{
    const Column* c = columnAt(col);
    return !c || row < 1 || static_cast<size_t>(row) > c->kind.size() || c->kind[row - 1] == Empty;
}

double SheetModel::number(int row, int col) const
{
    return isNumber(row, col) ? m_columns[col - 1].number[row - 1] : 0.0;
}

// NaN and infinity show as nothing; magnitudes from kFixedLimit up skip Fixed4 and with it
// `format`. Other values are rounded to four decimals before formatting: 1.23456 becomes raw
// 12346, that is 1.2346.
QString SheetModel::formatNumber(double value, const QString& format)
{
    if (!std::isfinite(value))
        return QString();
    if (std::fabs(value) >= kFixedLimit)
        return QString::number(value, 'g', 15);
    const Fixed4 f = Fixed4::fromRaw(std::llround(value * Fixed4::Scale));
    return format.isEmpty() ? f.toPlainString() : f.format(format);
}

int SheetModel::displayWidth(const QString& text)
{
    int width = 0;
    // UCS-4 counts a surrogate pair as one character. "합계 10" gives 2 + 2 + 1 + 1 + 1 = 7.
    for (const char32_t c : text.toUcs4())
        width += isWide(c) ? 2 : 1;
    return width;
}

// Columns --------------------------------------------------------------------

void SheetModel::setColumnHeading(int col, const QString& text)
{
    if (col < 1 || col > kMaxCols)
        return;
    touch();
    column(col).heading = text;
}

QString SheetModel::columnHeading(int col) const
{
    const Column* c = columnAt(col);
    if (c && !c->heading.isEmpty())
        return c->heading;
    return columnLetter(col);
}

bool SheetModel::hasColumnHeadings() const
{
    const int n = std::min(m_maxCol, static_cast<int>(m_columns.size()));
    for (int c = 0; c < n; ++c)
        if (!m_columns[c].heading.isEmpty())
            return true;
    return false;
}

void SheetModel::setColumnWidth(int col, int width)
{
    if (col < 1 || col > kMaxCols)
        return;
    touch();
    column(col).width = std::clamp(width, 0, 255 * 256);
}

int SheetModel::columnWidth(int col) const
{
    const Column* c = columnAt(col);
    return c ? c->width : kDefaultColumnWidth;
}

// Base 26 without a zero digit, hence n - 1: 28 gives B (27 % 26 = 1), then n = 27 / 26 = 1 gives
// A, so "AB". Zero or less gives an empty string.
QString SheetModel::columnLetter(int col)
{
    QString letters;
    for (int n = col; n > 0; n = (n - 1) / 26)
        letters.prepend(QChar(u'A' + (n - 1) % 26));
    return letters;
}

// Ranges and formats -----------------------------------------------------------

template <typename Patch>
void SheetModel::applyToRows(Column& column, int row1, int row2, Patch patch, QHash<int, int>& cache)
{
    // A run lasts until the next key, so cuts at row1 and after row2 confine the patch to the
    // range. With {1: 0} and rows 3 to 5 the cuts give {1: 0, 3: 0, 6: 0}; a patch yielding style
    // 1 leaves {1: 0, 3: 1, 6: 0}.
    auto& runs = column.runs;
    auto split = [&runs](int row) {
        if (row > kMaxRows)
            return;
        // Key 1 is never erased, so one step back from `next` finds the run covering `row`.
        auto next = runs.upper_bound(row);
        auto at = std::prev(next);
        if (at->first != row)
            runs.emplace_hint(next, row, at->second);
    };
    split(row1);
    split(row2 + 1);
    for (auto it = runs.find(row1); it != runs.end() && it->first <= row2; ++it) {
        const auto cached = cache.constFind(it->second);
        if (cached != cache.constEnd()) {
            it->second = cached.value();
            continue;
        }
        // Must be a copy, as intern may move m_styles while appending.
        SheetCellFormat f = m_styles[it->second];
        patch(f);
        const int id = intern(f);
        cache.insert(it->second, id);
        it->second = id;
    }
    // Merge neighbours that ended up with the same format.
    auto it = runs.find(row1);
    // Compares from one run before the range to the run starting after it, since the edges may now
    // match their neighbours. After an erase `it` stays, so it can absorb several equal runs.
    if (it != runs.begin())
        --it;
    auto end = runs.upper_bound(row2 + 1);
    while (it != end) {
        auto next = std::next(it);
        if (next == end)
            break;
        if (next->second == it->second)
            runs.erase(next);
        else
            it = next;
    }
}

template <typename Patch> void SheetModel::applyToRange(const SheetRange& r, Patch patch)
{
    touch();
    // One cache per position in the range, so that a format reached twice is patched once.
    QHash<int, int> caches[16];
    for (int c = r.col1; c <= r.col2; ++c) {
        Column& col = column(c);
        const int colFlags = (c == r.col1 ? FirstCol : 0) | (c == r.col2 ? LastCol : 0);
        auto run = [&](int row1, int row2, int rowFlags) {
            const int flags = colFlags | rowFlags;
            applyToRows(
                col, row1, row2, [&patch, flags](SheetCellFormat& f) { patch(f, flags); }, caches[flags]);
        };
        if (r.row1 == r.row2) {
            run(r.row1, r.row1, FirstRow | LastRow);
            continue;
        }
        run(r.row1, r.row1, FirstRow);
        // Rows 4 to 8 give the bands 4, 5 to 7 and 8; rows 4 to 5 have no middle band.
        if (r.row2 - r.row1 > 1)
            run(r.row1 + 1, r.row2 - 1, 0);
        run(r.row2, r.row2, LastRow);
    }
}

int SheetModel::styleId(int row, int col) const
{
    const Column* c = columnAt(col);
    if (!c || row < 1)
        return 0;
    // With {1: 0, 3: 1, 6: 0}, row 4 finds key 6 and steps back to 3, style 1. Key 1 guarantees
    // that the step exists.
    return std::prev(c->runs.upper_bound(row))->second;
}

// Works on the given range, not the selection, and leaves the used extent alone. Clearing formats
// may create columns, clearing values does not.
void SheetModel::clearRange(int row1, int col1, int row2, int col2, ClearMode mode)
{
    const SheetRange r = normalized(row1, col1, row2, col2);
    touch();
    if (mode == ClearMode::All || mode == ClearMode::Values) {
        for (int c = r.col1; c <= r.col2 && c <= static_cast<int>(m_columns.size()); ++c) {
            Column& col = m_columns[c - 1];
            const size_t size = col.kind.size();
            if (static_cast<size_t>(r.row2) >= size) {
                // The range reaches past the last value: cut the vectors short.
                const size_t keep = std::min(size, static_cast<size_t>(r.row1 - 1));
                // With 10 stored rows, clearing rows 4 to 12 keeps min(10, 3) = 3. The min on
                // `number` and `text` stops shorter vectors from growing.
                col.kind.resize(keep);
                col.number.resize(std::min(col.number.size(), keep));
                col.text.resize(std::min(col.text.size(), keep));
                continue;
            }
            for (int row = r.row1; row <= r.row2; ++row) {
                col.kind[row - 1] = Empty;
                if (static_cast<size_t>(row) <= col.text.size())
                    col.text[row - 1] = QString();
            }
        }
    }
    if (mode == ClearMode::All || mode == ClearMode::Formats)
        applyToRange(r, [](SheetCellFormat& f, int) { f = SheetCellFormat{}; });
}

// Also moves the current cell to the top left corner. The serial rises even for an unchanged
// range, so that the view applies it again.
void SheetModel::selectRange(int row1, int col1, int row2, int col2)
{
    touch();
    m_selection = normalized(row1, col1, row2, col2);
    m_row = m_selection.row1;
    m_col = m_selection.col1;
    ++m_selectionSerial;
}

void SheetModel::setBorder(int outline, int left, int right, int top, int bottom, int shade,
                           quint32 outlineColour, quint32 leftColour, quint32 rightColour, quint32 topColour,
                           quint32 bottomColour)
{
    auto set = [](SheetEdge& edge, int style, quint32 colour) {
        if (style != kLeave)
            edge = SheetEdge{std::clamp(style, 0, 2), colour};
    };
    applyToRange(m_selection, [=](SheetCellFormat& f, int flags) {
        set(f.left, left, leftColour);
        set(f.right, right, rightColour);
        set(f.top, top, topColour);
        set(f.bottom, bottom, bottomColour);
        // The outline goes last to override the cells' own edges on the outside; with kLeave those
        // edges keep what was set just above.
        if (flags & FirstCol)
            set(f.left, outline, outlineColour);
        if (flags & LastCol)
            set(f.right, outline, outlineColour);
        if (flags & FirstRow)
            set(f.top, outline, outlineColour);
        if (flags & LastRow)
            set(f.bottom, outline, outlineColour);
        if (shade != kLeave)
            f.shaded = shade > 0;
    });
}

void SheetModel::setFont(const QString& face, int size, bool bold, bool italic, bool underline,
                         bool strikeout, quint32 colour, bool outline, bool shadow)
{
    applyToRange(m_selection, [&](SheetCellFormat& f, int) {
        f.fontName = face;
        f.fontSize = size;
        f.bold = bold;
        f.italic = italic;
        f.underline = underline;
        f.strikeout = strikeout;
        f.outline = outline;
        f.shadow = shadow;
        if (!isSystemColour(colour))
            f.fontColour = colour;
    });
}

void SheetModel::setAlignment(SheetHAlign horizontal, bool wrap, SheetVAlign vertical, int orientation)
{
    applyToRange(m_selection, [=](SheetCellFormat& f, int) {
        f.hAlign = horizontal;
        f.wrap = wrap;
        f.vAlign = vertical;
        f.orientation = orientation;
    });
}

void SheetModel::setNumberFormat(const QString& format)
{
    applyToRange(m_selection, [&](SheetCellFormat& f, int) { f.numberFormat = format; });
}

QString SheetModel::numberFormat() const
{
    return format(m_selection.row1, m_selection.col1).numberFormat;
}

// Measures numbers as they are shown, so set number formats first: separators added later may need
// more room.
void SheetModel::fitWidths(int row1, int col1, int row2, int col2, bool emptyToDefault)
{
    const SheetRange r = normalized(row1, col1, row2, col2);
    touch();
    for (int c = r.col1; c <= r.col2; ++c) {
        int widest = 0;
        const Column* col = columnAt(c);
        const int last = col ? std::min(r.row2, static_cast<int>(col->kind.size())) : 0;
        for (int row = r.row1; row <= last; ++row)
            if (col->kind[row - 1] != Empty)
                widest = std::max(widest, displayWidth(text(row, c)));
        // One character of margin, with the same cap as setColumnWidth: 7 characters give 8 * 256
        // = 2048.
        if (widest > 0)
            column(c).width = std::min(255, widest + 1) * 256;
        else if (emptyToDefault)
            column(c).width = kDefaultColumnWidth;
    }
}

void SheetModel::redraw()
{
    if (m_observer.p)
        m_observer.p->sheetRedraw();
}

// Extent and position ------------------------------------------------------------

void SheetModel::truncateValues(int rows)
{
    // Formats stay, so rows that come into use again later show their old formatting.
    for (Column& c : m_columns) {
        const size_t keep = static_cast<size_t>(rows);
        if (c.kind.size() > keep)
            c.kind.resize(keep);
        if (c.number.size() > keep)
            c.number.resize(keep);
        if (c.text.size() > keep)
            c.text.resize(keep);
    }
}

void SheetModel::dropColumnsFrom(int col)
{
    for (int c = col; c <= static_cast<int>(m_columns.size()); ++c) {
        Column& column = m_columns[c - 1];
        column.kind.clear();
        column.number.clear();
        column.text.clear();
    }
}

void SheetModel::setMaxRow(int rows)
{
    rows = clampRow(rows);
    touch();
    // Raising the extent stores no cells. The selection is not adjusted and may reach past a
    // lowered extent.
    if (rows < m_maxRow)
        truncateValues(rows);
    m_maxRow = rows;
}

void SheetModel::setMaxCol(int cols)
{
    cols = clampCol(cols);
    touch();
    if (cols < m_maxCol)
        dropColumnsFrom(cols + 1);
    m_maxCol = cols;
}

void SheetModel::setRow(int row)
{
    touch();
    m_row = clampRow(row);
    ++m_selectionSerial;
}

void SheetModel::setCol(int col)
{
    touch();
    m_col = clampCol(col);
    ++m_selectionSerial;
}

void SheetModel::setTopRow(int row)
{
    touch();
    m_topRow = clampRow(row);
    ++m_positionSerial;
}

void SheetModel::setLeftCol(int col)
{
    touch();
    m_leftCol = clampCol(col);
    ++m_positionSerial;
}

void SheetModel::setFixedCols(int cols)
{
    touch();
    m_fixedCols = std::clamp(cols, 0, kMaxCols);
}

void SheetModel::requestFocus()
{
    touch();
    m_focusRequested = true;
}

// Answers true once per request, since reading clears the flag.
bool SheetModel::takeFocusRequest()
{
    const bool requested = m_focusRequested;
    m_focusRequested = false;
    return requested;
}

// Shared steps -------------------------------------------------------------------

void SheetModel::reset()
{
    // The old extent has to be cleared and restyled before setMaxRow(1) shrinks it. Vertical
    // lines, shading, alignment, number formats, headings and widths stay, and the selection still
    // spans the old extent afterwards.
    clearRange(1, 1, m_maxRow, m_maxCol, ClearMode::Values);
    selectRange(1, 1, m_maxRow, m_maxCol);
    const quint32 grey = 0xC5C5C5;
    setBorder(kLeave, kLeave, kLeave, 0, 0, kLeave, 0, grey, grey, grey, grey);
    setFont(QStringLiteral("굴림체"), 10, false, false, false, false, 0, false, false);
    setMaxRow(1);
}

void SheetModel::totalRow(int row, quint32 colour)
{
    // Spans the columns used so far, so the extent must already have its full width. The selection
    // stays on this row.
    selectRange(row, 1, row, m_maxCol);
    setBorder(kLeave, kLeave, kLeave, 1, 1, kLeave, 0, 0, 0, 0, 0);
    setFont(QStringLiteral("굴림체"), 10, true, false, false, false, colour, false, false);
}

void SheetModel::finish()
{
    // Belongs after the last cell is written: cells outside the extent at this moment are not made
    // bold. Font sizes and italics set earlier are replaced.
    selectRange(1, 1, m_maxRow, m_maxCol);
    setFont(QStringLiteral("굴림체"), 10, true, false, false, false, kKeepColour, false, false);
    selectRange(1, 1, 1, 1);
    setTopRow(1);
    setLeftCol(1);
    requestFocus();
}

} // namespace pos::reports
