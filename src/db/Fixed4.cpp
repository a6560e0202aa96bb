/*
 * Does decimal arithmetic on a 64-bit integer holding the value times Scale, so 1.5 is stored as
 * 15000. Text enters through parse, directly or by way of fromText, and leaves through
 * toPlainString or format. Multiplication, division and rounding to a whole number share divRound,
 * so halves go away from zero in each.
 */
#include "db/Fixed4.h"

#include <QLocale>

#include <cmath>

namespace pos::db {

namespace {

// 128-bit intermediates keep products of two 64-bit fixed-point values exact.
__extension__ typedef __int128 Int128;

// Divides n by d rounding halves away from zero.
std::int64_t divRound(Int128 n, Int128 d)
{
    if (d == 0)
        return 0;
    // Dividing magnitudes and restoring the sign last keeps rounding symmetric: -25000 / 10000
    // leaves quotient 2 and remainder 5000, which doubled reaches 10000, so the result is -3.
    const bool negative = (n < 0) != (d < 0);
    const Int128 an = n < 0 ? -n : n;
    const Int128 ad = d < 0 ? -d : d;
    Int128 q = an / ad;
    if ((an % ad) * 2 >= ad)
        ++q;
    return static_cast<std::int64_t>(negative ? -q : q);
}

} // namespace

bool Fixed4::parse(const QString& input, Fixed4* out)
{
    const QString text = input.trimmed();
    if (text.isEmpty())
        return false;
    // Exponent text goes through double; the 9.0e14 bound keeps the scaled value within 64 bits.
    if (text.contains(QLatin1Char('e'), Qt::CaseInsensitive)) {
        bool ok = false;
        const double d = text.toDouble(&ok);
        if (!ok || !std::isfinite(d) || std::fabs(d) > 9.0e14)
            return false;
        *out = fromRaw(static_cast<std::int64_t>(std::llround(d * Scale)));
        return true;
    }
    int i = 0;
    bool negative = false;
    if (text[0] == QLatin1Char('-') || text[0] == QLatin1Char('+')) {
        negative = text[0] == QLatin1Char('-');
        ++i;
    }
    Int128 whole = 0;
    std::int64_t frac = 0;
    int fracDigits = 0;
    bool roundUp = false;
    bool anyDigit = false;
    bool seenPoint = false;
    for (; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char('.')) {
            if (seenPoint)
                return false;
            seenPoint = true;
            continue;
        }
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
        anyDigit = true;
        const int digit = c.unicode() - '0';
        if (!seenPoint) {
            whole = whole * 10 + digit;
            // Checked after each digit, so a long run of digits cannot overflow the accumulator.
            if (whole > static_cast<Int128>(INT64_MAX / Scale))
                return false;
        } else if (fracDigits < 4) {
            frac = frac * 10 + digit;
            ++fracDigits;
        } else if (fracDigits == 4) {
            // The fifth decimal alone decides rounding; later ones must still be digits but are
            // dropped.
            roundUp = digit >= 5;
            ++fracDigits;
        }
    }
    if (!anyDigit)
        return false;
    while (fracDigits < 4) {
        frac *= 10;
        ++fracDigits;
    }
    // Rounding up may carry into the whole part: 1.99995 gives 10000 + 9999 + 1 = 20000, which is
    // 2.
    std::int64_t raw = static_cast<std::int64_t>(whole) * Scale + frac + (roundUp ? 1 : 0);
    *out = fromRaw(negative ? -raw : raw);
    return true;
}

Fixed4 Fixed4::fromText(const QString& text)
{
    // Commas are removed wherever they stand. Rejected text, empty included, gives a default
    // Fixed4, so callers that must detect failure need parse.
    QString cleaned = text;
    cleaned.remove(QLatin1Char(','));
    Fixed4 value;
    if (!parse(cleaned, &value))
        return {};
    return value;
}

std::int64_t Fixed4::rounded() const
{
    return divRound(m_raw, Scale);
}

QString Fixed4::toPlainString() const
{
    const std::int64_t whole = m_raw / Scale;
    std::int64_t frac = m_raw % Scale;
    QString text;
    // The sign comes from the raw value because whole is 0 for -0.05; its frac of 500 is padded to
    // 0500, then trimmed to 05.
    if (m_raw < 0) {
        text = QStringLiteral("-");
        frac = -frac;
    }
    text += QString::number(whole < 0 ? -whole : whole);
    if (frac != 0) {
        QString digits = QStringLiteral("%1").arg(frac, 4, 10, QLatin1Char('0'));
        while (digits.endsWith(QLatin1Char('0')))
            digits.chop(1);
        text += QLatin1Char('.') + digits;
    }
    return text;
}

QString formatThousands(std::int64_t value)
{
    const bool negative = value < 0;
    // Unsigned negation also covers the smallest 64-bit value, whose magnitude has no signed
    // counterpart.
    const quint64 magnitude = negative ? 0 - static_cast<quint64>(value) : static_cast<quint64>(value);
    const QString digits = QString::number(magnitude);
    QString grouped;
    const int n = digits.size();
    for (int i = 0; i < n; ++i) {
        grouped += digits[i];
        const int left = n - i - 1;
        if (left > 0 && left % 3 == 0)
            grouped += QLatin1Char(',');
    }
    return negative ? QStringLiteral("-") + grouped : grouped;
}

QString Fixed4::format(const QString& pattern) const
{
    const std::int64_t whole = rounded();
    if (pattern == QLatin1String("#,##0") || pattern == QLatin1String("#,0"))
        return formatThousands(whole);
    // A pattern of zeros sets a minimum width: with 000, 7 gives 007 and -7 gives -007.
    if (!pattern.isEmpty() && pattern.count(QLatin1Char('0')) == pattern.size()) {
        const QString digits = QString::number(whole < 0 ? -whole : whole)
                                   .rightJustified(static_cast<int>(pattern.size()), QLatin1Char('0'));
        return whole < 0 ? QStringLiteral("-") + digits : digits;
    }
    return toPlainString();
}

Fixed4 operator*(Fixed4 a, Fixed4 b)
{
    // Both factors carry Scale, so one is divided out: 15000 * 22500 / 10000 = 33750, or 3.375.
    return Fixed4::fromRaw(divRound(static_cast<Int128>(a.raw()) * b.raw(), Fixed4::Scale));
}

Fixed4 operator/(Fixed4 a, Fixed4 b)
{
    if (b.raw() == 0)
        return {};
    // Scaling the dividend first keeps four decimals: 1 / 3 becomes 100000000 / 30000 = 3333, or
    // 0.3333.
    return Fixed4::fromRaw(divRound(static_cast<Int128>(a.raw()) * Fixed4::Scale, b.raw()));
}

} // namespace pos::db
