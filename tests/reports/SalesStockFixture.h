#pragma once

#include "SettlementFixture.h"

#include "reports/ReportBuilder.h"
#include "reports/SheetModel.h"

#include <QString>

// Rows for the sales status, stock status and stock drill-downs of store
// A1001, loaded by theme so that each test takes only what it shows.
class SalesStockTest : public SettlementTest
{
public:
    static inline const QString kStore = QStringLiteral("A1001");
    static inline const QString kStyle = QStringLiteral("MJ241001");

    struct Sale
    {
        const char* date;
        const char* slip;
        const char* work = "0"; // '0' sale, '1' refund
        const char* kind = "0"; // 판매구분
        const char* type = "0"; // 판매유형
        const char* style = "MJ241001";
        const char* colour = "10";
        const char* size = "100";
        const char* sizePos = "03";
        const char* rate = "0";
        const char* price = "100000";
        const char* quantity = "1";
        const char* actual = "100000";
        const char* customer = "";
        const char* store = "A1001";
    };
    void addSales(std::initializer_list<Sale> sales);

    // Three sale dates of December 2026 and the rows the monthly report leaves out.
    void loadMonth();
    // One day (2026-12-15) with sales, refunds, categories, rates and customers.
    void loadDay();

    struct Total
    {
        const char* holder = "A1001";
        const char* period = "ZZZZ"; // 4 characters: a year row; 8: a day row
        const char* cls = "A";
        const char* kind = "0";
        const char* style = "MJ241001";
        const char* colour = "10";
        const char* size = "100";
        const char* sizePos = "03";
        const char* quantity = "1";
    };
    void storeTotal(const Total& t);
    void warehouseTotal(const Total& t, const char* holderKind);

    // Stock totals of the store, another store and head office.
    void loadStockTotals();
    // The documents behind one variant (MJ241001, 10, size position 03) up to
    // and after 2026-12-15: transfers, head-office movements, sales, counts.
    void loadHistory();

    // Runs a builder on a fresh sheet of its template; fails the test unless it filled.
    pos::reports::SheetModel build(pos::reports::ReportBuilder& report, const QString& date,
                                   const QHash<QString, QString>& options = {},
                                   const QStringList& choices = {});
    // Compares the sheet's CSV with a golden file, offering the actual text.
    void expectGolden(const pos::reports::SheetModel& sheet, const QString& name);
};
