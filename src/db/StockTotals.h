#pragma once

#include "db/Fixed4.h"

#include <QMap>
#include <QString>

namespace pos::db {

class Session;

// Collects the movements of head office's warehouses and writes them as head
// office keeps them: day rows, year rows and the running 'ZZZZ' rows of the
// warehouse totals. Used by the demo and the synthetic data; the stores'
// totals are the books' (Books.h), which move with the documents.
class StockTotals
{
public:
    // A movement of a warehouse (`거래처코드` of kind 'C').
    void addWarehouse(const QString& warehouse, const QString& date, const QString& cls,
                      const QString& saleKind, const QString& style, const QString& colour,
                      const QString& size, const QString& sizePos, Fixed4 quantity);
    // Writes the rows in bulk (multi-row inserts), in the caller's transaction.
    bool write(Session& session, QString* error) const;
    qint64 rowCount() const;

private:
    struct Key
    {
        QString holder, period, cls, saleKind, style, colour, size, sizePos;
        bool operator<(const Key& o) const;
    };
    QMap<Key, Fixed4> m_days;
};

} // namespace pos::db
