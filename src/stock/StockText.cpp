/*
 * Turns the text of grid cells and boxes into numbers and back; the strict parser decides what
 * counts as a number for the padding and raising helpers, which fall back to 0.
 */
#include "stock/StockText.h"

using namespace pos::db;

namespace pos::stock {

std::optional<qint64> ParseWholeNumber(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    int i = 0;
    if (t[0] == QLatin1Char('-') || t[0] == QLatin1Char('+'))
        i = 1;
    // Rejects a lone sign, and caps the digits at 18 so that the value, and one more, fits in
    // qint64.
    if (i >= t.size() || t.size() - i > 18)
        return std::nullopt;
    for (int k = i; k < t.size(); ++k)
        if (t[k] < QLatin1Char('0') || t[k] > QLatin1Char('9'))
            return std::nullopt;
    bool ok = false;
    const qint64 v = t.toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return v;
}

std::optional<qint64> ParseWholeNumberLoose(const QString& text)
{
    QString t = text;
    // Commas go wherever they stand, so "1,0,0" gives 100.
    t.remove(QLatin1Char(','));
    return ParseWholeNumber(t);
}

QString FourDigits(qint64 number)
{
    return Fixed4::fromInt(number).format(QStringLiteral("0000"));
}

QString FourDigits(const QString& text)
{
    return FourDigits(ParseWholeNumber(text).value_or(0));
}

QString TwoDigitPosition(const QString& text)
{
    const std::optional<qint64> n = ParseWholeNumber(text);
    return Fixed4::fromInt(n.value_or(0)).format(QStringLiteral("00"));
}

QString RaisedQuantity(const QString& text)
{
    // The strict parser refuses separators, so "1,000" counts as 0 and becomes "1", while "1000"
    // becomes "1001".
    return Fixed4::fromInt(ParseWholeNumber(text).value_or(0) + 1).format(QStringLiteral("0"));
}

Fixed4 CellNumber(const QString& text)
{
    return Fixed4::fromText(text);
}

} // namespace pos::stock
