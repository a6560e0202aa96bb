#pragma once

#include "db/Fixed4.h"

#include <QString>

#include <optional>

namespace pos::stock {

// Small text rules the stock screens share for the numbers they keep in grid
// cells and boxes.

// A whole number written plainly: optional sign and digits, blanks around it
// allowed, no thousands separators. Anything else gives nothing.
std::optional<qint64> ParseWholeNumber(const QString& text);
// The same after removing thousands separators ("1,000" gives 1000).
std::optional<qint64> ParseWholeNumberLoose(const QString& text);
// Four digits with leading zeros ("7" gives "0007"); a text that is not a
// number counts as 0.
QString FourDigits(const QString& text);
QString FourDigits(qint64 number);
// A size position shown with two digits ("3" gives "03"); a text that is not
// a number gives "00".
QString TwoDigitPosition(const QString& text);
// A quantity raised by one piece: a text that is not a whole number counts as
// 0; the result is written plainly ("0" format).
QString RaisedQuantity(const QString& text);
// A number read from a cell: thousands separators removed, anything that is
// not a number counts as 0.
db::Fixed4 CellNumber(const QString& text);

} // namespace pos::stock
