#pragma once

#include "ScreenTest.h"

#include <QString>

// Rows for the daily settlement of store A1001 on 2026-12-15, loaded table by
// table so that each test takes only what it shows.
class SettlementTest : public ScreenTest
{
public:
    static inline const QString kDay = QStringLiteral("20261215");
    static inline const QString kNextDay = QStringLiteral("20261216");

    void addSale(const QString& date, const QString& store, const QString& slip, const QString& line,
                 const QString& work, const char* price, const char* quantity, const char* actual);
    void addPayment(const QString& date, const QString& store, const QString& slip, const QString& kind,
                    const char* amount);
    void addShipment(const QString& date, const QString& store, const QString& slip, const QString& line,
                     const QString& work, const QString& repurchase, const char* quantity, const char* price);
    void addTransfer(const QString& date, const QString& from, const QString& to, const QString& slip,
                     const char* quantity, const char* fromPrice, const char* toPrice);
    void addYearTotal(const QString& store, const QString& year, const QString& cls, const QString& saleKind,
                      const char* quantity, const char* amount);
    void addDayTotal(const QString& store, const QString& date, const QString& cls, const QString& saleKind,
                     const char* quantity, const char* amount);

    // Every kind of row the settlement reads, with rows it must leave out.
    void loadFullDay();
    // Running totals only: an opening stock of 76 pieces worth 3,800,000.
    void loadYearTotals();

    // The golden file's text.
    static QByteArray golden(const QString& name);
    // Writes the actual text next to the golden file when POS_UPDATE_GOLDEN is set.
    static void offerGolden(const QString& name, const QByteArray& actual);
};
