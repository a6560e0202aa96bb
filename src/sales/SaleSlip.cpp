/*
 * Keeps a sales slip as a grid of text cells, doing its arithmetic by parsing cells and writing
 * formatted text back. addLine fills the blank entry row from price rows and appends a new entry
 * row; most commands then pick a target line, make it current and rewrite its cells. Changes lower
 * m_changedFrom through touch, and takeChangedFrom hands that mark to a view and resets it. Code
 * that writes m_rows directly must call touch itself, or the view misses the change.
 */
#include "sales/SaleSlip.h"

using namespace pos::db;

namespace pos::sales {

namespace {

QString plain(Fixed4 v)
{
    return v.toPlainString();
}

QString money(qint64 v)
{
    return Fixed4::fromInt(v).format(QStringLiteral("#,##0"));
}

// Halves away from zero.
qint64 divRound(qint64 n, qint64 d)
{
    // The sign is set aside so that both directions round alike: -150 / 100 gives quotient 1 and
    // remainder 50, 50 * 2 reaches 100 and lifts it to 2, and the result is -2. The divisor must
    // not be zero.
    const bool negative = (n < 0) != (d < 0);
    const qint64 an = n < 0 ? -n : n;
    const qint64 ad = d < 0 ? -d : d;
    qint64 q = an / ad;
    if ((an % ad) * 2 >= ad)
        ++q;
    return negative ? -q : q;
}

} // namespace

// The leading digit is the code that lookups, discount checks and posting use. setLineDc also
// takes item 1 by index, so the order matters as well.
const QStringList kSaleCategoryItems = {QStringLiteral("0:정상"), QStringLiteral("1:할인"),
                                        QStringLiteral("2:가격인하"), QStringLiteral("3:균일"),
                                        QStringLiteral("4:기타")};

const QStringList kSaleTypeItems = {QStringLiteral("0:정상"),   QStringLiteral("1:마춤/예약"),
                                    QStringLiteral("2:교환"),   QStringLiteral("3:직원판매"),
                                    QStringLiteral("4:대여"),   QStringLiteral("5:기증"),
                                    QStringLiteral("6:선수금"), QStringLiteral("7:보관증"),
                                    QStringLiteral("8:비품"),   QString()};

// The whole trimmed code is compared with one character of each item, so an empty or two-character
// code finds nothing.
QString SaleCategoryText(const QString& code)
{
    const QString c = code.trimmed();
    for (const QString& item : kSaleCategoryItems)
        if (item.left(1) == c)
            return item;
    return QString();
}

// "1,200" gives 1200; "12.5", an empty text or a number beyond qint64 fails to convert and gives
// 0. Callers cannot tell a typed 0 from unreadable text.
qint64 ParseWhole(const QString& text)
{
    QString t = text.trimmed();
    t.remove(QLatin1Char(','));
    bool ok = false;
    const qint64 v = t.toLongLong(&ok);
    return ok ? v : 0;
}

// A position in this list is a column number, so it must keep step with Col. Columns from 35 up
// have no header text.
const QStringList& SaleSlip::headers()
{
    static const QStringList h = {"No.",
                                  "품번",
                                  "색상",
                                  "사이즈",
                                  "소비자가",
                                  "수량",
                                  "DC",
                                  "판매금액",
                                  "실판매금액",
                                  "에누리",
                                  "구분",
                                  "유형",
                                  "교환",
                                  "13",
                                  "14",
                                  "15최초판매단가",
                                  "16브랜드",
                                  "17마춤사이즈",
                                  "18배달유형",
                                  "19예정일",
                                  "20사이즈위치",
                                  "21정상현판매단가",
                                  "22정상판매구분",
                                  "23정상매장수수",
                                  "24정상중간수수",
                                  "25정상균일품번",
                                  "26정상균일색상",
                                  "27정상할인율",
                                  "28할인현판매단가",
                                  "29할인판매구분",
                                  "30할인매장수수",
                                  "31할인중간수수",
                                  "32할인균일품번",
                                  "33할인균일색상",
                                  "34할인할인율"};
    return h;
}

SaleSlip::SaleSlip()
{
    clear();
}

void SaleSlip::clear()
{
    m_rows = QVector<QVector<QString>>(2, QVector<QString>(ColumnCount));
    for (int c = 0; c < headers().size(); ++c)
        m_rows[0][c] = headers()[c];
    m_rows[1][No] = QStringLiteral("1");
    m_currentRow = 1;
    m_currentCol = 1;
    touch(0);
}

// The result never exceeds rowCount(), the value that means no change. Resetting the mark to
// rowCount() lets the next touch lower it again.
int SaleSlip::takeChangedFrom()
{
    const int from = std::min(m_changedFrom, rowCount());
    m_changedFrom = rowCount();
    return from;
}

QString SaleSlip::cell(int row, int col) const
{
    if (row < 0 || row >= rowCount() || col < 0 || col >= ColumnCount)
        return QString();
    return m_rows[row][col];
}

void SaleSlip::setCell(int row, int col, const QString& text)
{
    if (row < 0 || row >= rowCount() || col < 0 || col >= ColumnCount)
        return;
    m_rows[row][col] = text;
    touch(row);
}

// Row and column are checked separately: a bad one is ignored while the other still takes effect.
// Row 0, the header, can never become current here.
void SaleSlip::setCurrent(int row, int col)
{
    if (row >= 1 && row < rowCount())
        m_currentRow = row;
    if (col >= 1 && col < ColumnCount)
        m_currentCol = col;
}

// With lines in rows 1 and 2 and the entry row 3 current, this gives 2. On an empty slip it gives
// 0, the header row, so the commands test hasLine() first.
int SaleSlip::targetLine() const
{
    return rowHasLine(m_currentRow) ? m_currentRow : rowCount() - 2;
}

qint64 SaleSlip::wholeCell(int row, int col) const
{
    return ParseWhole(cell(row, col));
}

// Refund lines hold negative quantities, so this is a net figure; the blank entry row adds 0.
qint64 SaleSlip::quantityTotal() const
{
    qint64 sum = 0;
    for (int r = 1; r < rowCount(); ++r)
        sum += wholeCell(r, Quantity);
    return sum;
}

qint64 SaleSlip::amountTotal() const
{
    qint64 sum = 0;
    for (int r = 1; r < rowCount(); ++r)
        sum += wholeCell(r, ActualAmount);
    return sum;
}

// Dividing last keeps the fraction until the single rounding: 995 x 1 x 85 = 84575, and / 100
// gives 846. A refund's negative quantity makes the amount negative.
qint64 SaleSlip::lineAmount(int row) const
{
    const qint64 price = wholeCell(row, ConsumerPrice);
    const qint64 qty = wholeCell(row, Quantity);
    const qint64 dc = wholeCell(row, Dc);
    return divRound(price * qty * (100 - dc), 100);
}

void SaleSlip::numberRowsFrom(int row)
{
    touch(row);
    for (int r = std::max(1, row); r < rowCount(); ++r)
        m_rows[r][No] = QString::number(r);
}

bool SaleSlip::addLine(const QString& size, const QString& sizePosition, const QString& brand,
                       const QList<SalePriceRow>& rows)
{
    if (rows.isEmpty())
        return false;
    const int entry = rowCount() - 1;
    // The line is built in a copy and stored only after both price groups are known, so a failed
    // call leaves the grid untouched.
    QVector<QString> line = m_rows[entry];
    bool normalSet = false;
    bool discountSet = false;
    // Relies on both groups having the same seven columns in the same consecutive order in Col.
    auto writeGroup = [&line](int first, const SalePriceRow& p) {
        line[first] = plain(p.firstPrice);
        line[first + 1] = p.categoryText;
        line[first + 2] = plain(p.storeRate);
        line[first + 3] = plain(p.middleRate);
        line[first + 4] = p.uniformStyle;
        line[first + 5] = p.uniformColour;
        line[first + 6] = plain(p.discountRate);
    };
    const int n = static_cast<int>(rows.size());
    // A single non-discount row fills both groups. With two or more rows, at least one discount
    // and one other row are needed, and a later row of the same group overwrites an earlier one. A
    // single discount row fills neither, so the call fails.
    for (const SalePriceRow& p : rows) {
        line[LastFirstPrice] = plain(p.firstPrice);
        const bool discount = p.categoryText.left(1) == QLatin1String("1");
        if (n >= 2 && !discount) {
            writeGroup(NormalPrice, p);
            normalSet = true;
        } else if (n >= 2 && discount) {
            writeGroup(DiscountPrice, p);
            discountSet = true;
        } else if (n == 1 && !discount) {
            writeGroup(NormalPrice, p);
            writeGroup(DiscountPrice, p);
            normalSet = discountSet = true;
        }
    }
    if (!normalSet || !discountSet)
        return false;

    line[SizePosition] = sizePosition;
    line[Brand] = brand;
    // The line shows the uniform style and colour of the discount group, which is a copy of the
    // normal group when only one price row came in.
    line[Style] = line[DiscountUniformStyle];
    line[Colour] = line[DiscountUniformColour];
    line[Size] = size;
    const Fixed4 normalPrice = Fixed4::fromText(line[NormalPrice]);
    const Fixed4 discountRate = Fixed4::fromText(line[DiscountRate]);
    line[ConsumerPrice] = normalPrice.format(QStringLiteral("#,##0"));
    line[Quantity] = QStringLiteral("1");
    line[Dc] = discountRate.format(QStringLiteral("0"));
    // For a discount category the amount is computed: 50,000 at 20 gives 50,000 x 80 / 100 =
    // 40,000. Otherwise the last row's current price is used, so the order of the price rows
    // matters.
    Fixed4 amount;
    if (line[DiscountCategory].trimmed().startsWith(QLatin1Char('1')))
        amount = normalPrice * (Fixed4::fromInt(100) - discountRate) / Fixed4::fromInt(100);
    else
        amount = rows.last().currentPrice;
    line[SaleAmount] = amount.format(QStringLiteral("#,##0"));
    line[ActualAmount] = line[SaleAmount];
    line[Markdown] = QStringLiteral("0");
    line[Category] = line[DiscountCategory];
    line[SaleType] = kSaleTypeItems[0];
    line[Refund].clear();
    m_rows[entry] = line;
    touch(entry);

    m_rows.append(QVector<QString>(ColumnCount));
    m_rows.last()[No] = QString::number(rowCount() - 1);
    m_currentRow = rowCount() - 1;
    return true;
}

// Moves the cursor from the entry row to the line being edited; a negative col keeps the current
// column.
int SaleSlip::makeTargetCurrent(int col)
{
    const int row = targetLine();
    m_currentRow = row;
    if (col >= 0)
        m_currentCol = col;
    return row;
}

// Negating the stored values makes the command its own reverse: quantity 2 becomes -2 with the
// mark set, and a second call restores both.
void SaleSlip::toggleRefund()
{
    if (!hasLine())
        return;
    const int row = targetLine();
    setCell(row, Refund, isRefund(row) ? QString() : QStringLiteral("V"));
    setCell(row, Quantity, QString::number(-wholeCell(row, Quantity)));
    setCell(row, SaleAmount, money(-wholeCell(row, SaleAmount)));
    setCell(row, ActualAmount, money(-wholeCell(row, ActualAmount)));
}

void SaleSlip::deleteLine()
{
    if (!hasLine())
        return;
    // The only row is emptied rather than removed, since the grid must keep one entry row. Column
    // 0 keeps its number.
    if (rowCount() == 2) {
        for (int c = 1; c < ColumnCount; ++c)
            m_rows[1][c].clear();
        touch(1);
        return;
    }
    // Removing a line shifts the later rows up, so their numbers are rewritten from that row on.
    if (rowHasLine(m_currentRow)) {
        const int row = m_currentRow;
        m_rows.remove(row);
        touch(row);
        numberRowsFrom(row);
        if (m_currentRow >= rowCount())
            m_currentRow = rowCount() - 1;
        return;
    }
    // The entry row is current: the last line becomes the entry row.
    const int last = rowCount() - 2;
    for (int c = 1; c < ColumnCount; ++c)
        m_rows[last][c].clear();
    m_rows.removeLast();
    touch(last);
    m_currentRow = rowCount() - 1;
}

// A typed sign is dropped; the refund mark alone decides it, so typing 3 on a refund line stores
// -3. Both amounts are recomputed, replacing an actual amount typed earlier.
void SaleSlip::setQuantity(const QString& typed)
{
    if (!hasLine())
        return;
    const qint64 q = std::abs(ParseWhole(typed));
    const int row = makeTargetCurrent(Quantity);
    setCell(row, Quantity, QString::number(isRefund(row) ? -q : q));
    const QString amount = money(lineAmount(row));
    setCell(row, SaleAmount, amount);
    setCell(row, ActualAmount, amount);
}

// The markdown is what the sale amount exceeds the actual amount by: 50,000 with 45,000 typed
// gives 5,000. The sign again follows the refund mark.
void SaleSlip::setActualAmount(const QString& typed)
{
    if (!hasLine())
        return;
    const qint64 a = std::abs(ParseWhole(typed));
    const int row = makeTargetCurrent(ActualAmount);
    setCell(row, ActualAmount, money(isRefund(row) ? -a : a));
    setCell(row, Markdown, money(wholeCell(row, SaleAmount) - wholeCell(row, ActualAmount)));
}

static bool categoryAllowsDc(const QString& category)
{
    const QString t = category.trimmed();
    return !t.isEmpty() && (t[0] == QLatin1Char('0') || t[0] == QLatin1Char('1'));
}

// On an empty slip the row above is the header, whose category text starts with neither 0 nor 1,
// so the answer is false.
bool SaleSlip::lineDiscountAllowed() const
{
    const int row = rowHasLine(m_currentRow) ? m_currentRow : m_currentRow - 1;
    return categoryAllowsDc(cell(row, Category));
}

// Blank categories are skipped, so the entry row does not block the discount and an empty slip
// passes.
bool SaleSlip::bulkDiscountAllowed() const
{
    for (int r = 1; r < rowCount(); ++r)
        if (!cell(r, Category).isEmpty() && !categoryAllowsDc(cell(r, Category)))
            return false;
    return true;
}

// The rate is stored first because lineAmount reads it back from the cell. A rate of 0 restores
// the category from the normal price group; any other rate makes it a discount line, which also
// decides the commission rates used in posting.
void SaleSlip::setLineDc(int row, qint64 d)
{
    setCell(row, Dc, QString::number(d));
    const QString amount = money(lineAmount(row));
    setCell(row, SaleAmount, amount);
    setCell(row, ActualAmount, amount);
    setCell(row, Markdown, QStringLiteral("0"));
    setCell(row, Category, d == 0 ? cell(row, NormalCategory) : kSaleCategoryItems[1]);
}

void SaleSlip::setLineDiscount(const QString& typed)
{
    if (!hasLine())
        return;
    const int row = makeTargetCurrent(Dc);
    setLineDc(row, ParseWhole(typed));
}

void SaleSlip::setBulkDiscount(const QString& typed)
{
    if (!hasLine())
        return;
    const qint64 d = ParseWhole(typed);
    // Stops before the entry row, and leaves the cursor where it is.
    for (int r = 1; r <= rowCount() - 2; ++r)
        setLineDc(r, d);
}

void SaleSlip::setSaleType(const QString& item)
{
    if (!hasLine())
        return;
    const int row = makeTargetCurrent(SaleType);
    setCell(row, SaleType, item);
}

void SaleSlip::setCategory(const QString& item)
{
    if (!hasLine())
        return;
    const int row = makeTargetCurrent(Category);
    setCell(row, Category, item);
}

// The sale type itself is not changed, and posting uses these three cells only when that type
// starts with 1.
void SaleSlip::setTailoring(const QString& size, const QString& deliveryType, const QString& date)
{
    if (!hasLine())
        return;
    const int row = makeTargetCurrent(SaleType);
    setCell(row, TailorSize, size);
    setCell(row, DeliveryType, deliveryType);
    setCell(row, DeliveryDate, date);
}

} // namespace pos::sales
