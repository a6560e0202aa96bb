/*
 * Holds a stock count while it is entered and moves it to and from the database. CountEntry looks
 * up a product code and writes it into CountSheet, which keeps a key index and running totals in
 * step with the text cells, so a repeated scan finds its line without a search. StockCountStore
 * loads a stored count as lines for the sheet and saves the sheet row by row in one transaction. A
 * new count whose number is already taken is tried again under the next one. Row 0 of the cells is
 * the heading, so lines start at 1.
 */
#include "stock/StockCount.h"

#include "app/AppServices.h"
#include "app/RegistrationLimit.h"
#include "db/AmountRules.h"
#include "db/Statement.h"
#include "db/TableInserter.h"
#include "db/WriteRecovery.h"
#include "stock/StockText.h"

#include <QDateTime>
#include <QThread>

#include <random>

using namespace pos::db;
using namespace pos::app;

namespace pos::stock {

namespace {

const QString kAmount = QStringLiteral("#,##0");
const QString kSaveCancelled = QStringLiteral(" 저장이 취소 되었습니다.....");
const QString kDeleteCancelled = QStringLiteral(" 삭제가 취소 되었습니다.....");
const QString kNetworkError = QStringLiteral("Net Work Error");

// Gives the value as plain text without thousands separators, for cells that are calculated with
// again rather than shown as amounts.
QString plain(Fixed4 value)
{
    return value.toPlainString();
}

} // namespace

// ---------------------------------------------------------------- cells

CountTable::CountTable() : m_rows(2, QVector<QString>(CountCol::Count)) {}

// At least the heading row stays, so a count of 0 gives one row. Shrinking drops the texts of the
// removed rows; growing again brings them back empty, which setLoaded() relies on.
void CountTable::setRowCount(int rows)
{
    m_rows.resize(std::max(1, rows), QVector<QString>(CountCol::Count));
}

QString CountTable::cell(int row, int col) const
{
    // Out-of-range reads give an empty text and out-of-range writes are ignored, so callers may
    // ask about a row that has just been removed.
    if (row < 0 || row >= m_rows.size() || col < 0 || col >= CountCol::Count)
        return QString();
    return m_rows[row][col];
}

void CountTable::setCell(int row, int col, const QString& text)
{
    if (row < 0 || row >= m_rows.size() || col < 0 || col >= CountCol::Count)
        return;
    m_rows[row][col] = text;
}

// ---------------------------------------------------------------- sheet

// Writes through the sheet take the rows in themselves; refresh() calls the
// cells cause meanwhile are skipped.
class CountSheet::Quiet
{
public:
    // A counter rather than a flag, so that scopes can nest. The callers close the scope before
    // they call refresh() or rebuild(), because refresh() does nothing while the counter is above
    // zero.
    explicit Quiet(CountSheet& sheet) : m_sheet(sheet) { ++m_sheet.m_quiet; }
    ~Quiet() { --m_sheet.m_quiet; }

private:
    CountSheet& m_sheet;
};

CountSheet::CountSheet(CountCells& cells) : m_cells(cells)
{
    // Takes in whatever the cells already hold, so a sheet can be put over a filled grid.
    rebuild();
}

bool CountSheet::hasStyle(int row) const
{
    return !m_cells.cell(row, CountCol::Style).trimmed().isEmpty();
}

bool CountSheet::isBlank(int row) const
{
    // The check starts at Style, so the line number does not make a row count as filled. Texts are
    // not trimmed: a single space is content here, while hasStyle() would still see no style.
    for (int c = CountCol::Style; c <= CountCol::SizePosition; ++c)
        if (!m_cells.cell(row, c).isEmpty())
            return false;
    return true;
}

QString CountSheet::keyOf(const QString& style, const QString& colour, const QString& size)
{
    // The separator keeps the parts apart: without it, style "AB" with colour "C" and style "A"
    // with colour "BC" would share a key. The parts go in unchanged, so lines match only when the
    // texts are identical, spaces and letter case included.
    return style + QChar(0x1f) + colour + QChar(0x1f) + size;
}

// Takes a row's share back out of the index, the totals and the line count. It works from the
// remembered Entry and not from the cells, because by now the cells usually hold the new texts;
// subtracting those would let the totals drift. The row must already have an entry.
void CountSheet::unindex(int row)
{
    Entry& e = m_entries[row];
    if (!e.indexed)
        return;
    auto it = m_index.find(e.key);
    if (it != m_index.end()) {
        it->erase(row);
        // Empty sets are removed so that the index holds only keys with a line.
        if (it->empty())
            m_index.erase(it);
    }
    m_totalQuantity -= e.quantity;
    m_totalAmount -= e.amount;
    --m_counted;
    // Resetting the entry clears its indexed flag, so a second call for the same row subtracts
    // nothing.
    e = Entry();
}

// Brings index and totals up to date after a row's cells changed: the old share is taken out, then
// the new one added. If a quantity goes from 2 to 5, the total drops by 2 and rises by 5. The
// heading row is ignored.
void CountSheet::refresh(int row)
{
    if (m_quiet > 0 || row < 1)
        return;
    // Rows can appear in the cells before the sheet has an entry for them. The resize comes before
    // a reference to an entry is taken, since growing the vector may move its elements.
    if (row >= m_entries.size())
        m_entries.resize(std::max(row + 1, m_cells.rowCount()));
    // This runs before the style test, so a row that lost its style or fell off the end also
    // leaves the totals.
    unindex(row);
    if (row >= m_cells.rowCount() || !hasStyle(row))
        return;
    Entry& e = m_entries[row];
    e.indexed = true;
    e.key = keyOf(m_cells.cell(row, CountCol::Style), m_cells.cell(row, CountCol::Colour),
                  m_cells.cell(row, CountCol::Size));
    e.quantity = CellNumber(m_cells.cell(row, CountCol::Quantity));
    e.amount = CellNumber(m_cells.cell(row, CountCol::Amount));
    m_index[e.key].insert(row);
    m_totalQuantity += e.quantity;
    m_totalAmount += e.amount;
    ++m_counted;
}

// Starts again from the cells alone. Used where rows move or are replaced, since the remembered
// entries are tied to row positions. It must run outside a Quiet scope; inside one each refresh()
// would return at once and leave the index and totals empty.
void CountSheet::rebuild()
{
    m_index.clear();
    m_entries = QVector<Entry>(m_cells.rowCount());
    m_totalQuantity = Fixed4();
    m_totalAmount = Fixed4();
    m_counted = 0;
    for (int r = 1; r < m_cells.rowCount(); ++r)
        refresh(r);
}

// Writes several cells as one change. Refreshing once at the end keeps the index from passing
// through half-written states, such as a new style still paired with the old colour.
void CountSheet::writeRow(int row, std::initializer_list<std::pair<int, QString>> cells)
{
    {
        Quiet quiet(*this);
        for (const auto& [col, text] : cells)
            m_cells.setCell(row, col, text);
    }
    refresh(row);
}

// Back to the heading and one empty line numbered 1, the state in which entry starts.
void CountSheet::reset()
{
    {
        Quiet quiet(*this);
        m_cells.setRowCount(2);
        for (int c = 0; c < CountCol::Count; ++c)
            m_cells.setCell(1, c, QString());
        m_cells.setCell(1, CountCol::No, QStringLiteral("1"));
    }
    rebuild();
}

// Appends an empty line and returns its row. The old row count is the new row's index: with the
// heading and three lines the count is 4, and the new line is row 4 with number 4.
int CountSheet::addBlankLine()
{
    const int row = m_cells.rowCount();
    {
        Quiet quiet(*this);
        m_cells.setRowCount(row + 1);
        for (int c = 1; c < CountCol::Count; ++c)
            m_cells.setCell(row, c, QString());
        m_cells.setCell(row, CountCol::No, QString::number(row));
    }
    // A blank line adds nothing to index or totals, so widening the entries is enough and no
    // refresh() is needed.
    m_entries.resize(row + 1);
    return row;
}

// Returns a row holding exactly this style, colour and size, or -1. Only rows with a style are
// indexed, so the blank entry line is never found.
int CountSheet::findLine(const QString& style, const QString& colour, const QString& size) const
{
    const auto it = m_index.constFind(keyOf(style, colour, size));
    if (it == m_index.cend() || it->empty())
        return -1;
    return *it->begin();
}

void CountSheet::raiseQuantity(int row)
{
    // An empty or unreadable quantity counts as 0 and becomes 1. The amount is worked out afresh
    // from the Price cell instead of adding one price: quantity 2 at 12,000 becomes 3 and 36,000,
    // whatever the amount cell held before.
    const qint64 q = ParseWholeNumberLoose(m_cells.cell(row, CountCol::Quantity)).value_or(0) + 1;
    const Fixed4 amount = Fixed4::fromInt(q) * CellNumber(m_cells.cell(row, CountCol::Price));
    writeRow(row, {{CountCol::Quantity, Fixed4::fromInt(q).format(QStringLiteral("0"))},
                   {CountCol::Amount, amount.format(kAmount)}});
}

void CountSheet::recomputeAmount(int row)
{
    const Fixed4 amount =
        CellNumber(m_cells.cell(row, CountCol::Quantity)) * CellNumber(m_cells.cell(row, CountCol::Price));
    writeRow(row, {{CountCol::Amount, amount.format(kAmount)}});
}

// Fills in the product part with quantity 1. The price cells are left as they are, so setPrice()
// has to follow; if no price is found, clearProduct() empties the same six cells.
void CountSheet::setProduct(int row, const ProductRow& product)
{
    writeRow(row, {{CountCol::Style, product.style},
                   {CountCol::Colour, product.colour},
                   {CountCol::Size, product.size},
                   {CountCol::Quantity, QStringLiteral("1")},
                   {CountCol::SizeGroup, product.sizeGroup},
                   {CountCol::SizePosition, TwoDigitPosition(product.sizePosition)}});
}

void CountSheet::clearProduct(int row)
{
    writeRow(row, {{CountCol::Style, QString()},
                   {CountCol::Colour, QString()},
                   {CountCol::Size, QString()},
                   {CountCol::Quantity, QString()},
                   {CountCol::SizeGroup, QString()},
                   {CountCol::SizePosition, QString()}});
}

void CountSheet::setPrice(int row, const PriceRow& price)
{
    // The same text goes into Price and Amount, which is right only for quantity 1, so this
    // belongs directly after setProduct(). CurrentPrice gets the value in plain form, and
    // FiguresOfLine() reads it from there.
    const QString shown = price.currentPrice.format(kAmount);
    writeRow(row, {{CountCol::Price, shown},
                   {CountCol::Amount, shown},
                   {CountCol::CurrentPrice, plain(price.currentPrice)},
                   {CountCol::SaleKind, price.saleKindLabel},
                   {CountCol::StoreRate, plain(price.storeRate)},
                   {CountCol::MiddleRate, plain(price.middleRate)},
                   {CountCol::UniformStyle, price.uniformStyle},
                   {CountCol::UniformColour, price.uniformColour},
                   {CountCol::Discount, plain(price.discountRate)}});
}

// Empties the cells from col up to and including SizePosition. If col reaches back to Style, the
// row also leaves the index and totals through refresh().
void CountSheet::clearFrom(int row, int col)
{
    {
        Quiet quiet(*this);
        for (int c = col; c <= CountCol::SizePosition; ++c)
            m_cells.setCell(row, c, QString());
    }
    refresh(row);
}

void CountSheet::deleteLine(int row)
{
    if (row < 1 || row > lastRow())
        return;
    {
        Quiet quiet(*this);
        // The only line is emptied rather than removed, so there is still a line to type into.
        if (lastRow() == 1) {
            for (int c = 1; c < CountCol::Count; ++c)
                m_cells.setCell(1, c, QString());
        } else {
            const int last = lastRow();
            // The copy starts at column 1, so column 0 does not move with the texts.
            for (int r = row; r < last; ++r)
                for (int c = 1; c < CountCol::Count; ++c)
                    m_cells.setCell(r, c, m_cells.cell(r + 1, c));
            for (int c = 1; c < CountCol::Count; ++c)
                m_cells.setCell(last, c, QString());
            // The row count includes the heading, so setting it to the last row's index drops
            // exactly that row.
            m_cells.setRowCount(last);
        }
    }
    // Every row after the deleted one now holds other texts, so refreshing a single row would not
    // be enough.
    rebuild();
}

void CountSheet::setLoaded(const QList<Loaded>& lines)
{
    {
        Quiet quiet(*this);
        const int rows = static_cast<int>(lines.size());
        // Going down to the heading first discards the old lines. The second call then makes room
        // for heading, loaded lines and entry line: three loaded lines need five rows, with the
        // entry line at row 4.
        m_cells.setRowCount(1);
        m_cells.setRowCount(rows + 2);
        for (int i = 0; i < rows; ++i) {
            const Loaded& l = lines[i];
            const int r = i + 1;
            m_cells.setCell(r, CountCol::No, QString::number(r));
            m_cells.setCell(r, CountCol::Style, l.style);
            m_cells.setCell(r, CountCol::Colour, l.colour);
            m_cells.setCell(r, CountCol::Size, l.size);
            m_cells.setCell(r, CountCol::Quantity, l.quantity.format(kAmount));
            m_cells.setCell(r, CountCol::Price, l.price.format(kAmount));
            m_cells.setCell(r, CountCol::Amount, l.amount.format(kAmount));
            m_cells.setCell(r, CountCol::SizeGroup, l.supplyAmount.format(kAmount));
            m_cells.setCell(r, CountCol::SizePosition, TwoDigitPosition(l.sizePosition));
            m_cells.setCell(r, CountCol::CurrentPrice, plain(l.currentPrice));
            m_cells.setCell(r, CountCol::SaleKind, l.saleKindLabel);
            m_cells.setCell(r, CountCol::StoreRate, plain(l.storeRate));
            m_cells.setCell(r, CountCol::MiddleRate, plain(l.middleRate));
            m_cells.setCell(r, CountCol::UniformStyle, l.uniformStyle);
            m_cells.setCell(r, CountCol::UniformColour, l.uniformColour);
            m_cells.setCell(r, CountCol::Discount, plain(l.discountRate));
        }
        // The entry line: after the loaded lines, or the one empty line.
        const int entry = rows + 1;
        for (int c = 1; c < CountCol::Count; ++c)
            m_cells.setCell(entry, c, QString());
        m_cells.setCell(entry, CountCol::No, QString::number(entry));
    }
    rebuild();
}

// ---------------------------------------------------------------- rules

CountLineFigures FiguresOfLine(const CountSheet& sheet, int row, const StoreTaxSettings& tax)
{
    CountLineFigures f;
    f.quantity = CellNumber(sheet.cell(row, CountCol::Quantity));
    f.amount = CellNumber(sheet.cell(row, CountCol::Amount));
    f.price = CellNumber(sheet.cell(row, CountCol::Price));
    f.rate = CellNumber(sheet.cell(row, CountCol::StoreRate));
    const SupplyResult s = SupplyFigures(CellNumber(sheet.cell(row, CountCol::CurrentPrice)), f.rate,
                                         f.amount.abs(), tax.부가세구분, tax.단수구분);
    f.unitSupplyPrice = s.unitSupplyPrice;
    f.supplyAmount = s.supplyAmount;
    f.vat = s.vat;
    return f;
}

QString StoredCountNumber(const QString& number)
{
    // Number "0" becomes "0000" and is stored as "0001", since counts are numbered from 1.
    const QString n = FourDigits(number);
    return n == QLatin1String("0000") ? QStringLiteral("0001") : n;
}

bool IsCountNumberValid(const QString& number)
{
    // "0012" passes; "12" is too short, "12a4" has a letter and "0000" is not a number in use.
    // Characters are compared with '0' to '9' directly, so digits of other scripts are refused
    // too.
    const QString t = number.trimmed();
    if (t.size() <= 3 || t == QLatin1String("0000"))
        return false;
    for (const QChar c : t)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

// ---------------------------------------------------------------- entry

CountEntry::CountEntry(AppServices& services, CountSheet& sheet)
    : m_services(services), m_sheet(sheet), m_lookups(services.session, StockScreen::StockTaking)
{}

// Enters one product code. A gridRow of 1 or more means the clerk typed into that line: the
// product replaces it and is not merged. Otherwise it is a scan, which raises a matching line or
// takes the entry line. On a database error the outcome stays as Result starts out, with only the
// normalized code filled in.
CountEntry::Result CountEntry::add(const QString& code, int gridRow)
{
    Messages& messages = m_services.messages;
    const bool gridMode = gridRow >= 1;
    Result result;
    const ProductCodeParts parts = SplitStockProductCode(code, m_services.context.barcodeLayout);
    result.normalized = parts.normalized;
    QString error;
    const std::optional<ProductRow> product =
        m_lookups.product(parts.style, parts.colour, parts.size, &error);
    // The error is tested before the missing product, because a failed query also returns nothing
    // and would otherwise be reported as a wrong code.
    if (!error.isEmpty()) {
        messages.error(error, QStringLiteral("오류"));
        return result;
    }
    if (!product) {
        messages.warning(QStringLiteral("제품코드가 정확하지 않습니다"), QStringLiteral("입력오류"));
        result.outcome = Outcome::NotFound;
        return result;
    }
    if (!gridMode) {
        const int line = m_sheet.findLine(product->style, product->colour, product->size);
        if (line >= 1) {
            m_sheet.raiseQuantity(line);
            result.outcome = Outcome::Merged;
            result.row = line;
            return result;
        }
    }
    int target = gridRow;
    if (!gridMode) {
        // A line the clerk typed at the end is kept: the scan takes a fresh line after it.
        target = m_sheet.lastRow();
        if (target < 1 || !m_sheet.isBlank(target))
            target = m_sheet.addBlankLine();
    }
    // The product is written before its price is known, so both failure paths below must clear it
    // again; otherwise a line without a price would be counted and saved.
    m_sheet.setProduct(target, *product);
    const std::optional<PriceRow> price =
        m_lookups.price(m_services.context.StoreCode, parts.style, parts.colour, m_services.context.WorkDate,
                        &error, {&m_services.trace, QStringLiteral("sql.sql")});
    if (!error.isEmpty()) {
        m_sheet.clearProduct(target);
        messages.error(error, QStringLiteral("오류"));
        return result;
    }
    if (!price) {
        m_sheet.clearProduct(target);
        messages.warning(QStringLiteral("영업제품단가가 없습니다."), QStringLiteral("제품단가 오류"));
        result.outcome = Outcome::NoPrice;
        result.row = target;
        return result;
    }
    m_sheet.setPrice(target, *price);
    if (!gridMode)
        m_sheet.addBlankLine();
    result.outcome = Outcome::Added;
    result.row = target;
    return result;
}

// ---------------------------------------------------------------- store

bool StockCountStore::nextNumber(const QString& date, QString* number, QString* error)
{
    // MAX without matching rows still returns one row, holding NULL, which ends as 0 + 1 and so
    // "0001"; a highest number of "0012" gives "0013". Nothing reserves the number, so two
    // counters can be given the same one; saveOnce() detects that.
    Statement st(m_services.session, QStringLiteral("SELECT MAX(실사번호) AS 실사번호 FROM 영업재고실사일계 "
                                                    "WHERE 실사일자 = :p_Date AND 거래처코드 = :p_Code "
                                                    "AND 거래처구분 = 'M'"));
    st.bindText(QStringLiteral("p_Date"), date);
    st.bindText(QStringLiteral("p_Code"), m_services.context.StoreCode);
    if (!st.open()) {
        *error = st.lastError();
        return false;
    }
    *number = FourDigits(ParseWholeNumber(st.text(0)).value_or(0) + 1);
    return true;
}

bool StockCountStore::list(const QString& date, QList<CountListRow>* rows, QString* error)
{
    rows->clear();
    Statement st(m_services.session,
                 QStringLiteral("SELECT 실사일자, 실사번호, SUM(실사수량) AS 실사수량 FROM 영업재고실사일계 "
                                "WHERE 실사일자 = :p_Date AND 거래처구분 = 'M' AND 거래처코드 = :p_Code "
                                "GROUP BY 실사일자, 실사번호 ORDER BY 실사번호"));
    st.bindText(QStringLiteral("p_Date"), date);
    st.bindText(QStringLiteral("p_Code"), m_services.context.StoreCode);
    if (!st.open()) {
        *error = st.lastError();
        return false;
    }
    for (bool more = st.first(); more; more = st.next())
        rows->append({st.text(0), st.text(1), st.decimal(2)});
    return true;
}

// Reads the prices first and the count's lines second, then joins them in memory, which saves a
// price query per line. The result is reset at the start and filled only once both statements have
// opened, so a failed open leaves it empty.
bool StockCountStore::load(const QString& date, const QString& number, LoadResult* result, QString* error)
{
    *result = LoadResult();
    const QString store = m_services.context.StoreCode.trimmed();
    const QString no = FourDigits(number);
    // The count's price rows: of several valid on the count date the highest
    // sale kind wins, as when a product is entered.
    Statement prices(
        m_services.session,
        QStringLiteral("SELECT p.품번, p.색상, %1 AS 판매구분명, p.매장수수료율, p.중간수수료율, "
                       "p.할인율, p.현판매단가, p.균일품번, p.균일색상 "
                       "FROM 영업제품단가 p "
                       "WHERE p.매장코드 = :p_Code AND p.판매구분 <> '1' "
                       "AND p.가격적용시작일 <= :p_Date AND p.가격적용종료일 >= :p_Date "
                       "AND EXISTS (SELECT 1 FROM 영업재고실사일계 c "
                       "WHERE c.거래처코드 = p.매장코드 AND c.거래처구분 = 'M' "
                       "AND c.실사일자 = :p_Date AND c.실사번호 = :p_No "
                       "AND c.품번 = p.품번 AND c.색상 = p.색상) "
                       "ORDER BY p.품번, p.색상, p.판매구분 DESC")
            .arg(SaleKindLabelSql(QStringLiteral("p.판매구분"))));
    prices.bindText(QStringLiteral("p_Code"), store);
    prices.bindText(QStringLiteral("p_Date"), date);
    prices.bindText(QStringLiteral("p_No"), no);
    if (!prices.open()) {
        *error = prices.lastError();
        return false;
    }
    struct Price
    {
        QString label;
        Fixed4 storeRate, middleRate, discount, current;
        QString uniformStyle, uniformColour;
    };
    QHash<QString, Price> byProduct;
    for (bool more = prices.first(); more; more = prices.next()) {
        const QString key = prices.text(0) + QChar(0x1f) + prices.text(1);
        // Rows come sorted by sale kind in descending order within a product, so the first one
        // seen is the one to keep. Without this test a later insert would replace it with a lower
        // kind.
        if (byProduct.contains(key))
            continue;
        byProduct.insert(key, {prices.text(2), prices.decimal(3), prices.decimal(4), prices.decimal(5),
                               prices.decimal(6), prices.text(7), prices.text(8)});
    }

    Statement st(m_services.session,
                 QStringLiteral("SELECT 품번, 색상, 사이즈, 사이즈위치, 실사수량, 판매단가, 실사판매금액, "
                                "실사공급금액, 확정여부, 판매구분, 수수료율 FROM 영업재고실사일계 "
                                "WHERE 거래처코드 = :p_Code AND 거래처구분 = 'M' AND 실사일자 = :p_Date "
                                "AND 실사번호 = :p_No ORDER BY 실사순번"));
    st.bindText(QStringLiteral("p_Code"), store);
    st.bindText(QStringLiteral("p_Date"), date);
    st.bindText(QStringLiteral("p_No"), no);
    // Written before the statement is opened, so a failing statement is in the trace as well.
    m_services.trace.write(QStringLiteral("pos.sql"), st.sql());
    if (!st.open()) {
        *error = st.lastError();
        return false;
    }
    for (bool more = st.first(); more; more = st.next()) {
        CountSheet::Loaded l;
        l.style = st.text(0);
        l.colour = st.text(1);
        l.size = st.text(2);
        l.sizePosition = st.text(3);
        l.quantity = st.decimal(4);
        l.price = st.decimal(5);
        l.amount = st.decimal(6);
        l.supplyAmount = st.decimal(7);
        // One confirmed line marks the whole count as confirmed.
        if (st.text(8) == QLatin1String("1"))
            result->confirmed = true;
        const auto it = byProduct.constFind(l.style + QChar(0x1f) + l.colour);
        if (it != byProduct.cend()) {
            l.saleKindLabel = it->label;
            l.storeRate = it->storeRate;
            l.middleRate = it->middleRate;
            l.discountRate = it->discount;
            l.currentPrice = it->current;
            l.uniformStyle = it->uniformStyle;
            l.uniformColour = it->uniformColour;
        } else {
            // No price row on the count date any more: the line keeps what was stored with it.
            l.saleKindLabel = SaleKindLabel(st.text(9));
            l.storeRate = st.decimal(10);
            // With no price row, the stored sale price stands in as the current price, so
            // FiguresOfLine() still has a value to start from when the count is saved again.
            l.currentPrice = l.price;
        }
        result->lines.append(l);
    }
    return true;
}

// Runs inside the caller's transaction and leaves commit and rollback to it. The number is bound
// as given and must already have its stored form. Finding no rows to delete is a success.
bool StockCountStore::deleteRows(const QString& date, const QString& number)
{
    Statement st(m_services.session, QStringLiteral("DELETE FROM 영업재고실사일계 "
                                                    "WHERE 거래처코드 = :p_Code AND 거래처구분 = 'M' "
                                                    "AND 실사일자 = :p_Date AND 실사번호 = :p_No"));
    st.bindText(QStringLiteral("p_Code"), m_services.context.StoreCode);
    st.bindText(QStringLiteral("p_Date"), date);
    st.bindText(QStringLiteral("p_No"), number);
    if (!st.exec()) {
        m_lastError = st.lastError();
        return false;
    }
    return true;
}

// Returns -1 when the query fails, so that a failure is not taken for an empty count. It leaves
// m_lastError alone; saveOnce() depends on that to keep the message of a failed insert.
int StockCountStore::storedRows(const QString& date, const QString& number)
{
    Statement st(m_services.session, QStringLiteral("SELECT COUNT(*) FROM 영업재고실사일계 "
                                                    "WHERE 거래처코드 = :p_Code AND 거래처구분 = 'M' "
                                                    "AND 실사일자 = :p_Date AND 실사번호 = :p_No"));
    st.bindText(QStringLiteral("p_Code"), m_services.context.StoreCode);
    st.bindText(QStringLiteral("p_Date"), date);
    st.bindText(QStringLiteral("p_No"), number);
    if (!st.open())
        return -1;
    return static_cast<int>(st.integer(0));
}

// False means either not confirmed or not known, so callers must look at *ok before they go on to
// delete anything.
bool StockCountStore::confirmedInDatabase(const QString& date, const QString& number, bool* ok)
{
    Statement st(m_services.session,
                 QStringLiteral("SELECT COUNT(*) FROM 영업재고실사일계 "
                                "WHERE 거래처코드 = :p_Code AND 거래처구분 = 'M' AND 실사일자 = :p_Date "
                                "AND 실사번호 = :p_No AND 확정여부 = '1'"));
    st.bindText(QStringLiteral("p_Code"), m_services.context.StoreCode);
    st.bindText(QStringLiteral("p_Date"), date);
    st.bindText(QStringLiteral("p_No"), number);
    *ok = st.open();
    if (!*ok)
        m_lastError = st.lastError();
    return *ok && st.integer(0) > 0;
}

StockCountStore::StockCountStore(AppServices& services)
    : m_services(services),
      m_insert(
          services.session, QStringLiteral("영업재고실사일계"),
          {QStringLiteral("실사일자"),       QStringLiteral("거래처구분"),   QStringLiteral("거래처코드"),
           QStringLiteral("브랜드"),         QStringLiteral("실사번호"),     QStringLiteral("실사순번"),
           QStringLiteral("판매구분"),       QStringLiteral("확정여부"),     QStringLiteral("단수구분"),
           QStringLiteral("부가세구분"),     QStringLiteral("부가세처리"),   QStringLiteral("품번"),
           QStringLiteral("색상"),           QStringLiteral("사이즈위치"),   QStringLiteral("사이즈"),
           QStringLiteral("실사수량"),       QStringLiteral("실사판매금액"), QStringLiteral("판매단가"),
           QStringLiteral("수수료율"),       QStringLiteral("공급단가"),     QStringLiteral("실사공급금액"),
           QStringLiteral("실사부가세금액"), QStringLiteral("입력사번")},
          {QStringLiteral("입력일")})
{}

// Makes one attempt to store the sheet under this number. Confirmed and Conflict have already
// rolled back when they return; Failed can leave the transaction open, and save() then goes to
// RecoverFromWriteError(). With replaces set, a sheet without styled lines just removes the stored
// rows.
StockCountStore::Attempt StockCountStore::saveOnce(const QString& date, const QString& number, bool replaces,
                                                   const CountSheet& sheet, const Progress& progress)
{
    Session& session = m_services.session;
    const QString store = m_services.context.StoreCode;
    if (!session.begin()) {
        m_lastError = session.lastError();
        return Attempt::Failed;
    }
    if (replaces) {
        // Head office may have confirmed the count since it was loaded.
        bool ok = false;
        if (confirmedInDatabase(date, number, &ok)) {
            session.rollback();
            return Attempt::Confirmed;
        }
        if (!ok || !deleteRows(date, number))
            return Attempt::Failed;
    }

    // The store's tax settings, once for all lines.
    StoreTaxSettings tax;
    {
        // Read inside the transaction and copied into tax, so every line of the count is stored
        // with the same settings.
        Statement st(session, QStringLiteral("SELECT 단수구분, 부가세구분, 부가세처리 FROM 공통거래처마스터 "
                                             "WHERE 거래처구분 = 'M' AND 거래처코드 = :p_Code"));
        st.bindText(QStringLiteral("p_Code"), store);
        if (!st.open()) {
            m_lastError = st.lastError();
            return Attempt::Failed;
        }
        tax = {st.text(0), st.text(1), st.text(2)};
    }

    const int total = sheet.lastRow();
    if (progress)
        progress(0, total);
    int lines = 0;
    for (int row = 1; row <= total; ++row) {
        if (sheet.hasStyle(row)) {
            const QString style = sheet.cell(row, CountCol::Style);
            const CountLineFigures f = FiguresOfLine(sheet, row, tax);
            // The grid row serves as the line number, so row 7 is stored as "000007". Rows without
            // a style are skipped but keep their number, which leaves gaps while preserving the
            // order load() sorts by. The confirmed column starts as "0".
            m_insert.add({date,
                          QStringLiteral("M"),
                          store,
                          style.left(1),
                          number,
                          QStringLiteral("%1").arg(row, 6, 10, QLatin1Char('0')),
                          SaleKindCode(sheet.cell(row, CountCol::SaleKind)),
                          QStringLiteral("0"),
                          tax.단수구분,
                          tax.부가세구분,
                          tax.부가세처리,
                          style,
                          sheet.cell(row, CountCol::Colour),
                          TwoDigitPosition(sheet.cell(row, CountCol::SizePosition)),
                          sheet.cell(row, CountCol::Size),
                          f.quantity,
                          f.amount,
                          f.price,
                          f.rate,
                          f.unitSupplyPrice,
                          f.supplyAmount,
                          f.vat,
                          store});
            ++lines;
        }
        // Each full statement goes out as soon as it is ready, so that the
        // progress follows the rows the database has taken.
        const bool send =
            m_insert.pending() >= m_insert.rowsPerStatement() || (row == total && m_insert.pending() > 0);
        if (send && !m_insert.flush()) {
            // The message is kept before the rollback and the count query below, which could
            // overwrite the session's error.
            m_lastError = m_insert.lastError();
            if (!replaces) {
                session.rollback();
                // The insert may have failed because another counter had committed the same
                // number. Once this attempt's own rows are rolled back, any rows still found
                // belong to someone else, and the caller can move to another number.
                if (storedRows(date, number) > 0)
                    return Attempt::Conflict;
            }
            return Attempt::Failed;
        }
        // The bar moves with each statement the database took: moving it per
        // line would repaint it thousands of times for a few pixels.
        if ((send || row == total) && progress)
            progress(row, total);
    }
    if (!replaces) {
        // Another counter's lines under the same number would mix with these.
        const int stored = storedRows(date, number);
        if (stored < 0) {
            m_lastError = session.lastError();
            return Attempt::Failed;
        }
        // Inside the transaction the query sees this attempt's rows and those others have
        // committed. If 40 lines were written and 52 are found, 12 are foreign, and the attempt is
        // given up before commit.
        if (stored != lines) {
            session.rollback();
            return Attempt::Conflict;
        }
    }
    if (!session.commit()) {
        m_lastError = session.lastError();
        return Attempt::Failed;
    }
    return Attempt::Ok;
}

// Runs the refusal checks first, then tries to store until an attempt succeeds, fails or is
// refused. *storedNumber starts as the stored form of the requested number and changes only on
// success, when it may be a later number than the one asked for, so the screen has to show it.
CommandOutcome StockCountStore::save(const QString& date, const QString& number, bool replaces,
                                     bool confirmed, const CountSheet& sheet, QString* storedNumber,
                                     const Progress& progress)
{
    Messages& messages = m_services.messages;
    m_lastError.clear();
    QString no = StoredCountNumber(number);
    *storedNumber = no;
    if (!CheckRegistrationLimit(date, m_services.context, messages))
        return CommandOutcome::Refused;
    if (confirmed) {
        messages.error(kSaveCancelled, kNetworkError);
        return CommandOutcome::Refused;
    }
    // The text as entered is checked, not the padded form: "12" would become "0012" and pass.
    if (!IsCountNumberValid(number)) {
        messages.warning(QStringLiteral("전표번호를 확인해주세요."), QStringLiteral("제품정보 오류"));
        return CommandOutcome::Refused;
    }
    // A new count whose number another counter took meanwhile moves on to the
    // next free number; counters that keep colliding wait a little, longer
    // each round and by a random amount.
    std::mt19937 jitter(static_cast<std::mt19937::result_type>(QDateTime::currentMSecsSinceEpoch()) ^
                        static_cast<std::mt19937::result_type>(reinterpret_cast<quintptr>(this)));
    // Only Conflict leads to another round, and it arises only for a new count, so a count being
    // replaced never changes its number. After 100 collisions the save ends like a database
    // failure.
    for (int round = 0; round < 100; ++round) {
        const Attempt a = saveOnce(date, no, replaces, sheet, progress);
        if (a == Attempt::Ok) {
            *storedNumber = no;
            return CommandOutcome::Done;
        }
        if (a == Attempt::Confirmed) {
            messages.error(kSaveCancelled, kNetworkError);
            return CommandOutcome::Refused;
        }
        if (a == Attempt::Failed)
            break;
        if (round > 0) {
            // The first collision retries without waiting. After that the upper limit is 10, 20,
            // 40 and 80 ms for rounds 1 to 4 and 100 ms from round 5 on. The inner minimum keeps
            // the shift small however many rounds there are.
            const int ceiling = std::min(100, 5 << std::min(round, 5));
            QThread::msleep(
                static_cast<unsigned long>(std::uniform_int_distribution<int>(1, ceiling)(jitter)));
        }
        QString error;
        // The other counter's rows are committed by now, so the highest number includes them: if
        // "0007" was taken, the next attempt uses "0008".
        if (!nextNumber(date, &no, &error)) {
            m_lastError = error;
            break;
        }
        replaces = false;
    }
    RecoverFromWriteError(m_services.session, messages, kSaveCancelled);
    return CommandOutcome::Failed;
}

// Refusals come before the question, so the clerk is not asked about a count that cannot be
// deleted. The question comes before begin(), so no transaction stays open while it waits for an
// answer.
CommandOutcome StockCountStore::remove(const QString& date, const QString& number, bool confirmed)
{
    Messages& messages = m_services.messages;
    m_lastError.clear();
    if (!CheckRegistrationLimit(date, m_services.context, messages))
        return CommandOutcome::Refused;
    if (confirmed) {
        messages.error(kDeleteCancelled, kNetworkError);
        return CommandOutcome::Refused;
    }
    if (!messages.ask(QStringLiteral("데이타를 삭제하시겠습니까?(Y/N)"), QStringLiteral("삭제 여부")))
        return CommandOutcome::Cancelled;
    Session& session = m_services.session;
    const QString no = FourDigits(number);
    bool ok = false;
    if (!session.begin()) {
        // A failed begin skips the other branches and goes straight to the recovery below.
        m_lastError = session.lastError();
    } else if (confirmedInDatabase(date, no, &ok)) {
        session.rollback();
        messages.error(kDeleteCancelled, kNetworkError);
        return CommandOutcome::Refused;
    } else if (ok && deleteRows(date, no)) {
        if (session.commit())
            return CommandOutcome::Done;
        m_lastError = session.lastError();
    }
    RecoverFromWriteError(session, messages, kDeleteCancelled);
    return CommandOutcome::Failed;
}

} // namespace pos::stock
