#pragma once

#include "db/Fixed4.h"
#include "db/TableInserter.h"
#include "stock/ProductLookup.h"
#include "stock/ReturnSlip.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QVector>

#include <functional>
#include <set>

namespace pos::app {
struct AppServices;
struct StoreTaxSettings;
} // namespace pos::app

namespace pos::stock {

// Columns of the stock-count grid (50 in all; only 0 to 6 have headings).
namespace CountCol {
enum : int
{
    No = 0,
    Style = 1,
    Colour = 2,
    Size = 3,
    Quantity = 4,
    Price = 5,
    Amount = 6,
    SizeGroup = 7, // 사이즈구분 of a line entered here; the stored supply amount of a loaded line
    SizePosition = 8,
    CurrentPrice = 21, // 현판매단가 of the price row, plain number
    SaleKind = 22,     // SaleKindLabel of the price row
    StoreRate = 23,    // 매장수수료율
    MiddleRate = 24,   // 중간수수료율
    UniformStyle = 25,
    UniformColour = 26,
    Discount = 27, // 할인율
    Count = 50,
};
}

// The cells a count is kept in: row 0 is the heading row, rows 1 .. rowCount()-1
// the lines. The screen hands over its grid; tests and tools use CountTable.
class CountCells
{
public:
    virtual ~CountCells() = default;
    virtual int rowCount() const = 0;
    virtual void setRowCount(int rows) = 0;
    virtual QString cell(int row, int col) const = 0;
    virtual void setCell(int row, int col, const QString& text) = 0;
};

// Cells in memory.
class CountTable : public CountCells
{
public:
    CountTable();
    int rowCount() const override { return static_cast<int>(m_rows.size()); }
    void setRowCount(int rows) override;
    QString cell(int row, int col) const override;
    void setCell(int row, int col, const QString& text) override;

private:
    QVector<QVector<QString>> m_rows;
};

// The lines of one count over its cells, with what a long count needs to stay
// fast: the lines are found by style, colour and size through an index (a
// repeated scan never walks the grid) and the totals are kept as running sums.
// Every change made through the sheet keeps both; a change made to the cells
// directly (typing in the grid) is taken in by refresh(row).
class CountSheet
{
public:
    explicit CountSheet(CountCells& cells);

    CountCells& cells() { return m_cells; }
    const CountCells& cells() const { return m_cells; }
    QString cell(int row, int col) const { return m_cells.cell(row, col); }
    // Lines are rows 1 .. lastRow().
    int lastRow() const { return m_cells.rowCount() - 1; }
    bool hasStyle(int row) const;
    // No text in columns 1 to 8.
    bool isBlank(int row) const;

    // One empty line numbered 1.
    void reset();
    // Appends an empty line numbered after the last; returns its row.
    int addBlankLine();
    // The first line with this style, colour and size, or -1.
    int findLine(const QString& style, const QString& colour, const QString& size) const;

    // A repeated scan: the quantity goes up by one (a text that is not a whole
    // number counts as 0; written plainly) and the amount follows.
    void raiseQuantity(int row);
    // Amount := quantity x selling price ("#,##0").
    void recomputeAmount(int row);
    // Style, colour, size, quantity "1", size group and size position.
    void setProduct(int row, const ProductRow& product);
    // Empties what setProduct wrote (columns 1 to 4, 7 and 8).
    void clearProduct(int row);
    // Selling price and amount of one piece, and the price row's figures.
    void setPrice(int row, const PriceRow& price);
    // Backspace in the style, colour or size column: that column and the
    // following ones up to the size position are emptied.
    void clearFrom(int row, int col);
    // One-line delete: a single line is emptied and stays; otherwise the
    // lines below move up and the last line goes.
    void deleteLine(int row);

    // Loaded lines replace the sheet (a blank entry line follows them).
    struct Loaded
    {
        QString style, colour, size, sizePosition;
        db::Fixed4 quantity, price, amount, supplyAmount;
        QString saleKindLabel;
        db::Fixed4 storeRate, middleRate, discountRate, currentPrice;
        QString uniformStyle, uniformColour;
    };
    void setLoaded(const QList<Loaded>& lines);

    // Over the lines with a style.
    db::Fixed4 totalQuantity() const { return m_totalQuantity; }
    db::Fixed4 totalAmount() const { return m_totalAmount; }
    // Lines with a style.
    int countedLines() const { return m_counted; }

    // Takes in whatever the cells of the row now hold. Cheap and idempotent.
    void refresh(int row);
    // Takes in every row again (after rows moved).
    void rebuild();
    // While true, refresh() does nothing; the sheet rebuilds when it ends.
    bool quiet() const { return m_quiet > 0; }

private:
    struct Entry
    {
        bool indexed = false;
        QString key;
        db::Fixed4 quantity;
        db::Fixed4 amount;
    };
    class Quiet;
    static QString keyOf(const QString& style, const QString& colour, const QString& size);
    void unindex(int row);
    void writeRow(int row, std::initializer_list<std::pair<int, QString>> cells);

