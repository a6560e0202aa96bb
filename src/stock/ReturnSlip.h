#pragma once

#include "db/Fixed4.h"
#include "stock/ProductLookup.h"

#include <QList>
#include <QString>

namespace pos::app {
struct AppServices;
}

namespace pos::stock {

// Columns of the return slip's line grid. Columns from SizePosition on are
// hidden; a line moves over columns 1 .. LastColumn when one is deleted.
namespace ReturnCol {
enum : int
{
    No = 0,
    Style = 1,
    Colour = 2,
    Size = 3,
    Quantity = 4,
    ConfirmedQuantity = 5,
    ConfirmedDate = 6,
    SaleKind = 7,
    SizePosition = 8,
    LastColumn = 11,
    Count = 12,
};
}

// One line of a return slip as the grid holds it (texts as shown).
struct ReturnLine
{
    QString style;
    QString colour;
    QString size;
    QString quantity;          // return quantity
    QString confirmedQuantity; // 출고수량 of a loaded line, "#,##0"
    QString confirmedDate;     // 출고일자 of a loaded line
    QString saleKind;          // SaleKindLabel
    QString sizePosition;      // "00"
    QString warehouse;         // 창고코드 of a loaded line (not shown)

    bool hasStyle() const { return !style.trimmed().isEmpty(); }
    bool isBlank() const;
};

// A slip number box holds a usable number when it has at least four
// characters after trimming.
bool IsSlipNumberComplete(const QString& text);

// The line a scanned product books: under the price row's uniform style and
// colour; a uniform-price product (uniform style other than its own) gets
// size "00" and size position "01"; quantity "1".
ReturnLine BookScannedProduct(const ProductRow& product, const PriceRow& price);
// The last line with this style, colour and size, or -1.
int FindMergeLine(const QList<ReturnLine>& lines, const QString& style, const QString& colour,
                  const QString& size);

struct ScanPlacement
{
    int index = -1;      // the line that took the scan
    bool merged = false; // its quantity was raised by one
};
// Adds a booked scan: a line with the same style, colour and size has its
// quantity raised by one; otherwise the blank entry line at the end takes the
// product (one is added first when the last line is not blank) and a new
// blank entry line follows it.
ScanPlacement AddScannedLine(QList<ReturnLine>& lines, const ReturnLine& booked);

// Sum of the return quantities of the lines with a style (separators removed,
// anything else counts as 0).
db::Fixed4 ReturnQuantityTotal(const QList<ReturnLine>& lines);

// A line as a save writes it: its position in the grid as the line number.
struct StoredReturnLine
{
    QString lineNumber; // "0001", "0003", ... (skipped lines leave gaps)
    qint64 quantity = 0;
    ReturnLine line;
};
// The lines a save stores: those with a style and a non-zero whole quantity
// (thousands separators allowed).
QList<StoredReturnLine> StorableReturnLines(const QList<ReturnLine>& lines);

enum class CommandOutcome
{
    Done,
    Refused,
    Failed,
    Cancelled
};

// Reads and writes return slips (영업출고지시, work kind '1') of the signed-on
// store. Save and delete report to the clerk themselves: refusals with their
// messages, database failures through RecoverFromWriteError.
class ReturnSlipStore
{
public:
    explicit ReturnSlipStore(app::AppServices& services) : m_services(services) {}

    // The next slip number of the store and date over every work kind ("0001"
    // when there is none).
    bool nextNumber(const QString& date, QString* number, QString* error);
    // The lines stored under the slip number (as four digits). The statement
    // text goes to the trace file "POS.SQL" first.
    bool load(const QString& date, const QString& number, QList<ReturnLine>* lines, QString* error);
    // Replaces the stored slip by the storable lines, in one transaction.
    CommandOutcome save(const QString& date, const QString& number, const QString& warehouse,
                        const QList<ReturnLine>& lines);
    // Asks, then removes the stored slip, in one transaction.
    CommandOutcome remove(const QString& date, const QString& number);

private:
    CommandOutcome fail();
    // The highest processing state (지시구분) of a slip's rows, '0' when it has none;
    // with returnsOnly only the store's own return rows count. False on a database error.
    bool processingState(const QString& date, const QString& number, bool returnsOnly, QString* state);
    // Deletes the store's own return rows of a slip; false on a database error.
    bool deleteReturnRows(const QString& date, const QString& number);

    app::AppServices& m_services;
};

} // namespace pos::stock
