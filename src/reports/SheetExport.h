#pragma once

#include "reports/ReportChart.h"

#include <QByteArray>
#include <QPageLayout>
#include <QString>

class QPagedPaintDevice;

namespace pos::reports {

class SheetModel;

// What a printed or exported sheet carries besides its cells.
struct SheetDocumentInfo
{
    QString title;       // "일일 매장 정산서 [ POS2010R ]"
    QString subtitle;    // store and date, printed under the title
    QString sheetName;   // the worksheet's name in a workbook
    ReportChart chart{}; // printed on a page of its own after the sheet; empty: none
};

// True for a text a spreadsheet would run as a formula: one beginning with
// =, +, -, @, a tab or a carriage return, unless the whole text is a plain
// number ("-1,000", "+3", "-0.5"), which a spreadsheet reads as that number.
bool OpensAsFormula(const QString& text);

// The sheet as CSV: UTF-8 with a byte-order mark; a line with the column
// headings as the sheet shows them above its columns (its own text or the
// column letter); then one line per row 1..MaxRow, cells 1..MaxCol as shown.
// Cells with a comma, quote or line break are quoted. A text cell (headings
// included) that OpensAsFormula gets a leading apostrophe, so a spreadsheet
// shows it as text; number cells, negative ones included, stay numbers.
QByteArray SheetCsv(const SheetModel& sheet);
bool WriteSheetCsv(const SheetModel& sheet, const QString& path, QString* error);
// A workbook of one worksheet: number cells as numbers with their format,
// text as string cells (never a formula, whatever it begins with), fonts,
// alignment, borders and column widths carried over.
bool WriteSheetXlsx(const SheetModel& sheet, const QString& path, const SheetDocumentInfo& info,
                    QString* error);
// The printed pages as a PDF file.
bool WriteSheetPdf(const SheetModel& sheet, const QString& path, const SheetDocumentInfo& info,
                   QString* error);
// By the file's extension: .csv, .xlsx or .pdf.
bool ExportSheet(const SheetModel& sheet, const QString& path, const SheetDocumentInfo& info, QString* error);
bool IsSheetExportPath(const QString& path);

// Portrait unless the sheet is too wide for it.
QPageLayout::Orientation SheetPageOrientation(const SheetModel& sheet);
// Draws the sheet page by page on a printer or PDF writer: title on the first
// page, column headings on every page when the sheet has its own, page
// numbers at the foot. Columns too wide for a page shrink to fit when they
// nearly fit, else continue on further pages. A chart in `info` follows on a
// page of its own.
bool PaintSheet(const SheetModel& sheet, QPagedPaintDevice* device, const SheetDocumentInfo& info,
                QString* error);

} // namespace pos::reports