    CountCells& m_cells;
    QVector<Entry> m_entries;
    QHash<QString, std::set<int>> m_index;
    db::Fixed4 m_totalQuantity;
    db::Fixed4 m_totalAmount;
    int m_counted = 0;
    int m_quiet = 0;
};

// What one stored line carries besides the grid's texts.
struct CountLineFigures
{
    db::Fixed4 quantity;        // 실사수량
    db::Fixed4 amount;          // 실사판매금액
    db::Fixed4 price;           // 판매단가
    db::Fixed4 rate;            // 수수료율
    db::Fixed4 unitSupplyPrice; // 공급단가
    db::Fixed4 supplyAmount;    // 실사공급금액
    db::Fixed4 vat;             // 실사부가세금액
};
// The figures of a line: supply figures from the current selling price, the
// commission rate and the absolute value of the amount, by the store's VAT
// and rounding kinds.
CountLineFigures FiguresOfLine(const CountSheet& sheet, int row, const app::StoreTaxSettings& tax);

// A count number as stored: four digits, "0000" stored as "0001".
QString StoredCountNumber(const QString& number);
// A count number the screen accepts: more than three characters after
// trimming, digits only, and not "0000".
bool IsCountNumberValid(const QString& number);

// Adding a product by its code (the barcode box) into the sheet.
class CountEntry
{
public:
    enum class Outcome
    {
        Merged,   // a line with the product had its quantity raised
        Added,    // the product took a line
        NotFound, // no such product (told)
        NoPrice,  // no price row on the work date (told; the line emptied)
        Failed    // a read failed (told)
    };
    struct Result
    {
        Outcome outcome = Outcome::Failed;
        int row = -1;
        QString normalized; // the code as it goes back into the box
    };

    CountEntry(app::AppServices& services, CountSheet& sheet);
    // Normal mode (gridRow < 1): a repeated product raises its line, a new one
    // goes into the entry line at the end and a new entry line follows.
    // Grid mode: the product fills the line `gridRow`.
    Result add(const QString& code, int gridRow = -1);

private:
    app::AppServices& m_services;
    CountSheet& m_sheet;
    // Prepared once: a count is thousands of scans.
    StockLookups m_lookups;
};

// A count on the day's list.
struct CountListRow
{
    QString date;
    QString number;
    db::Fixed4 quantity;
};

// Reads and writes the store's counts (영업재고실사일계, partner kind 'M').
class StockCountStore
{
public:
    explicit StockCountStore(app::AppServices& services);

    // The highest count number of the day plus one, as four digits.
    bool nextNumber(const QString& date, QString* number, QString* error);
    bool list(const QString& date, QList<CountListRow>* rows, QString* error);

    // The stored lines of a count in their order, each once, with the price
    // row valid on the count date where there is one (otherwise the stored
    // price, kind and rate stand in for it).
    struct LoadResult
    {
        QList<CountSheet::Loaded> lines;
        bool confirmed = false;
    };
    bool load(const QString& date, const QString& number, LoadResult* result, QString* error);

    // Saving: `replaces` when the screen holds the stored count of that number
    // (its rows are replaced); otherwise the count is new, and when another
    // counter stored a count under the number meanwhile, this one is stored
    // under the next free number (*storedNumber tells which). `progress` is
    // called with the lines done so far.
    using Progress = std::function<void(int done, int total)>;
    CommandOutcome save(const QString& date, const QString& number, bool replaces, bool confirmed,
                        const CountSheet& sheet, QString* storedNumber, const Progress& progress = {});
    // Asks, then deletes the count.
    CommandOutcome remove(const QString& date, const QString& number, bool confirmed);

    // The database's text of the last failed write.
    const QString& lastError() const { return m_lastError; }

private:
    enum class Attempt
    {
        Ok,
        Conflict,
        Confirmed,
        Failed
    };
    Attempt saveOnce(const QString& date, const QString& number, bool replaces, const CountSheet& sheet,
                     const Progress& progress);
    bool deleteRows(const QString& date, const QString& number);
    // -1 on a read error.
    int storedRows(const QString& date, const QString& number);
    // True when head office confirmed a row of the count; false also on a read error (*ok false).
    bool confirmedInDatabase(const QString& date, const QString& number, bool* ok);

    app::AppServices& m_services;
    // Kept across saves, so that a screen saving many counts prepares its
    // large multi-row statements once.
    db::MultiRowInserter m_insert;
    QString m_lastError;
};

} // namespace pos::stock
