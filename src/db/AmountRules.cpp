/*
 * Works out the money figures of a sales line: ComputeSaleLineFigures hands a whole-won unit price
 * and the actual amount to SupplyFigures, which takes off the commission and any VAT and rounds
 * through RoundByKind.
 */
#include "db/AmountRules.h"

namespace pos::db {

Fixed4 RoundByKind(Fixed4 x, const QString& kind)
{
    const QString k = kind.trimmed();
    if (k == QLatin1String("0")) {
        const Fixed4 whole = x.truncatedValue();
        // Doubling the fraction makes a half reach 1 before the cut: 12.5 gives 12 + 1 = 13, and
        // -12.5 gives -12 - 1 = -13.
        const Fixed4 twiceFraction = (x - whole) * Fixed4::fromInt(2);
        return whole + twiceFraction.truncatedValue();
    }
    if (k == QLatin1String("1"))
        return (x + Fixed4::fromRaw(9000)).truncatedValue();
    if (k == QLatin1String("2"))
        return x.truncatedValue();
    return x;
}

SupplyResult SupplyFigures(Fixed4 price, Fixed4 rate, Fixed4 base, const QString& vatKind,
                           const QString& roundingKind)
{
    const Fixed4 hundred = Fixed4::fromInt(100);
    const Fixed4 n = (hundred - rate) / hundred;
    const Fixed4 netBase = base * n;
    SupplyResult r;
    if (vatKind.trimmed() == QLatin1String("0")) {
        const Fixed4 vatFactor = Fixed4::fromRaw(11000);
        r.unitSupplyPrice = RoundByKind(price * n / vatFactor, roundingKind);
        r.supplyAmount = RoundByKind(netBase / vatFactor, roundingKind);
        // VAT is the remainder, so both parts add up to the net base: 389000 at 28 % nets 280080,
        // split under kind '0' into 254618 and 25462.
        r.vat = netBase - r.supplyAmount;
    } else {
        r.unitSupplyPrice = RoundByKind(price * n, roundingKind);
        r.supplyAmount = RoundByKind(netBase, roundingKind);
        r.vat = Fixed4();
    }
    return r;
}

SaleLineFigures ComputeSaleLineFigures(Fixed4 actualAmount, Fixed4 quantity, Fixed4 storeRate,
                                       Fixed4 middleRate, const QString& vatKind, const QString& roundingKind)
{
    SaleLineFigures f;
    if (!quantity.isZero())
        f.unitActualPrice = (actualAmount / quantity + Fixed4::fromRaw(9000)).truncatedValue();
    // The base is the actual amount itself, not U times the quantity, so rounding U up does not
    // inflate C and V.
    const SupplyResult s = SupplyFigures(f.unitActualPrice, storeRate, actualAmount, vatKind, roundingKind);
    f.unitSupplyPrice = s.unitSupplyPrice.roundedValue();
    f.supplyAmount = s.supplyAmount.roundedValue();
    f.vat = s.vat.roundedValue();
    f.middleAmount = actualAmount * middleRate / Fixed4::fromInt(100);
    return f;
}

} // namespace pos::db
