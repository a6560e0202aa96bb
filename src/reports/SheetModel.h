#pragma once

#include "db/Fixed4.h"

#include <QHash>
#include <QString>

#include <map>
#include <vector>

namespace pos::reports {

// Horizontal and vertical alignment codes of the sheet, as the reports pass them.
enum class SheetHAlign : int
{
    General = 1,
    Left = 2,
    Center = 3,
    Right = 4
};
enum class SheetVAlign : int
{
    Top = 1,
    Center = 2,
    Bottom = 3
};

// One edge of a cell: style 0 no line, 1 thin, 2 thicker; colour 0x00BBGGRR.
struct SheetEdge
{
    int style = 0;
    quint32 colour = 0;
    bool operator==(const SheetEdge&) const = default;
};

// Everything a cell shows besides its value. Colours are 0x00BBGGRR.
struct SheetCellFormat
{
    QString fontName = QStringLiteral("굴림체");
    int fontSize = 10;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeout = false;
    bool outline = false;
    bool shadow = false;
    quint32 fontColour = 0;
    SheetEdge left, right, top, bottom;
    bool shaded = false;
    SheetHAlign hAlign = SheetHAlign::General;
    bool wrap = false;
    SheetVAlign vAlign = SheetVAlign::Center;
    int orientation = 0;
    QString numberFormat; // empty: general

    bool operator==(const SheetCellFormat&) const = default;
};
size_t qHash(const SheetCellFormat& f, size_t seed = 0);

struct SheetRange
{
    int row1 = 1, col1 = 1, row2 = 1, col2 = 1;
};

// The spreadsheet surface every report fills: cells addressed by 1-based row
// and column holding text or a number, shown through their number format,
// with column headings and widths, borders, fonts and alignment applied to the
// current selection. No widgets: report builders fill it without a display and
// SheetView shows it.
//
// Storage is columnar and sparse: per column a value vector as long as its
// highest written row, and its formats as runs of rows sharing one interned
// format. Formatting a range costs the number of runs it touches, not the
// number of cells, so a 100,000-row sheet formats in microseconds.
class SheetModel
{
public:
    static constexpr int kMaxRows = 1048576;
    static constexpr int kMaxCols = 256;
    // Column widths are in 1/256 of a character.
    static constexpr int kDefaultColumnWidth = 10 * 256;
    // A border style that leaves the edge as it is.
    static constexpr int kLeave = -1;
    // A font colour with the high byte set names a system colour (such as the
    // screen's background) rather than an RGB value: the text keeps its colour.
    static constexpr quint32 kKeepColour = 0x8000000F;

    enum class ClearMode : int
    {
        All = 1,
        Formats = 2,
        Values = 3
    };

    // Told when the sheet changes after it was last shown, and when a report
    // asks for the pending changes to be painted now.
    class Observer
    {
    public:
        virtual ~Observer() = default;
        virtual void sheetTouched() = 0;
        virtual void sheetRedraw() = 0;
    };

    SheetModel();

    // Cells. Empty text clears the cell. Writing beyond the used extent widens it.
    void setText(int row, int col, const QString& text);
    void setNumber(int row, int col, double value);
    // Amounts stay Fixed4 up to the cell.
    void setNumber(int row, int col, db::Fixed4 value) { setNumber(row, col, value.toDouble()); }
    // The text the cell shows: a number through its number format.
    QString text(int row, int col) const;
    bool isNumber(int row, int col) const;
    bool isEmpty(int row, int col) const;
    double number(int row, int col) const;

    // Columns.
    void setColumnHeading(int col, const QString& text);
    // The heading shown above the column: its own text or the column letter.
    QString columnHeading(int col) const;
    bool hasColumnHeadings() const;
    void setColumnWidth(int col, int width);
    int columnWidth(int col) const;
    static QString columnLetter(int col);

    // Ranges and the selection the formatting calls apply to.
    void clearRange(int row1, int col1, int row2, int col2, ClearMode mode);
    void selectRange(int row1, int col1, int row2, int col2);
    SheetRange selection() const { return m_selection; }
    // Styles: kLeave, 0 none, 1 thin, 2 thicker. `outline` draws round the
    // selection, the four others every cell's own edges; shade -1 leaves, 0
    // clears, 1 sets the shading.
    void setBorder(int outline, int left, int right, int top, int bottom, int shade, quint32 outlineColour,
                   quint32 leftColour, quint32 rightColour, quint32 topColour, quint32 bottomColour);
    void setFont(const QString& face, int size, bool bold, bool italic, bool underline, bool strikeout,
                 quint32 colour, bool outline, bool shadow);
    void setAlignment(SheetHAlign horizontal, bool wrap, SheetVAlign vertical, int orientation);
    void setNumberFormat(const QString& format);
    // The number format of the selection's first cell.
    QString numberFormat() const;
    // Widths fit the longest text shown in each column of the range. With
    // `emptyToDefault` a column without text gets the default width; without,
    // it keeps its width.
    void fitWidths(int row1, int col1, int row2, int col2, bool emptyToDefault);
    // Paints the pending changes now, where a view shows the sheet.
    void redraw();

