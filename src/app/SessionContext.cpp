/*
 * Cuts scanned product codes into style, colour and size, using positions that ParseLayoutSetting
 * reads from settings text.
 */
#include "app/SessionContext.h"

namespace pos::app {

namespace {

// Converts a start counted from 1 to Qt's index from 0. A start of 0, as for a missing setting,
// gives an empty piece; a piece running past the end is shortened.
QString cut(const QString& text, int start, int length)
{
    if (start < 1 || length <= 0 || start > text.size())
        return QString();
    return text.mid(start - 1, length);
}

} // namespace

ProductCodeParts SplitProductCode(const QString& input, const BarcodeLayout& layout, bool trimStyle)
{
    QString text = input;
    if (text.trimmed().size() == 12)
        text.prepend(QLatin1Char('M'));
    // Runs after the "M" is added, so the ninth place is counted with it: "ABCDEFGH 1234" becomes
    // "ABCDEFGH.1234".
    if (text.size() >= 9 && text[8] == QLatin1Char(' '))
        text = text.left(8) + QLatin1Char('.') + text.mid(9, 4);
    ProductCodeParts p;
    p.normalized = text;
    p.style = cut(text, layout.styleStart, layout.styleLength);
    if (trimStyle)
        p.style = p.style.trimmed();
    p.colour = cut(text, layout.colourStart, layout.colourLength).trimmed();
    p.size = cut(text, layout.sizeStart, layout.sizeLength).trimmed();
    return p;
}

bool ParseLayoutSetting(const QString& value, int* start, int* length)
{
    // A box left empty on the settings screen stores no value: the piece is
    // then cut as for a missing row.
    if (value.trimmed().isEmpty()) {
        *start = 0;
        *length = 0;
        return true;
    }
    bool okStart = false;
    bool okLength = false;
    const int s = value.mid(0, 2).toInt(&okStart);
    const int l = value.mid(2, 2).toInt(&okLength);
    // The outputs are written only once both numbers are read, so a failure leaves the caller's
    // values unchanged.
    if (!okStart || !okLength)
        return false;
    *start = s;
    *length = l;
    return true;
}

} // namespace pos::app
