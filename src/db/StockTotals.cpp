/*
 * Sums stock movements in memory and writes the sums to four totals tables. addStore() and
 * addWarehouse() turn a movement into a key and its sums, and add() merges it into the day map for
 * stores or for warehouses. write() inserts those day rows and derives the year and 'ZZZZ' rows
 * from the same maps, so the levels cannot disagree. Nothing reaches the database before write(),
 * which leaves the maps unchanged.
 */
#include "db/StockTotals.h"

#include "db/Session.h"
#include "db/TableInserter.h"

#include <tuple>

namespace pos::db {

bool StockTotals::Key::operator<(const Key& o) const
{
    // All eight fields take part: a field left out here would make QMap treat different rows as
    // one and merge their sums. The order also decides the insert order, holder first and then
    // period.
    return std::tie(holder, period, cls, saleKind, style, colour, size, sizePos) <
           std::tie(o.holder, o.period, o.cls, o.saleKind, o.style, o.colour, o.size, o.sizePos);
}

void StockTotals::add(QMap<Key, Sums>& day, const Key& k, const Sums& s)
{
    // operator[] creates an empty entry for a key seen for the first time, so first and later
    // movements take the same path.
    Sums& t = day[k];
    t.quantity += s.quantity;
    t.amount += s.amount;
    t.supply += s.supply;
    t.vat += s.vat;
}

void StockTotals::addStore(const QString& store, const QString& date, const QString& cls,
                           const QString& saleKind, const QString& style, const QString& colour,
                           const QString& size, const QString& sizePos, Fixed4 quantity, Fixed4 amount,
                           Fixed4 supply, Fixed4 vat)
{
    add(m_storeDays, {store, date, cls, saleKind, style, colour, size, sizePos},
        {quantity, amount, supply, vat});
}

void StockTotals::addWarehouse(const QString& warehouse, const QString& date, const QString& cls,
                               const QString& saleKind, const QString& style, const QString& colour,
                               const QString& size, const QString& sizePos, Fixed4 quantity)
{
    // Warehouse rows carry a quantity only; the three money sums keep their default and write()
    // does not store them.
    add(m_warehouseDays, {warehouse, date, cls, saleKind, style, colour, size, sizePos},
        {quantity, {}, {}, {}});
}

qint64 StockTotals::rowCount() const
{
    // Counts distinct day keys, not movements: two sales of the same item, store and day that
    // agree in every key field are one row. The year and 'ZZZZ' rows are not included.
    return m_storeDays.size() + m_warehouseDays.size();
}

namespace {

// Day rows summed per year and over all time ('ZZZZ').
template <typename Map> Map yearRows(const Map& days)
{
    Map years;
    for (auto it = days.cbegin(); it != days.cend(); ++it) {
        // Each day row is added twice. With 5 pieces on 20240315 and 3 on 20250102, "2024" gets 5,
        // "2025" gets 3 and "ZZZZ" gets 8.
        for (const QString& period : {it.key().period.left(4), QStringLiteral("ZZZZ")}) {
            auto k = it.key();
            k.period = period;
            auto& t = years[k];
            t.quantity += it.value().quantity;
            t.amount += it.value().amount;
            t.supply += it.value().supply;
            t.vat += it.value().vat;
        }
    }
    return years;
}

} // namespace

// Stops at the first refused insert and returns its error. No transaction is opened or ended here,
// so what happens to the rows already inserted is up to the caller.
bool StockTotals::write(Session& session, QString* error) const
{
    // Values are matched to columns by position, so the order here must stay the same as in the
    // insert() calls below.
    const QStringList common = {QStringLiteral("누계구분"), QStringLiteral("판매구분"),
                                QStringLiteral("품번"),     QStringLiteral("색상"),
                                QStringLiteral("사이즈"),   QStringLiteral("사이즈위치"),
                                QStringLiteral("수량")};
    TableInserter storeDay(session, QStringLiteral("영업매장일계"),
                           QStringList{QStringLiteral("매장코드"), QStringLiteral("발생일자")} + common +
                               QStringList{QStringLiteral("판매금액"), QStringLiteral("공급금액"),
                                           QStringLiteral("부가세금액")});
    TableInserter storeYear(session, QStringLiteral("영업매장년계"),
                            QStringList{QStringLiteral("매장코드"), QStringLiteral("발생년")} + common +
                                QStringList{QStringLiteral("판매금액")});
    TableInserter whDay(
        session, QStringLiteral("영업창고일계"),
        QStringList{QStringLiteral("거래처구분"), QStringLiteral("거래처코드"), QStringLiteral("발생일자")} +
            common);
    TableInserter whYear(
        session, QStringLiteral("영업창고년계"),
        QStringList{QStringLiteral("거래처구분"), QStringLiteral("거래처코드"), QStringLiteral("발생년")} +
            common);
    auto fail = [&](const TableInserter& t) {
        *error = t.lastError();
        return false;
    };
    for (auto it = m_storeDays.cbegin(); it != m_storeDays.cend(); ++it) {
        const Key& k = it.key();
        const Sums& s = it.value();
        if (!storeDay.insert({k.holder, k.period, k.cls, k.saleKind, k.style, k.colour, k.size, k.sizePos,
                              s.quantity, s.amount, s.supply, s.vat}))
            return fail(storeDay);
    }
    const auto storeYears = yearRows(m_storeDays);
    for (auto it = storeYears.cbegin(); it != storeYears.cend(); ++it) {
        const Key& k = it.key();
        const Sums& s = it.value();
        // The year table is given the sales amount but no supply or VAT columns, so those two sums
        // are dropped here.
        if (!storeYear.insert({k.holder, k.period, k.cls, k.saleKind, k.style, k.colour, k.size, k.sizePos,
                               s.quantity, s.amount}))
            return fail(storeYear);
    }
    for (auto it = m_warehouseDays.cbegin(); it != m_warehouseDays.cend(); ++it) {
        const Key& k = it.key();
        // The leading "C" fills the partner kind column, which the key does not hold.
        if (!whDay.insert({QStringLiteral("C"), k.holder, k.period, k.cls, k.saleKind, k.style, k.colour,
                           k.size, k.sizePos, it.value().quantity}))
            return fail(whDay);
    }
    const auto whYears = yearRows(m_warehouseDays);
    for (auto it = whYears.cbegin(); it != whYears.cend(); ++it) {
        const Key& k = it.key();
        if (!whYear.insert({QStringLiteral("C"), k.holder, k.period, k.cls, k.saleKind, k.style, k.colour,
                            k.size, k.sizePos, it.value().quantity}))
            return fail(whYear);
    }
    return true;
}

} // namespace pos::db
