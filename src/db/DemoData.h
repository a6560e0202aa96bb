#pragma once

#include <QDate>
#include <QString>

namespace pos::db {

class Session;

// The demo stores, for the README and the tests.
struct DemoStore
{
    const char* code;
    const char* name;
    const char* shortName;
    const char* password;
};
extern const DemoStore kDemoStores[4];

// Fills an empty schema with a small, coherent Korean demo: stores and
// warehouses, settings, products and prices of every sale category,
// customers and points, notices, head-office shipments and returns, the
// store's own documents and the warehouses' totals; then the books are
// enabled (Books.h), which makes the stores' totals, sales records and
// purchase points from the documents and keeps them from then on.
// Dates are laid out around `today`. One transaction; nothing is left on failure.
bool CreateDemoData(Session& session, const QDate& today, QString* error);
// The same rows inside the caller's transaction.
bool FillDemoData(Session& session, const QDate& today, QString* error);

} // namespace pos::db
