#pragma once

#include "db/Fixed4.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVector>

namespace pos::sales {

// One row of the store's product prices (영업제품단가) as item entry reads it.
struct SalePriceRow
{
    QString categoryText;    // "0:정상" ... "4:기타", or "" for an unknown code
    db::Fixed4 storeRate;    // 매장수수료율
    db::Fixed4 middleRate;   // 중간수수료율
    db::Fixed4 discountRate; // 할인율
    db::Fixed4 firstPrice;   // 최초판매단가
    db::Fixed4 currentPrice; // 현판매단가
    QString style;           // 품번
    QString colour;          // 색상
    QString uniformStyle;    // 균일품번
    QString uniformColour;
};

// The text shown for a sale category code: "0:정상", "1:할인", "2:가격인하",
// "3:균일", "4:기타"; any other code gives "".
QString SaleCategoryText(const QString& code);

extern const QStringList kSaleCategoryItems; // the category list
extern const QStringList kSaleTypeItems;     // the sale-type list (ten items, the last empty)

// The sales slip: a grid of 50 text columns whose row 0 is the header, rows
// 1..n the lines and row n+1 the one blank entry row. The grid is the whole
// state of the slip until it is posted; the commands below read and write its
// cells by column number:
//   1 style, 2 colour, 3 size, 4 consumer price, 5 quantity, 6 DC rate,
//   7 sale amount, 8 actual amount, 9 markdown, 10 category, 11 sale type,
//   12 "V" on a refund line, 15 first price of the last price row read,
//   16 brand, 17-19 tailoring size, delivery type and date, 20 size position,
//   21-27 normal price group, 28-34 discount price group.
class SaleSlip
{
public:
    static constexpr int ColumnCount = 50;
    // Columns from here on are the slip's own (price groups, posting values), not the clerk's.
    static constexpr int FirstInternalColumn = 13;
    enum Col
    {
        No = 0,
        Style = 1,
        Colour = 2,
        Size = 3,
        ConsumerPrice = 4,
        Quantity = 5,
        Dc = 6,
        SaleAmount = 7,
        ActualAmount = 8,
        Markdown = 9,
        Category = 10,
        SaleType = 11,
        Refund = 12,
        LastFirstPrice = 15,
        Brand = 16,
        TailorSize = 17,
        DeliveryType = 18,
        DeliveryDate = 19,
        SizePosition = 20,
        NormalPrice = 21,
        NormalCategory = 22,
        NormalStoreRate = 23,
        NormalMiddleRate = 24,
        NormalUniformStyle = 25,
        NormalUniformColour = 26,
        NormalRate = 27,
        DiscountPrice = 28,
        DiscountCategory = 29,
        DiscountStoreRate = 30,
        DiscountMiddleRate = 31,
        DiscountUniformStyle = 32,
        DiscountUniformColour = 33,
        DiscountRate = 34
    };
    static const QStringList& headers();

    SaleSlip();

    int rowCount() const { return static_cast<int>(m_rows.size()); }
    // Every row, row 0 the headers; shared with whoever shows them.
    const QVector<QVector<QString>>& rows() const { return m_rows; }
    QString cell(int row, int col) const;
    void setCell(int row, int col, const QString& text);
    int currentRow() const { return m_currentRow; }
    int currentCol() const { return m_currentCol; }
    void setCurrent(int row, int col);
    void setCurrentRow(int row) { setCurrent(row, m_currentCol); }

    bool rowHasLine(int row) const { return !cell(row, Style).isEmpty(); }
    int lineCount() const { return rowCount() - 2; }
    // The slip has a line when the current row holds one or the grid holds more than the entry row.
    bool hasLine() const { return rowHasLine(m_currentRow) || rowCount() != 2; }
    // The current row when it holds a line, otherwise the last line.
    int targetLine() const;
    // Unsaved: the current row has a style or there is more than the entry row.
    bool isUnsaved() const { return rowHasLine(m_currentRow) || rowCount() > 2; }
    bool isRefund(int row) const { return cell(row, Refund) == QLatin1String("V"); }

    // Empties every line, leaving the header and one blank entry row numbered 1.
    void clear();
    // Sums of columns 5 and 8 below the header; a cell that is not a whole number counts 0.
    qint64 quantityTotal() const;
    qint64 amountTotal() const;

    // Product entry: writes a priced line into the entry row and adds a new
    // entry row. Fails (writing nothing) when the price rows leave the normal
    // or the discount group empty.
    bool addLine(const QString& size, const QString& sizePosition, const QString& brand,
                 const QList<SalePriceRow>& rows);

    // Line commands. Each ends at once when the slip has no line.
    void toggleRefund();
    void deleteLine();
    void setQuantity(const QString& typed);
    void setActualAmount(const QString& typed);
    // The line the DC check looks at: the current row when it holds a line, else the row above it.
    bool lineDiscountAllowed() const;
    bool bulkDiscountAllowed() const;
    void setLineDiscount(const QString& typed);
    void setBulkDiscount(const QString& typed);
    void setSaleType(const QString& item);
    void setCategory(const QString& item);
    void setTailoring(const QString& size, const QString& deliveryType, const QString& date);

    // consumer price x quantity x (100 - DC) / 100, whole won, halves away from zero.
    qint64 lineAmount(int row) const;

    // The first row changed since the last call (rowCount() when none), so
    // that a view copies only what changed.
    int takeChangedFrom();

private:
    void touch(int row) { m_changedFrom = std::min(m_changedFrom, row); }
    qint64 wholeCell(int row, int col) const;
    void setLineDc(int row, qint64 d);
    int makeTargetCurrent(int col);
    void numberRowsFrom(int row);

    QVector<QVector<QString>> m_rows;
    int m_currentRow = 1;
    int m_currentCol = 1;
    int m_changedFrom = 0;
};

// Reads a typed whole number: blanks around it and thousands separators are
// allowed; anything else gives 0.
qint64 ParseWhole(const QString& text);

} // namespace pos::sales
