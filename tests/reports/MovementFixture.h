#pragma once

#include "ScreenTest.h"

#include <QString>

namespace pos::reports {
class SheetModel;
}

// Rows for the stock movement reports of store A1001 (the signed-on store)
// in December 2026, with other stores A1002 and A1003 and warehouse C0001.
// Every helper writes one row; each test loads only what it shows.
class MovementTest : public ScreenTest
{
public:
    // The signed-on store and the style every helper writes by default.
    static inline const QString kA = QStringLiteral("A1001");
    static inline const QString kStyle = QStringLiteral("MJ241001");

    // 영업매장년계 with 발생년 'ZZZZ', and 영업매장일계 (supply and VAT optional).
    void storeYear(const QString& store, const char* cls, const char* saleKind, const QString& style,
                   const QString& colour, const QString& size, const char* pos, const char* quantity,
                   const char* amount);
    void storeDay(const QString& store, const QString& date, const char* cls, const char* saleKind,
                  const QString& style, const char* quantity, const char* amount, const char* supply = "0",
                  const char* vat = "0");
    void warehouseYear(const QString& code, const char* cls, const char* saleKind, const QString& style,
                       const QString& colour, const QString& size, const char* pos, const char* quantity);
    // 영업출고반품: work '0' arrival, '1' return; repurchase '0' or '1'.
    void shipment(const QString& date, const QString& store, const char* slip, const char* line,
                  const char* work, const char* repurchase, const QString& size, const char* pos,
                  const char* quantity, const char* price, const char* rate = "25",
                  const char* supplyPrice = "75000");
    // 영업수평이동 of style MJ241001 colour 10; received '1' when taken in.
    void transfer(const QString& date, const QString& from, const QString& to, const char* slip,
                  const char* quantity, const char* price, const char* received);
    // 영업재고실사일계 of the store.
    void count(const QString& date, const QString& store, const char* no, const char* seq,
               const char* saleKind, const QString& size, const char* quantity, const char* price);
    void colourCode(const char* code, const char* name);
    void sizeGroup(const char* group, const char* pos, const char* size);
    // 공통구분자 1, 2 and 3.
    void levels();
    // Stores A1001 (signed on), A1002, A1003 and warehouse C0001.
    void partners();

    // The sheet as a golden file holds it: its CSV export (the column
    // headings, then one line per row up to MaxRow, cells as shown).
    static QByteArray sheetText(const pos::reports::SheetModel& sheet);
    // Compares with tests/reports/golden/NAME; POS_UPDATE_GOLDEN=1 rewrites the file.
    void expectGolden(const QString& name, const pos::reports::SheetModel& sheet);
};
