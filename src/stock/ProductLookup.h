#pragma once

#include "app/SessionContext.h"
#include "db/Fixed4.h"
#include "db/Statement.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace pos::db {
class Session;
class StatementTrace;
} // namespace pos::db

namespace pos::stock {

// How the stock screens (returns, transfer out, stock-taking) find a product
// and its price. Every function reads through the shared session with bound
// parameters; a database error returns nothing and leaves the client's text in
// *error (which stays empty when the read worked).

// The screens that enter products line by line. They read slightly different
// columns and candidates.
enum class StockScreen
{
    Returns,
    TransferOut,
    StockTaking
};

// Sale categories of a price row: "0:정상", "1:할인", "2:가격인하", "3:균일",
// "4:기타"; any other code shows as "".
QString SaleKindLabel(const QString& code);
// What is stored for a label: its first character.
QString SaleKindCode(const QString& label);
// A CASE expression that turns `column` into its label inside a select.
QString SaleKindLabelSql(const QString& column);

// A scanned product code as the stock screens cut it: the style as cut
// (blanks kept), colour and size trimmed.
app::ProductCodeParts SplitStockProductCode(const QString& text, const app::BarcodeLayout& layout);

// A product (style, colour, size) with the columns the screen reads; columns
// the screen does not read stay empty.
struct ProductRow
{
    QString brand;         // 브랜드 (transfer out)
    QString style;         // 품번
    QString colour;        // 색상
    QString sizePosition;  // 사이즈위치
    QString size;          // 사이즈
    QString sizeGroup;     // 사이즈구분
    db::Fixed4 stylePrice; // 현판매가 of the style (stock-taking)
};

// The first product whose style and colour are the given ones and whose size
// is `size` ('%' and '_' in it match only themselves).
std::optional<ProductRow> LookupProductByCode(db::Session& session, StockScreen screen, const QString& style,
                                              const QString& colour, const QString& size,
                                              QString* error = nullptr);

// The price row of a store for a style and colour valid on a date.
struct PriceRow
{
    QString saleKind;        // 판매구분, '0' to '4'
    QString saleKindLabel;   // SaleKindLabel(saleKind)
    db::Fixed4 storeRate;    // 매장수수료율
    db::Fixed4 middleRate;   // 중간수수료율
    db::Fixed4 discountRate; // 할인율
    db::Fixed4 firstPrice;   // 최초판매단가
    db::Fixed4 currentPrice; // 현판매단가
    QString uniformStyle;    // 균일품번: the style the product is sold and booked under
    QString uniformColour;   // 균일색상
};

// Where a screen keeps the text of the price statement, when it does.
struct TraceTarget
{
    const db::StatementTrace* trace = nullptr;
    QString fileName;
};

// The price row of `store` for `style` and `colour` valid on `date` (both
// ends inclusive). Discount rows (sale kind '1') are never used; of several
// valid rows the highest sale kind wins ('4' before '3' before '2' before '0').
std::optional<PriceRow> LookupPriceRow(db::Session& session, const QString& store, const QString& style,
                                       const QString& colour, const QString& date, QString* error = nullptr,
                                       const TraceTarget& trace = {});
// The same row of another store, the receiver of a transfer. On PostgreSQL a
// store's login cannot read other stores' prices; the server's function
// returns just this row.
std::optional<PriceRow> LookupReceiverPriceRow(db::Session& session, const QString& store,
                                               const QString& style, const QString& colour,
                                               const QString& date, QString* error = nullptr,
                                               const TraceTarget& trace = {});

// The product and price look-ups on statements prepared once, for a screen
// that enters many products one after the other (each look-up is then a
// single round trip). Same statements and results as the functions above.
class StockLookups
{
public:
    // `receiver`: prices of another store (a transfer's receiver).
    StockLookups(db::Session& session, StockScreen screen, bool receiver = false);
    std::optional<ProductRow> product(const QString& style, const QString& colour, const QString& size,
                                      QString* error = nullptr);
    std::optional<PriceRow> price(const QString& store, const QString& style, const QString& colour,
                                  const QString& date, QString* error = nullptr,
                                  const TraceTarget& trace = {});

private:
    db::Statement m_product;
    db::Statement m_price;
};

// Candidates of the grid lookup chain: the rows of a candidate query with
// their column names, and the column whose value goes into the grid cell.
struct CandidateSet
{
    QStringList columns;
    QList<QStringList> rows;
    QString valueColumn;

    int size() const { return static_cast<int>(rows.size()); }
    QString value(int row, const QString& column) const;
    QString value(int row) const { return value(row, valueColumn); }
};

// What the chain's candidate queries read for a screen.
struct ChainOptions
{
    bool styleWithSizeGroup = false; // style candidates carry 사이즈구분 (returns)
    bool sizeWithSizeGroup = false;  // size candidates carry the master's 사이즈구분 (returns)
    bool trimBeforeSize = false;     // style, colour and typed size trimmed first (stock-taking)
};
ChainOptions ChainOptionsFor(StockScreen screen);

// Candidates begin with what was typed, taken literally: a typed '%' or '_'
// matches only itself.
// Styles beginning with `typed`.
bool QueryStyleCandidates(db::Session& session, const ChainOptions& options, const QString& typed,
                          CandidateSet* out, QString* error);
// Colours of `style` beginning with `typed`.
bool QueryColourCandidates(db::Session& session, const QString& style, const QString& typed,
                           CandidateSet* out, QString* error);
// Sizes of `style` in `colour` beginning with `typed`, with their positions.
bool QuerySizeCandidates(db::Session& session, const ChainOptions& options, const QString& style,
                         const QString& colour, const QString& typed, CandidateSet* out, QString* error);

} // namespace pos::stock
