#pragma once

#include "db/Fixed4.h"

#include <QMap>
#include <QString>

namespace pos::db {

class Session;

// Collects stock movements and writes them as head office keeps them: day
// rows, year rows and the running 'ZZZZ' rows of the store and warehouse
// totals tables. Used by the demo and the synthetic data so that the totals
// always agree with the documents they come from.
class StockTotals
{
public:
    // A movement of a store (`매장코드`) or a warehouse (`거래처코드` of kind 'C').
    void addStore(const QString& store, const QString& date, const QString& cls, const QString& saleKind,
                  const QString& style, const QString& colour, const QString& size, const QString& sizePos,
                  Fixed4 quantity, Fixed4 amount, Fixed4 supply = {}, Fixed4 vat = {});
    void addWarehouse(const QString& warehouse, const QString& date, const QString& cls,
                      const QString& saleKind, const QString& style, const QString& colour,
                      const QString& size, const QString& sizePos, Fixed4 quantity);
    bool write(Session& session, QString* error) const;
    qint64 rowCount() const;

private:
    struct Key
    {
        QString holder, period, cls, saleKind, style, colour, size, sizePos;
        bool operator<(const Key& o) const;
    };
    struct Sums
    {
        Fixed4 quantity, amount, supply, vat;
    };
    void add(QMap<Key, Sums>& day, const Key& k, const Sums& s);
    QMap<Key, Sums> m_storeDays;
    QMap<Key, Sums> m_warehouseDays;
};

} // namespace pos::db
