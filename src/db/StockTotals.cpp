/*
 * Adds up warehouse movements in memory and writes them as day and year totals. Each movement goes
 * into an ordered map under its eight identifying fields, so repeated movements become one day
 * row. Writing derives the year and 'ZZZZ' sums from those day rows, queues both sets, then sends
 * the day table before the year table. The collected days stay in the map afterwards, so a second
 * write would send the same rows again.
 */
#include "db/StockTotals.h"

#include "db/Session.h"
#include "db/TableInserter.h"

#include <tuple>

namespace pos::db {

bool StockTotals::Key::operator<(const Key& o) const
{
    // Two keys are the same row only when all eight fields match; a field left out here would
    // merge rows that differ in it.
    return std::tie(holder, period, cls, saleKind, style, colour, size, sizePos) <
           std::tie(o.holder, o.period, o.cls, o.saleKind, o.style, o.colour, o.size, o.sizePos);
}

void StockTotals::addWarehouse(const QString& warehouse, const QString& date, const QString& cls,
                               const QString& saleKind, const QString& style, const QString& colour,
                               const QString& size, const QString& sizePos, Fixed4 quantity)
{
    m_days[{warehouse, date, cls, saleKind, style, colour, size, sizePos}] += quantity;
}

qint64 StockTotals::rowCount() const
{
    // Counts day rows only; the year and 'ZZZZ' rows exist only inside write().
    return m_days.size();
}

bool StockTotals::write(Session& session, QString* error) const
{
    const QStringList columns = {QStringLiteral("거래처구분"), QStringLiteral("거래처코드"),
                                 QStringLiteral("발생일자"),   QStringLiteral("누계구분"),
                                 QStringLiteral("판매구분"),   QStringLiteral("품번"),
                                 QStringLiteral("색상"),       QStringLiteral("사이즈"),
                                 QStringLiteral("사이즈위치"), QStringLiteral("수량")};
    QStringList yearColumns = columns;
    // Index 2 is the date column, the only one that differs between the two tables; the value
    // lists below follow this column order.
    yearColumns[2] = QStringLiteral("발생년");
    MultiRowInserter day(session, QStringLiteral("영업창고일계"), columns);
    MultiRowInserter year(session, QStringLiteral("영업창고년계"), yearColumns);
    // Day rows summed per year and over all time ('ZZZZ').
    QMap<Key, Fixed4> years;
    for (auto it = m_days.cbegin(); it != m_days.cend(); ++it) {
        const Key& k = it.key();
        day.add({QStringLiteral("C"), k.holder, k.period, k.cls, k.saleKind, k.style, k.colour, k.size,
                 k.sizePos, it.value()});
        // Quantities 5 on 20240131 and -2 on 20240201 give 3 under '2024' and 3 under 'ZZZZ',
        // other fields being equal.
        for (const QString& period : {k.period.left(4), QStringLiteral("ZZZZ")}) {
            Key y = k;
            y.period = period;
            years[y] += it.value();
        }
    }
    for (auto it = years.cbegin(); it != years.cend(); ++it) {
        const Key& k = it.key();
        year.add({QStringLiteral("C"), k.holder, k.period, k.cls, k.saleKind, k.style, k.colour, k.size,
                  k.sizePos, it.value()});
    }
    // Nothing is sent before this point. If the year rows fail later, the day rows are already in
    // the caller's transaction, so the caller must roll back on false.
    if (!day.flush()) {
        *error = day.lastError();
        return false;
    }
    if (!year.flush()) {
        *error = year.lastError();
        return false;
    }
    return true;
}

} // namespace pos::db
