#pragma once

#include "reports/SheetModel.h"

#include <QColor>
#include <QFont>

namespace pos::reports {

// Fonts and colours of sheet cells as the screen and the printer draw them.
// The reports name "굴림체", a fixed-pitch Korean face; where it is missing
// the nearest installed fixed-pitch Hangul face stands in, so that column
// widths counted in characters still fit.
QString SheetFontFamily(const QString& face);
// The cell's font at its point size.
QFont SheetFont(const SheetCellFormat& format);
// 0x00BBGGRR as a colour; a system colour value reads as black.
QColor SheetColour(quint32 bgr);
// Horizontal alignment a cell is drawn with: general puts numbers right and text left.
Qt::Alignment SheetAlignment(const SheetCellFormat& format, bool isNumber);

} // namespace pos::reports
