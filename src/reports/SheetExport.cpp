/*
 * Turns a SheetModel into CSV bytes, a workbook or painted pages, reading the model and never
 * changing it. ExportSheet picks the writer by the path's suffix; the PDF writer sets up an A4
 * page and hands over to PaintSheet, which draws on other paged devices just as well. Page drawing
 * and the choice of orientation share one column layout, so both measure the sheet alike. The
 * model's style ids serve as keys for fonts and workbook formats, so a look is built once per
 * document rather than once per cell. Failures found along the way return false with a message in
 * *error, so that pointer must not be null.
 */
#include "reports/SheetExport.h"

#include "reports/ReportChartView.h"
#include "reports/SheetFonts.h"
#include "reports/SheetModel.h"

#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QHash>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QSaveFile>

#ifdef POS_HAVE_XLSXWRITER
#include <xlsxwriter.h>
#endif

#include <algorithm>
#include <vector>

using namespace pos::db;

namespace pos::reports {

namespace {

// A plain number written as text: a sign, digits (thousands grouped with
// commas or not) and a decimal part. A spreadsheet reads it as that number,
// never as a formula.
bool isPlainNumber(const QString& text)
{
    // Grouping has to be regular: "1,000" and "-0.5" match, while "1,00", ".5", "5." and an empty
    // text do not.
    static const QRegularExpression number(QStringLiteral("^[+-]?(\\d{1,3}(,\\d{3})+|\\d+)(\\.\\d+)?$"));
    return number.match(text).hasMatch();
}

// Quotes a field only when it holds a comma, quote or line break; other text comes back unchanged.
// A quote inside is doubled, so A "B" becomes "A ""B""".
QString csvField(const QString& text)
{
    if (!text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"')) &&
        !text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r')))
        return text;
    QString quoted = text;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

// A text cell as CSV. One a spreadsheet would run as a formula gets the
// apostrophe that makes it text; so does one beginning with "+" (a telephone
// number such as +8221234567, which would lose its sign as a number). Digits
// a spreadsheet would read as a number and change, a leading zero dropped (a
// telephone number, a postcode) or digits past the fifteenth rounded, go in
// as the text constant ="0212345678", which shows as it is.
QString csvTextField(const QString& text)
{
    static const QRegularExpression digits(QStringLiteral("^\\d+$"));
    // A single "0" has nothing to lose and goes in as it is, as does "12345"; "007" and a run of
    // sixteen digits take the text constant. That constant is returned without passing through
    // csvField, which would double its quotes.
    if (digits.match(text).hasMatch() && (text.size() > 15 || (text.size() > 1 && text.front() == u'0')))
        return QStringLiteral("=\"%1\"").arg(text);
    // OpensAsFormula lets "+3" through as a plain number, so the plus sign needs its own test
    // here.
    const bool guard = OpensAsFormula(text) || text.startsWith(QLatin1Char('+'));
    // The apostrophe goes on before the quoting and so ends up inside the quotes: =A,B is written
    // as "'=A,B".
    return csvField(guard ? QLatin1Char('\'') + text : text);
}

// A number cell as CSV: the figure as the cell shows it (its format's
// decimals), without thousands separators or quotes, so that a spreadsheet
// reads it as that number.
QString csvNumberField(const QString& shown)
{
    QString plain = shown;
    // Commas are taken out of a copy. "1,234.50" becomes 1234.50, but a figure whose format adds
    // other characters, such as "1,234%", fails the test and goes out as shown, quoted for its
    // comma.
    plain.remove(QLatin1Char(','));
    return isPlainNumber(plain) ? plain : csvField(shown);
}

QString cannotWrite(const QString& path, const QString& reason)
{
    return QStringLiteral("파일을 쓸 수 없습니다: %1 (%2)").arg(path, reason);
}

// Opens the target once for writing so that a bad path fails with the
// system's own reason before any work is done.
[[maybe_unused]] bool probeWritable(const QString& path, QString* error)
{
    // WriteSheetXlsx is the sole caller, and it calls this only when the library is built in,
    // hence maybe_unused. The QFile closes itself on return, so the workbook library finds the
    // path free.
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly)) {
        *error = cannotWrite(path, f.errorString());
        return false;
    }
    return true;
}

#ifdef POS_HAVE_XLSXWRITER
// The sheet keeps blue in the high byte and the library wants red there: 0x000000FF, a full red,
// becomes 0xFF0000.
lxw_color_t rgbOf(quint32 bgr)
{
    const QColor c = SheetColour(bgr);
    return static_cast<lxw_color_t>((c.red() << 16) | (c.green() << 8) | c.blue());
}

// Style 1 is thin and anything above it medium; zero and negative styles draw no line.
uint8_t xlsxBorder(int style)
{
    return style <= 0 ? LXW_BORDER_NONE : style == 1 ? LXW_BORDER_THIN : LXW_BORDER_MEDIUM;
}

// Builds a new workbook format from a cell's style. The workbook owns the result and frees it in
// workbook_close, so callers keep the pointer only until then. Each call adds another format to
// the book, which is why WriteSheetXlsx caches them by style id.
lxw_format* xlsxFormat(lxw_workbook* book, const SheetCellFormat& f)
{
    lxw_format* x = workbook_add_format(book);
    format_set_font_name(x, f.fontName.toUtf8().constData());
    // A size of zero or less falls back to 10 points, the size a default SheetCellFormat has.
    format_set_font_size(x, f.fontSize > 0 ? f.fontSize : 10);
    if (f.bold)
        format_set_bold(x);
    if (f.italic)
        format_set_italic(x);
    if (f.underline)
        format_set_underline(x, LXW_UNDERLINE_SINGLE);
    if (f.strikeout)
        format_set_font_strikeout(x);
    // Black (0) is already the default. A value with its high byte set, such as kKeepColour, names
    // a system colour and is no RGB value, so the text keeps the default colour there too.
    if (f.fontColour != 0 && !(f.fontColour & 0xFF000000u))
        format_set_font_color(x, rgbOf(f.fontColour));
    if (!f.numberFormat.isEmpty())
        format_set_num_format(x, f.numberFormat.toUtf8().constData());
    switch (f.hAlign) {
    case SheetHAlign::Left:
        format_set_align(x, LXW_ALIGN_LEFT);
        break;
    case SheetHAlign::Center:
        format_set_align(x, LXW_ALIGN_CENTER);
        break;
    case SheetHAlign::Right:
        format_set_align(x, LXW_ALIGN_RIGHT);
        break;
    // With nothing set, the spreadsheet itself puts numbers right and text left, which is what
    // General means.
    case SheetHAlign::General:
        break;
    }
    switch (f.vAlign) {
    case SheetVAlign::Top:
        format_set_align(x, LXW_ALIGN_VERTICAL_TOP);
        break;
    case SheetVAlign::Center:
        format_set_align(x, LXW_ALIGN_VERTICAL_CENTER);
        break;
    // Bottom is the workbook format's own default.
    case SheetVAlign::Bottom:
        break;
    }
    if (f.wrap)
        format_set_text_wrap(x);
    // The library takes angles from -90 to 90 degrees; the clamp brings others to the nearest end,
    // so 120 becomes 90.
    if (f.orientation != 0)
        format_set_rotation(x, static_cast<int16_t>(std::clamp(f.orientation, -90, 90)));
    // Pairs each edge with the library's two setters for that side, so one loop serves all four.
    // The edges are references into f and hold no copies.
    const struct
    {
        const SheetEdge& edge;
        void (*style)(lxw_format*, uint8_t);
        void (*colour)(lxw_format*, lxw_color_t);
    } edges[] = {{f.left, format_set_left, format_set_left_color},
                 {f.right, format_set_right, format_set_right_color},
                 {f.top, format_set_top, format_set_top_color},
                 {f.bottom, format_set_bottom, format_set_bottom_color}};
    for (const auto& e : edges) {
        if (e.edge.style > 0) {
            e.style(x, xlsxBorder(e.edge.style));
            e.colour(x, rgbOf(e.edge.colour));
        }
    }
    if (f.shaded) {
        format_set_pattern(x, LXW_PATTERN_SOLID);
        format_set_bg_color(x, 0xD9D9D9);
    }
    return x;
}

// A text cell that shows a date: "2026/12/15", or the eight digits
// "20261215" in a column of dates (a heading with 일자, or ending in 일 such
// as 생년월일); a valid calendar date either way.
bool shownDate(const SheetModel& sheet, int row, int col, lxw_datetime* out)
{
    static const QRegularExpression slashed(QStringLiteral("^(\\d{4})/(\\d{2})/(\\d{2})$"));
    static const QRegularExpression digits(QStringLiteral("^(\\d{4})(\\d{2})(\\d{2})$"));
    // On every false return *out is left as it was, so the caller may use it only after true.
    if (sheet.isEmpty(row, col))
        return false;
    const QString text = sheet.text(row, col);
    QRegularExpressionMatch m = slashed.match(text);
    if (!m.hasMatch()) {
        // Eight digits alone could be any code or number, so the column's heading has to say they
        // are a date. The slashed form is clear enough without it.
        const QString heading = sheet.columnHeading(col);
        if (!heading.contains(QStringLiteral("일자")) && !heading.endsWith(QStringLiteral("일")))
            return false;
        m = digits.match(text);
        if (!m.hasMatch())
            return false;
    }
    const QDate d(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    // Digits in the right places can still be no date: "2026/02/30" stops here and the caller
    // writes it as text.
    if (!d.isValid())
        return false;
    *out = lxw_datetime{d.year(), d.month(), d.day(), 0, 0, 0};
    return true;
}

#endif

// Page geometry of one printed sheet, in device pixels before scaling.
struct PrintLayout
{
    std::vector<int> columns; // sheet columns in print order (hidden ones left out)
    // Runs parallel to columns: widths[i] belongs to sheet column columns[i], with the padding on
    // both sides counted in.
    std::vector<double> widths;
    double rowHeight = 0;
    double padding = 0;
    // layoutFor leaves this at 1; PaintSheet lowers it when the sheet is to shrink to the page.
    double scale = 1;
};

// Measures the sheet in the device's own pixels. Character width and row height come from the
// default cell font, whatever fonts the cells use, so all rows are equally high and a column of
// width 2560 has room for ten digits plus padding.
PrintLayout layoutFor(const SheetModel& sheet, const QPaintDevice* device)
{
    PrintLayout l;
    const QFontMetricsF fm(SheetFont(SheetCellFormat{}), const_cast<QPaintDevice*>(device));
    const double pt = device->logicalDpiY() / 72.0;
    const double charWidth = fm.horizontalAdvance(QLatin1Char('0'));
    l.padding = 3 * pt;
    l.rowHeight = fm.height() + 5 * pt;
    for (int c = 1; c <= sheet.maxCol(); ++c) {
        const int w = sheet.columnWidth(c);
        // A width of zero hides a column from print. Skipping it here is why the printing code
        // goes through l.columns and never counts sheet columns directly.
        if (w <= 0)
            continue;
        l.columns.push_back(c);
        l.widths.push_back(w / 256.0 * charWidth + 2 * l.padding);
    }
    return l;
}

double totalWidth(const PrintLayout& l)
{
    double sum = 0;
    for (double w : l.widths)
        sum += w;
    return sum;
}

// Paints one cell in layers: shading, pale grid line, text, then the style's own borders, which
// must come last to cover the grid line. `fonts` keeps one font per styleId, so the same id must
// always come with the same format. The painter is left with whatever pen and font were used last.
void drawCell(QPainter& p, const QRectF& rect, const SheetCellFormat& f, const QString& text, bool isNumber,
              double padding, double pt, QHash<int, QFont>& fonts, int styleId)
{
    if (f.shaded)
        p.fillRect(rect, QColor(0xD9, 0xD9, 0xD9));
    p.setPen(QPen(QColor(0xD8, 0xD8, 0xD8), 0.3 * pt));
    p.drawRect(rect);
    if (!text.isEmpty()) {
        auto it = fonts.find(styleId);
        if (it == fonts.end())
            it = fonts.insert(styleId, SheetFont(f));
        p.setFont(it.value());
        p.setPen(SheetColour(f.fontColour));
        const QRectF inner = rect.adjusted(padding, 0, -padding, 0);
        int flags = static_cast<int>(SheetAlignment(f, isNumber));
        if (f.wrap)
            flags |= Qt::TextWordWrap;
        // The clip keeps long text out of the neighbouring cells. Restoring lifts it before the
        // borders are drawn, since a line centred on the cell's edge would otherwise lose its
        // outer half.
        p.save();
        p.setClipRect(rect);
        p.drawText(inner, flags, text);
        p.restore();
    }
    auto edge = [&](const SheetEdge& e, QPointF a, QPointF b) {
        if (e.style <= 0)
            return;
        // Widths are given in points and multiplied by pt, so a thin line is 0.75 points at any
        // resolution.
        p.setPen(QPen(SheetColour(e.colour), (e.style == 1 ? 0.75 : 1.6) * pt));
        p.drawLine(a, b);
    };
    edge(f.left, rect.topLeft(), rect.bottomLeft());
    edge(f.right, rect.topRight(), rect.bottomRight());
    edge(f.top, rect.topLeft(), rect.topRight());
    edge(f.bottom, rect.bottomLeft(), rect.bottomRight());
}

} // namespace

// CSV ------------------------------------------------------------------------

bool OpensAsFormula(const QString& text)
{
    // front() below needs at least one character.
    if (text.isEmpty())
        return false;
    switch (text.front().unicode()) {
    case u'=':
    case u'@':
    case u'\t':
    case u'\r':
        return true;
    case u'+':
    case u'-':
        // A sign starts either a number or a formula: "-1,000" gives false, "-1+2" and "-abc" give
        // true.
        return !isPlainNumber(text);
    default:
        return false;
    }
}

QByteArray SheetCsv(const SheetModel& sheet)
{
    // The byte-order mark tells a spreadsheet the file is UTF-8, so Hangul is
    // not read in the system's code page.
    QString out(QChar(0xFEFF));
    // Columns of width zero are written too, unlike in print, so a line has maxCol fields whatever
    // the widths.
    for (int c = 1; c <= sheet.maxCol(); ++c) {
        if (c > 1)
            out += QLatin1Char(',');
        out += csvTextField(sheet.columnHeading(c));
    }
    out += QLatin1Char('\n');
    for (int r = 1; r <= sheet.maxRow(); ++r) {
        for (int c = 1; c <= sheet.maxCol(); ++c) {
            if (c > 1)
                out += QLatin1Char(',');
            // The number test decides which guard applies: a negative figure stays a number, while
            // text beginning with a minus may get an apostrophe. Empty text passes through as an
            // empty field.
            out += sheet.isNumber(r, c) ? csvNumberField(sheet.text(r, c)) : csvTextField(sheet.text(r, c));
        }
        out += QLatin1Char('\n');
    }
    return out.toUtf8();
}

bool WriteSheetCsv(const SheetModel& sheet, const QString& path, QString* error)
{
    // QSaveFile writes to a temporary file and puts it in place on commit, so a failed export
    // leaves an existing file at the path as it was.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly)) {
        *error = cannotWrite(path, f.errorString());
        return false;
    }
    // The result needs no check here: QSaveFile remembers a failed write and commit then returns
    // false.
    f.write(SheetCsv(sheet));
    if (!f.commit()) {
        *error = cannotWrite(path, f.errorString());
        return false;
    }
    return true;
}

// XLSX -----------------------------------------------------------------------

bool WriteSheetXlsx(const SheetModel& sheet, const QString& path, const SheetDocumentInfo& info,
                    QString* error)
{
#ifndef POS_HAVE_XLSXWRITER
    // Without the library the function keeps its signature and reports the reason, so callers need
    // no #ifdef.
    Q_UNUSED(sheet);
    Q_UNUSED(info);
    *error = cannotWrite(path, QStringLiteral("XLSX 저장 기능 없이 만든 프로그램입니다"));
    return false;
#else
    // The library writes the file only in workbook_close; without this probe a bad path would show
    // up after all cells had been gone through.
    if (!probeWritable(path, error))
        return false;
    const QByteArray file = QFile::encodeName(path);
    lxw_workbook* book = workbook_new(file.constData());
    if (!book) {
        *error = cannotWrite(path, QStringLiteral("메모리가 부족합니다"));
        return false;
    }
    // Kept in a named variable because props points into its bytes and the title cell below uses
    // them again.
    QByteArray title = info.title.toUtf8();
    lxw_doc_properties props{};
    props.title = title.data();
    workbook_set_properties(book, &props);
    // Excel allows a worksheet name 31 characters at most, so a longer one is cut.
    const QString name = info.sheetName.isEmpty() ? QStringLiteral("Sheet1") : info.sheetName.left(31);
    lxw_worksheet* ws = workbook_add_worksheet(book, name.toUtf8().constData());

    // Sheet columns count from 1 and the library's from 0. Widths go from 1/256 of a character to
    // whole characters: 2560 becomes 10.
    for (int c = 1; c <= sheet.maxCol(); ++c)
        worksheet_set_column(ws, static_cast<lxw_col_t>(c - 1), static_cast<lxw_col_t>(c - 1),
                             sheet.columnWidth(c) / 256.0, nullptr);

    // The report's title, then its store and period, above the sheet and a blank row.
    lxw_row_t offset = 0;
    if (!info.title.isEmpty()) {
        lxw_format* titleFormat = workbook_add_format(book);
        format_set_bold(titleFormat);
        format_set_font_size(titleFormat, 14);
        worksheet_write_string(ws, offset++, 0, title.constData(), titleFormat);
    }
    if (!info.subtitle.isEmpty())
        worksheet_write_string(ws, offset++, 0, info.subtitle.toUtf8().constData(), nullptr);
    // With title and subtitle in rows 0 and 1, this leaves row 2 blank and offset at 3. Own
    // headings then take row 3, and sheet row 1 lands in row 4, counted from 0.
    if (offset > 0)
        ++offset;

    // Own column headings go above the cells, on every printed page.
    if (sheet.hasColumnHeadings()) {
        lxw_format* head = workbook_add_format(book);
        format_set_bold(head);
        format_set_align(head, LXW_ALIGN_CENTER);
        format_set_bottom(head, LXW_BORDER_THIN);
        format_set_pattern(head, LXW_PATTERN_SOLID);
        format_set_bg_color(head, 0xE8E8E8);
        for (int c = 1; c <= sheet.maxCol(); ++c)
            worksheet_write_string(ws, offset, static_cast<lxw_col_t>(c - 1),
                                   sheet.columnHeading(c).toUtf8().constData(), head);
        worksheet_repeat_rows(ws, offset, offset);
        ++offset;
    }
    // Keeps in view all rows above the first cell row, title included, along with the sheet's
    // fixed leading columns.
    if (offset > 0 || sheet.fixedCols() > 0)
        worksheet_freeze_panes(ws, offset, static_cast<lxw_col_t>(sheet.fixedCols()));

    QHash<int, lxw_format*> formats;
    // Kept apart from formats because one style id can serve both dates and ordinary text, and the
    // date format replaces the style's number format.
    QHash<int, lxw_format*> dateFormats;
    // Style 0 is what a new column's rows start with. Its cells are written with a null format,
    // and its empty cells are not written at all.
    const int plain = 0;
    for (int r = 1; r <= sheet.maxRow(); ++r) {
        const lxw_row_t row = static_cast<lxw_row_t>(r - 1) + offset;
        for (int c = 1; c <= sheet.maxCol(); ++c) {
            const lxw_col_t col = static_cast<lxw_col_t>(c - 1);
            const int id = sheet.styleId(r, c);
            lxw_format* fmt = nullptr;
            if (id != plain) {
                auto it = formats.find(id);
                if (it == formats.end())
                    it = formats.insert(id, xlsxFormat(book, sheet.style(id)));
                fmt = it.value();
            }
            // Text goes in as a string cell, which a spreadsheet shows as it
            // is: "=..." or "-..." typed into a customer's name never runs.
            lxw_datetime day{};
            // Numbers are tested first, so a number cell holding 20261215 stays a number even
            // under a date heading; shownDate sees only the others.
            if (sheet.isNumber(r, c)) {
                worksheet_write_number(ws, row, col, sheet.number(r, c), fmt);
            } else if (shownDate(sheet, r, c, &day)) {
                // A date the sheet shows goes in as a date, in the sheet's own form.
                auto it = dateFormats.find(id);
                if (it == dateFormats.end()) {
                    lxw_format* d =
                        id != plain ? xlsxFormat(book, sheet.style(id)) : workbook_add_format(book);
                    // Set after xlsxFormat so that it overrides any number format the style
                    // brought along.
                    format_set_num_format(d, "yyyy/mm/dd");
                    it = dateFormats.insert(id, d);
                }
                worksheet_write_datetime(ws, row, col, &day, it.value());
            } else if (!sheet.isEmpty(r, c))
                worksheet_write_string(ws, row, col, sheet.text(r, c).toUtf8().constData(), fmt);
            else if (fmt)
                worksheet_write_blank(ws, row, col, fmt);
        }
    }
    // Printed on A4, one page across (as many down as it takes), lying where
    // the sheet is wider than a standing page.
    worksheet_set_paper(ws, 9);
    worksheet_fit_to_pages(ws, 1, 0);
    if (SheetPageOrientation(sheet) == QPageLayout::Landscape)
        worksheet_set_landscape(ws);
    // Writes the file and frees the book with its worksheet and formats, so none of those pointers
    // may be used from here on, whatever the result.
    const lxw_error rc = workbook_close(book);
    if (rc != LXW_NO_ERROR) {
        *error = cannotWrite(path, QString::fromUtf8(lxw_strerror(rc)));
        return false;
    }
    return true;
#endif
}

// Printing and PDF --------------------------------------------------------------

QPageLayout::Orientation SheetPageOrientation(const SheetModel& sheet)
{
    // Lay the columns out at 72 dots per inch, so that widths come in points,
    // and compare with an A4 portrait page inside 12 mm margins. A sheet up to
    // a tenth wider still prints upright, slightly shrunk.
    QImage points(1, 1, QImage::Format_RGB32);
    points.setDotsPerMeterX(qRound(72 / 0.0254));
    points.setDotsPerMeterY(qRound(72 / 0.0254));
    // A4 is 210 mm wide, less 12 mm on each side: 186 mm, or about 527 points. With the tenth
    // allowed on top the limit is about 580, so a sheet of 560 points stands and one of 600 lies.
    // The margins must match those WriteSheetPdf sets.
    const double portrait = (210 - 24) / 25.4 * 72;
    return totalWidth(layoutFor(sheet, &points)) > portrait * 1.1 ? QPageLayout::Landscape
                                                                  : QPageLayout::Portrait;
}

bool PaintSheet(const SheetModel& sheet, QPagedPaintDevice* device, const SheetDocumentInfo& info,
                QString* error)
{
    QPainter p;
    if (!p.begin(device)) {
        *error = QStringLiteral("인쇄를 시작할 수 없습니다.");
        return false;
    }
    // Device pixels per point, about 4.17 at 300 dpi; the fixed gaps and line widths below are
    // multiples of it.
    const double pt = device->logicalDpiY() / 72.0;
    const QSizeF page = device->pageLayout().paintRectPixels(device->logicalDpiX()).size();
    PrintLayout l = layoutFor(sheet, device);

    // A sheet a little too wide shrinks to the page; a much wider one continues on more pages.
    const double wide = totalWidth(l);
    // Shrinking stops at 0.7 of full size. On a page 1000 wide, a sheet of 1250 is drawn at 0.8;
    // one of 1500 would need less than 0.7, so it keeps its size and is split by columns.
    if (wide > page.width() && wide * 0.7 <= page.width())
        l.scale = page.width() / wide;
    // The painter is scaled, so positions are worked out in unscaled units: at 0.8 a page 1000
    // wide offers 1250.
    const double availWidth = page.width() / l.scale;
    const double availHeight = page.height() / l.scale;

    std::vector<std::pair<size_t, size_t>> groups; // [first, last) indices into l.columns
    for (size_t i = 0; i < l.columns.size();) {
        size_t j = i;
        double used = 0;
        // The first column of a group is taken whatever its width; otherwise a column wider than
        // the page would never be placed and the loop would not end. Widths of 400, 400 and 400 on
        // 1000 give the groups [0,2) and [2,3).
        while (j < l.columns.size() && (j == i || used + l.widths[j] <= availWidth))
            used += l.widths[j++];
        groups.emplace_back(i, j);
        i = j;
    }
    // A sheet whose columns are all hidden still gets its pages, with title and page number.
    if (groups.empty())
        groups.emplace_back(0, 0);

    QFont titleFont = SheetFont(SheetCellFormat{});
    titleFont.setPointSize(14);
    titleFont.setBold(true);
    QFont smallFont = SheetFont(SheetCellFormat{});
    smallFont.setPointSize(9);
    // Measured against the device, so that the heights are in its pixels and not the screen's.
    const QFontMetricsF titleMetrics(titleFont, device);
    const QFontMetricsF smallMetrics(smallFont, device);
    const double titleHeight = info.title.isEmpty() && info.subtitle.isEmpty()
                                   ? 0
                                   : titleMetrics.height() + smallMetrics.height() + 10 * pt;
    const bool headings = sheet.hasColumnHeadings();
    const double headingHeight = headings ? l.rowHeight : 0;
    const double footHeight = smallMetrics.height() + 6 * pt;
    // At least one row per page, even where title, headings and foot leave no room; this also
    // keeps the division by otherRows below from meeting zero.
    const int firstRows =
        std::max(1, static_cast<int>((availHeight - titleHeight - headingHeight - footHeight) / l.rowHeight));
    const int otherRows =
        std::max(1, static_cast<int>((availHeight - headingHeight - footHeight) / l.rowHeight));
    const int rows = sheet.maxRow();
    // Rounds up the pages needed after the first. With 100 rows, 40 on the first page and 45 on
    // others: 1 + (60 + 44) / 45 = 3 pages, holding 40, 45 and 15 rows.
    const int chunks = rows <= firstRows ? 1 : 1 + (rows - firstRows + otherRows - 1) / otherRows;
    const bool chartPage = !info.chart.isEmpty();
    // Worked out before drawing because each foot shows the total: 3 chunks of rows for 2 column
    // groups and a chart make 7.
    const int pages = chunks * static_cast<int>(groups.size()) + (chartPage ? 1 : 0);

    QHash<int, QFont> fonts;
    SheetCellFormat headingFormat;
    headingFormat.bold = true;
    headingFormat.hAlign = SheetHAlign::Center;
    headingFormat.shaded = true;
    headingFormat.bottom = SheetEdge{1, 0};
    int pageNo = 0;
    // All rows of one column group are printed before the next group starts, so the pages of a
    // group follow one another.
    for (const auto& group : groups) {
        int nextRow = 1;
        for (int chunk = 0; chunk < chunks; ++chunk) {
            // begin() has already opened the first page, so a new one is asked for only from the
            // second on.
            if (pageNo > 0 && !device->newPage()) {
                *error = QStringLiteral("새 쪽을 시작할 수 없습니다.");
                return false;
            }
            ++pageNo;
            // The transform carries over from page to page; without the reset each page would be
            // scaled on top of the last.
            p.resetTransform();
            p.scale(l.scale, l.scale);
            double y = 0;
            if (pageNo == 1 && titleHeight > 0) {
                p.setPen(Qt::black);
                p.setFont(titleFont);
                p.drawText(QRectF(0, 0, availWidth, titleMetrics.height()),
                           Qt::AlignHCenter | Qt::AlignVCenter, info.title);
                p.setFont(smallFont);
                p.drawText(QRectF(0, titleMetrics.height() + 4 * pt, availWidth, smallMetrics.height()),
                           Qt::AlignRight | Qt::AlignVCenter, info.subtitle);
                y = titleHeight;
            }
            if (headings) {
                double x = 0;
                for (size_t i = group.first; i < group.second; ++i) {
                    // Style ids index the model's style list and are never negative, so -1 gives
                    // the heading font a cache entry of its own.
                    drawCell(p, QRectF(x, y, l.widths[i], l.rowHeight), headingFormat,
                             sheet.columnHeading(l.columns[i]), false, l.padding, pt, fonts, -1);
                    x += l.widths[i];
                }
                y += headingHeight;
            }
            // Each group's first page holds firstRows rows, even where no title is drawn, so that
            // pages to be laid side by side break at the same rows.
            const int count = chunk == 0 ? firstRows : otherRows;
            const int lastRow = std::min(rows, nextRow + count - 1);
            for (int r = nextRow; r <= lastRow; ++r) {
                double x = 0;
                for (size_t i = group.first; i < group.second; ++i) {
                    const int c = l.columns[i];
                    const int id = sheet.styleId(r, c);
                    drawCell(p, QRectF(x, y, l.widths[i], l.rowHeight), sheet.style(id), sheet.text(r, c),
                             sheet.isNumber(r, c), l.padding, pt, fonts, id);
                    x += l.widths[i];
                }
                y += l.rowHeight;
            }
            nextRow = lastRow + 1;
            // drawCell leaves its own pen and font on the painter, so both are set again for the
            // foot.
            p.setPen(Qt::black);
            p.setFont(smallFont);
            p.drawText(QRectF(0, availHeight - footHeight, availWidth, footHeight),
                       Qt::AlignHCenter | Qt::AlignBottom,
                       QStringLiteral("- %1 / %2 -").arg(pageNo).arg(pages));
        }
    }
    if (chartPage) {
        // The chart on a page of its own, under the report's title, as wide as the page allows.
        if (!device->newPage()) {
            *error = QStringLiteral("새 쪽을 시작할 수 없습니다.");
            return false;
        }
        ++pageNo;
        // The chart page is drawn unscaled, which is why page.width() and page.height() are used
        // here in place of availWidth and availHeight.
        p.resetTransform();
        p.setPen(Qt::black);
        p.setFont(titleFont);
        const QRectF titleRect(0, 0, page.width(), titleMetrics.height());
        p.drawText(titleRect, Qt::AlignHCenter | Qt::AlignVCenter, info.title);
        const double top = titleMetrics.height() + 8 * pt;
        const double bottom = page.height() - footHeight;
        // The chart fills the room between title and foot but is never higher than 0.7 of its
        // width: on a page 2000 wide with 2700 free it is 1400 high.
        const double height = std::min(bottom - top, page.width() * 0.7);
        PaintChart(p, QRectF(0, top, page.width(), height), info.chart);
        p.setPen(Qt::black);
        p.setFont(smallFont);
        p.drawText(QRectF(0, page.height() - footHeight, page.width(), footHeight),
                   Qt::AlignHCenter | Qt::AlignBottom, QStringLiteral("- %1 / %2 -").arg(pageNo).arg(pages));
    }
    return p.end();
}

bool WriteSheetPdf(const SheetModel& sheet, const QString& path, const SheetDocumentInfo& info,
                   QString* error)
{
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly)) {
        *error = cannotWrite(path, f.errorString());
        return false;
    }
    {
        // The writer has a block of its own so that it is done with f before commit closes and
        // renames the file.
        QPdfWriter pdf(&f);
        pdf.setTitle(info.title);
        pdf.setCreator(QStringLiteral("POS"));
        // Sets the dpi from which PaintSheet derives all its sizes. This and the page layout must
        // be in place before painting begins.
        pdf.setResolution(300);
        pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), SheetPageOrientation(sheet),
                                      QMarginsF(12, 12, 12, 12), QPageLayout::Millimeter));
        if (!PaintSheet(sheet, &pdf, info, error)) {
            // Drops the half-written pages and leaves an existing file at the path alone.
            // PaintSheet has already set the message on its own error returns.
            f.cancelWriting();
            return false;
        }
    }
    if (!f.commit()) {
        *error = cannotWrite(path, f.errorString());
        return false;
    }
    return true;
}

// Accepts the same suffixes as ExportSheet, in any case ("Report.PDF"); a format added to one must
// be added to the other.
bool IsSheetExportPath(const QString& path)
{
    const QString ext = QFileInfo(path).suffix().toLower();
    return ext == QLatin1String("csv") || ext == QLatin1String("xlsx") || ext == QLatin1String("pdf");
}

// CSV takes cells and headings only. Title and subtitle from `info` go into the workbook and the
// PDF, and its chart into the PDF alone.
bool ExportSheet(const SheetModel& sheet, const QString& path, const SheetDocumentInfo& info, QString* error)
{
    const QString ext = QFileInfo(path).suffix().toLower();
    if (ext == QLatin1String("csv"))
        return WriteSheetCsv(sheet, path, error);
    if (ext == QLatin1String("xlsx"))
        return WriteSheetXlsx(sheet, path, info, error);
    if (ext == QLatin1String("pdf"))
        return WriteSheetPdf(sheet, path, info, error);
    *error = QStringLiteral("파일 형식은 .csv, .xlsx, .pdf 중 하나여야 합니다: %1").arg(path);
    return false;
}

} // namespace pos::reports
