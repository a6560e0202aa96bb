#pragma once

#include <QString>

#include <functional>

namespace pos::db {
class Session;
}

struct GeneratorOptions
{
    int stores = 50;
    int styles = 1000;
    int days = 365;
    quint32 seed = 42;
    QString endDate; // yyyymmdd of the last day; empty means today
};

// Synthetic data at scale for benchmarks: stores, products, prices,
// shipments, sales, payments, customers and the warehouses' totals, each
// table in one transaction through multi-row inserts; then the books are
// enabled, which makes the stores' totals, sales records and purchase points
// from the documents on the server. `progress` receives one line per step.
bool GenerateData(pos::db::Session& session, const GeneratorOptions& options,
                  const std::function<void(const QString&)>& progress, QString* error);
