#pragma once

#include <QString>

namespace pos::app {

// Where style, colour and size sit in a scanned product code: start
// (counted from 1) and length of each piece. A missing setting is 0, 0.
struct BarcodeLayout
{
    int styleStart = 0;
    int styleLength = 0;
    int colourStart = 0;
    int colourLength = 0;
    int sizeStart = 0;
    int sizeLength = 0;
};

// The store's tax settings from its partner row.
struct StoreTaxSettings
{
    QString 단수구분;   // rounding kind
    QString 부가세구분; // VAT kind
    QString 부가세처리; // VAT handling
};

// What every screen knows about the signed-on store. Filled by the sign-on
// dialog and the sales screen's show steps; read-only for every other screen.
struct SessionContext
{
    QString StoreCode;
    QString StoreName;
    QString WorkDate;    // yyyymmdd
    QString ClosingDate; // yyyymmdd: the earliest date still open for registration
    BarcodeLayout barcodeLayout;
    StoreTaxSettings tax;
    QString SlipNumber; // "0001"
};

struct ProductCodeParts
{
    QString normalized; // the text to write back into the input box
    QString style;      // 품번
    QString colour;     // 색상
    QString size;       // 사이즈
};

// Normalises a scanned product code and cuts style, colour and size out of it:
// a 12-character code (blanks aside) gets "M" in front; a blank in 9th place
// becomes "." and characters beyond the 13th are dropped; pieces are cut by
// the layout, colour and size trimmed, the style trimmed only when asked
// (the sales screen trims it, the stock screens use it as cut).
ProductCodeParts SplitProductCode(const QString& text, const BarcodeLayout& layout, bool trimStyle);

// Reads a layout setting ("0108": start 01, length 08); an empty value is
// start 0, length 0. Returns false when the text is not four digits' worth
// of numbers.
bool ParseLayoutSetting(const QString& value, int* start, int* length);

} // namespace pos::app
