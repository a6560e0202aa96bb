#pragma once

#include <QString>

#include <compare>
#include <cstdint>

namespace pos::db {

// A signed fixed-point number with four decimal places, held as a count of
// ten-thousandths. Money, rates and quantities travel in this type; products
// and quotients are rounded to four places, halves away from zero.
class Fixed4
{
public:
    static constexpr std::int64_t Scale = 10000;

    constexpr Fixed4() = default;
    static constexpr Fixed4 fromRaw(std::int64_t raw)
    {
        Fixed4 f;
        f.m_raw = raw;
        return f;
    }
    static constexpr Fixed4 fromInt(std::int64_t whole) { return fromRaw(whole * Scale); }

    // Parses "-1234.5678", " 12 ", "+3", ".5", "1e3". More than four decimals
    // round halves away from zero. Returns false (and leaves *out untouched)
    // for anything else, including an empty text.
    static bool parse(const QString& text, Fixed4* out);
    // As parse, but thousands separators are removed first and anything that
    // is not a number gives 0.
    static Fixed4 fromText(const QString& text);

    constexpr std::int64_t raw() const { return m_raw; }
    constexpr bool isZero() const { return m_raw == 0; }
    constexpr bool isNegative() const { return m_raw < 0; }
    constexpr bool isWhole() const { return m_raw % Scale == 0; }

    // Integer part, truncated toward zero.
    constexpr std::int64_t truncated() const { return m_raw / Scale; }
    // Nearest whole number, halves away from zero.
    std::int64_t rounded() const;
    Fixed4 truncatedValue() const { return fromInt(truncated()); }
    Fixed4 roundedValue() const { return fromInt(rounded()); }
    Fixed4 abs() const { return fromRaw(m_raw < 0 ? -m_raw : m_raw); }
    double toDouble() const { return static_cast<double>(m_raw) / Scale; }

    // "1234.5", "-3", "0.0001": no thousands separators, no trailing zeros.
    QString toPlainString() const;
    // Display formats: "#,##0" and "#,0" (thousands separators), "0", "00",
    // "0000" (at least that many digits). All round to a whole number, halves
    // away from zero. Any other pattern gives the plain text.
    QString format(const QString& pattern) const;

    friend constexpr Fixed4 operator+(Fixed4 a, Fixed4 b) { return fromRaw(a.m_raw + b.m_raw); }
    friend constexpr Fixed4 operator-(Fixed4 a, Fixed4 b) { return fromRaw(a.m_raw - b.m_raw); }
    friend constexpr Fixed4 operator-(Fixed4 a) { return fromRaw(-a.m_raw); }
    friend Fixed4 operator*(Fixed4 a, Fixed4 b);
    // Division by zero gives 0; callers that can meet a zero divisor check first.
    friend Fixed4 operator/(Fixed4 a, Fixed4 b);
    Fixed4& operator+=(Fixed4 b)
    {
        m_raw += b.m_raw;
        return *this;
    }
    Fixed4& operator-=(Fixed4 b)
    {
        m_raw -= b.m_raw;
        return *this;
    }
    friend constexpr auto operator<=>(Fixed4 a, Fixed4 b) = default;

private:
    std::int64_t m_raw = 0;
};

// Thousands-separated whole number, halves away from zero ("#,##0").
QString formatThousands(std::int64_t value);

} // namespace pos::db
