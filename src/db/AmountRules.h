#pragma once

#include "db/Fixed4.h"

#include <QString>

namespace pos::db {

// Whole-won rounding by a store's rounding kind (단수구분):
//   '0' nearest, halves away from zero; '1' up unless the fraction is below 0.1;
//   '2' truncation toward zero; any other kind leaves the amount unchanged.
Fixed4 RoundByKind(Fixed4 x, const QString& kind);

// Supply price, supply amount and VAT net of the store's commission.
struct SupplyResult
{
    Fixed4 unitSupplyPrice;
    Fixed4 supplyAmount;
    Fixed4 vat;
};

// n = (100 - rate) / 100. VAT kind '0': prices include 10 % VAT, supply
// figures exclude it and VAT = base*n - supply amount. VAT kind '1' (and any
// other kind, which has no rule of its own): no VAT separated.
SupplyResult SupplyFigures(Fixed4 price, Fixed4 rate, Fixed4 base, const QString& vatKind,
                           const QString& roundingKind);

// The money figures of one posted sales line, from its actual amount A,
// quantity Q (both positive), the commission rates of its price group and the
// store's VAT and rounding kinds.
struct SaleLineFigures
{
    Fixed4 unitActualPrice; // U, whole won
    Fixed4 unitSupplyPrice; // D, whole won
    Fixed4 supplyAmount;    // C, whole won
    Fixed4 vat;             // V, whole won
    Fixed4 middleAmount;    // M, keeps its decimals
};

// U is the integer part of A / Q + 0.9; D, C and V come from SupplyFigures
// and are brought to whole won (halves away from zero) where a rule leaves a
// fraction; M = A * Rm / 100. A quantity of 0 gives U = 0 instead of dividing
// by zero.
SaleLineFigures ComputeSaleLineFigures(Fixed4 actualAmount, Fixed4 quantity, Fixed4 storeRate,
                                       Fixed4 middleRate, const QString& vatKind,
                                       const QString& roundingKind);

} // namespace pos::db
