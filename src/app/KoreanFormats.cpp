#include "app/KoreanFormats.h"

#include <QRegularExpressionValidator>

#include <vector>

namespace pos::app {

namespace {

// 1588-, 1644-, 1800- style numbers of businesses.
bool isNationwide(const QString& d)
{
    return d.size() >= 2 && d[0] == QLatin1Char('1') &&
           (d[1] == QLatin1Char('5') || d[1] == QLatin1Char('6') || d[1] == QLatin1Char('8'));
}

// How many digits the first group of a number has: 2 for Seoul, 4 for a
// nationwide number, 3 for mobile and other areas; 0 while it cannot be told.
int firstGroup(const QString& d)
{
    if (isNationwide(d))
        return 4;
    if (!d.startsWith(QLatin1Char('0')) || d.size() < 2)
        return 0;
    return d[1] == QLatin1Char('2') ? 2 : 3;
}

// The lengths of the groups the digits are written in; empty when they are
// no Korean number (or too long for one).
std::vector<int> groups(const QString& d)
{
    const int first = firstGroup(d);
    const int n = static_cast<int>(d.size());
    if (first == 0)
        return {};
    if (n <= first)
        return {n};
    const int rest = n - first;
    if (isNationwide(d))
        return rest <= 4 ? std::vector<int>{first, rest} : std::vector<int>{};
    // The middle group has three digits until the number outgrows 3-4 (or 2-3-4).
    if (rest <= 3)
        return {first, rest};
    if (rest <= 7)
        return {first, 3, rest - 3};
    if (rest == 8)
        return {first, 4, 4};
    return {};
}

QString join(const QString& d, const std::vector<int>& lengths, bool maskMiddle)
{
    QStringList parts;
    int at = 0;
    for (size_t i = 0; i < lengths.size(); ++i) {
        const QString part = d.mid(at, lengths[i]);
        const bool middle = maskMiddle && lengths.size() == 3 && i == 1;
        parts << (middle ? QString(part.size(), QLatin1Char('*')) : part);
        at += lengths[i];
    }
    return parts.join(QLatin1Char('-'));
}

} // namespace

QString DigitsOf(const QString& text)
{
    QString d;
    for (const QChar c : text)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            d += c;
    return d;
}

QString FormatPhoneNumber(const QString& digits)
{
    const std::vector<int> g = groups(digits);
    return g.empty() ? digits : join(digits, g, false);
}

bool IsKoreanPhoneNumber(const QString& d)
{
    if (d.isEmpty() || DigitsOf(d) != d)
        return false;
    const qsizetype n = d.size();
    if (isNationwide(d))
        return n == 8;
    if (!d.startsWith(QLatin1Char('0')) || n < 2 || d[1] == QLatin1Char('0'))
        return false;
    if (d[1] == QLatin1Char('2'))
        return n == 9 || n == 10;
    return n == 10 || n == 11;
}

QString MaskPhoneNumber(const QString& digits)
{
    if (digits.isEmpty())
        return QString();
    if (IsKoreanPhoneNumber(digits))
        return join(digits, groups(digits), true);
    if (digits.size() <= 4)
        return QString(digits.size(), QLatin1Char('*'));
    return QString(digits.size() - 4, QLatin1Char('*')) + digits.right(4);
}

QString FormatPostcode(const QString& digits)
{
    return digits.size() == 6 ? digits.left(3) + QLatin1Char('-') + digits.mid(3) : digits;
}

PhoneEdit::PhoneEdit(QWidget* parent) : QLineEdit(parent)
{
    // Twelve digits at most (the column), with the hyphens between groups.
    setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9-]{0,14}")), this));
    setMaxLength(14);
    connect(this, &QLineEdit::textEdited, this, &PhoneEdit::regroup);
}

void PhoneEdit::setValue(const QString& digits)
{
    setText(FormatPhoneNumber(digits));
}

void PhoneEdit::regroup()
{
    // The cursor stays behind the same digit.
    const QString typed = text();
    const qsizetype digitsBefore = DigitsOf(typed.left(cursorPosition())).size();
    const QString digits = DigitsOf(typed).left(12);
    const QString shown = FormatPhoneNumber(digits);
    if (shown == typed)
        return;
    setText(shown);
    qsizetype pos = 0;
    for (qsizetype seen = 0; pos < shown.size() && seen < digitsBefore; ++pos)
        if (shown[pos].isDigit())
            ++seen;
    setCursorPosition(static_cast<int>(pos));
}

PostcodeEdit::PostcodeEdit(QWidget* parent) : QLineEdit(parent)
{
    // Five digits typed; the old form 135-090 as it is shown, or typed so.
    setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[0-9]{0,5}|[0-9]{3}-[0-9]{0,3}")), this));
    setMaxLength(7);
}

void PostcodeEdit::setValue(const QString& digits)
{
    setText(FormatPostcode(digits));
}

} // namespace pos::app