    // The used extent. Lowering it drops the values beyond.
    int maxRow() const { return m_maxRow; }
    void setMaxRow(int rows);
    int maxCol() const { return m_maxCol; }
    void setMaxCol(int cols);
    // The current cell.
    int row() const { return m_row; }
    void setRow(int row);
    int col() const { return m_col; }
    void setCol(int col);
    // First visible row and column; the leading columns kept in view.
    int topRow() const { return m_topRow; }
    void setTopRow(int row);
    int leftCol() const { return m_leftCol; }
    void setLeftCol(int col);
    int fixedCols() const { return m_fixedCols; }
    void setFixedCols(int cols);
    // The view takes the focus when it next shows the sheet.
    void requestFocus();
    bool takeFocusRequest();
    // Increase whenever a report moves the view (TopRow, LeftCol) or the
    // selection and current cell, so a view follows those writes only.
    quint64 positionSerial() const { return m_positionSerial; }
    quint64 selectionSerial() const { return m_selectionSerial; }

    // Steps shared by the reports.
    // Clears the values, drops the horizontal lines, sets the plain font and MaxRow 1.
    void reset();
    // Lines above and below row `row` across the used columns, bold font.
    void totalRow(int row, quint32 colour = 0);
    // All used cells bold (colours kept), selection and view back to A1, focus.
    void finish();

    // Formats.
    const SheetCellFormat& format(int row, int col) const { return m_styles[styleId(row, col)]; }
    int styleId(int row, int col) const;
    const SheetCellFormat& style(int id) const { return m_styles[id]; }
    int styleCount() const { return static_cast<int>(m_styles.size()); }

    // Number shown through a format ("#,##0", "0", ...; empty is general).
    static QString formatNumber(double value, const QString& format);
    // Characters a text takes in a fixed-pitch font: wide (Hangul, CJK) count two.
    static int displayWidth(const QString& text);

    // One view at a time. A copy of the sheet starts without one.
    void setObserver(Observer* observer) { m_observer.p = observer; }
    // The observer calls this once it has shown the sheet.
    void markShown() { m_dirty = false; }

private:
    enum Kind : quint8
    {
        Empty = 0,
        Number = 1,
        Text = 2
    };
    struct Column
    {
        std::vector<quint8> kind;
        std::vector<double> number;
        std::vector<QString> text;
        std::map<int, int> runs{{1, 0}}; // first row -> style id; covers every row
        QString heading;
        int width = kDefaultColumnWidth;
    };
    template <typename Patch> void applyToRange(const SheetRange& range, Patch patch);
    template <typename Patch>
    void applyToRows(Column& column, int row1, int row2, Patch patch, QHash<int, int>& cache);
    int intern(const SheetCellFormat& format);
    Column& column(int col);
    const Column* columnAt(int col) const;
    void truncateValues(int rows);
    void dropColumnsFrom(int col);
    void touch();
    static SheetRange normalized(int row1, int col1, int row2, int col2);

    std::vector<Column> m_columns;
    std::vector<SheetCellFormat> m_styles;
    QHash<SheetCellFormat, int> m_styleIds;
    SheetRange m_selection;
    int m_maxRow = 1;
    int m_maxCol = 1;
    int m_row = 1;
    int m_col = 1;
    int m_topRow = 1;
    int m_leftCol = 1;
    int m_fixedCols = 0;
    bool m_focusRequested = false;
    quint64 m_positionSerial = 1;
    quint64 m_selectionSerial = 1;
    bool m_dirty = false;
    // Copies and moves of a sheet do not take its view along.
    struct ObserverSlot
    {
        Observer* p = nullptr;
        ObserverSlot() = default;
        ObserverSlot(const ObserverSlot&) {}
        ObserverSlot& operator=(const ObserverSlot&) { return *this; }
    };
    ObserverSlot m_observer;
};

} // namespace pos::reports
