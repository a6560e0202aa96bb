// The sheet on screen and in files: the table view follows the sheet, reports
// double-clicks by sheet row and column, and exports CSV, XLSX and PDF.
#include "reports/ReportRegistry.h"
#include "reports/SheetExport.h"
#include "reports/SheetModel.h"
#include "reports/SheetView.h"

#include <QApplication>
#include <QFile>
#include <QFont>
#include <QHeaderView>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

#ifdef POS_HAVE_LIBARCHIVE
#include <archive.h>
#include <archive_entry.h>
#endif

#include <gtest/gtest.h>

using namespace pos::db;
using namespace pos::reports;

namespace {

// A small report: headings in row 1, a number column with "#,##0", a total row.
void fillSample(SheetModel& s)
{
    // The extent is raised before cells are filled, as a report would do it.
    s.setMaxCol(3);
    s.setColumnWidth(1, 12 * 256);
    s.setText(1, 1, QStringLiteral("품번"));
    s.setText(1, 2, QStringLiteral("수량"));
    s.setText(1, 3, QStringLiteral("비고"));
    s.setMaxRow(2);
    // The comma and the quotes are there for the CSV test, which needs a cell that must be quoted
    // and escaped.
    s.setText(2, 1, QStringLiteral("M1234, \"특\""));
    s.setNumber(2, 2, 1234567.0);
    s.setMaxRow(3);
    s.totalRow(3, 0x0000FF);
    s.setText(3, 1, QStringLiteral("총계"));
    // Shown as -1,235, so the exports can tell shown text from stored value.
    s.setNumber(3, 2, -1234.5);
    // The range includes the total row, so its number is aligned and formatted like the one above.
    s.selectRange(2, 2, 3, 2);
    s.setAlignment(SheetHAlign::Right, false, SheetVAlign::Center, 0);
    s.setNumberFormat(QStringLiteral("#,##0"));
    // Also selects A1 and asks for the focus, which the view test checks later.
    s.finish();
}

QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

#ifdef POS_HAVE_LIBARCHIVE
// One member of a zip file, or empty when it is missing.
QByteArray zipMember(const QString& path, const char* member)
{
    archive* a = archive_read_new();
    archive_read_support_format_zip(a);
    QByteArray out;
    if (archive_read_open_filename(a, QFile::encodeName(path).constData(), 16384) == ARCHIVE_OK) {
        archive_entry* e = nullptr;
        while (archive_read_next_header(a, &e) == ARCHIVE_OK) {
            if (qstrcmp(archive_entry_pathname(e), member) != 0) {
                archive_read_data_skip(a);
                continue;
            }
            char buf[8192];
            la_ssize_t n;
            while ((n = archive_read_data(a, buf, sizeof buf)) > 0)
                out.append(buf, static_cast<qsizetype>(n));
            break;
        }
    }
    archive_read_free(a);
    return out;
}
#endif

#ifdef POS_HAVE_LIBARCHIVE
// A worksheet cell as stored: its type attribute, value and whether it holds a formula.
struct XlsxCell
{
    QString type, value;
    bool formula = false;
};

QHash<QString, XlsxCell> xlsxCells(const QByteArray& sheetXml)
{
    QHash<QString, XlsxCell> cells;
    QXmlStreamReader xml(sheetXml);
    QString ref;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == QLatin1String("c")) {
            ref = xml.attributes().value(QLatin1String("r")).toString();
            cells[ref].type = xml.attributes().value(QLatin1String("t")).toString();
        } else if (xml.name() == QLatin1String("f")) {
            cells[ref].formula = true;
        } else if (xml.name() == QLatin1String("v")) {
            cells[ref].value = xml.readElementText();
        }
    }
    return cells;
}

// The shared strings as a spreadsheet reads them: control characters come
// escaped as _xHHHH_.
QStringList xlsxSharedStrings(const QByteArray& stringsXml)
{
    static const QRegularExpression escaped(QStringLiteral("_x([0-9A-Fa-f]{4})_"));
    QStringList strings;
    QXmlStreamReader xml(stringsXml);
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement || xml.name() != QLatin1String("t"))
            continue;
        QString text = xml.readElementText();
        QRegularExpressionMatch m;
        while ((m = escaped.match(text)).hasMatch())
            text.replace(m.capturedStart(), m.capturedLength(), QChar(m.captured(1).toUShort(nullptr, 16)));
        strings << text;
    }
    return strings;
}

// The text of a string cell, or a note of what the cell is instead.
QString xlsxText(const QHash<QString, XlsxCell>& cells, const QStringList& strings, const QString& ref)
{
    const XlsxCell c = cells.value(ref);
    if (c.formula)
        return QStringLiteral("<formula>");
    if (c.type != QLatin1String("s"))
        return QStringLiteral("<not a string: %1>").arg(c.value);
    return strings.value(c.value.toInt());
}
#endif

// The CSV starts with the UTF-8 byte-order mark, so a spreadsheet reads the
// Hangul as UTF-8 and not in the system's code page.
const QByteArray kBom("\xEF\xBB\xBF");

TEST(SheetExportTest, CsvHasTheHeadingsLineThenOneLinePerRowWithCellsAsShown)
{
    SheetModel s;
    fillSample(s);
    s.setMaxCol(4); // a used but empty last column still gets its cell
    const QByteArray csv = SheetCsv(s);
    ASSERT_TRUE(csv.startsWith(kBom));
    // Without headings of its own the sheet shows the column letters above its columns.
    EXPECT_EQ(QString::fromUtf8(csv.mid(kBom.size())), QStringLiteral("A,B,C,D\n"
                                                                      "품번,수량,비고,\n"
                                                                      "\"M1234, \"\"특\"\"\",1234567,,\n"
                                                                      "총계,-1235,,\n"));
    s.setColumnHeading(1, QStringLiteral("품번, 색상"));
    s.setColumnHeading(3, QStringLiteral("비고"));
    EXPECT_TRUE(SheetCsv(s).startsWith(kBom + QStringLiteral("\"품번, 색상\",B,비고,D\n품번,").toUtf8()));
}

TEST(SheetExportTest, FilesOfEveryKindAreWritten)
{
    SheetModel s;
    fillSample(s);
    QTemporaryDir dir;
    const SheetDocumentInfo info{QStringLiteral("시험 보고서 [ TEST ]"), QStringLiteral("매장: A1001"),
                                 QStringLiteral("TEST")};
    QString error;

    const QString csv = dir.filePath(QStringLiteral("s.csv"));
    ASSERT_TRUE(ExportSheet(s, csv, info, &error)) << error.toStdString();
    EXPECT_EQ(readFile(csv), SheetCsv(s));

    const QString pdf = dir.filePath(QStringLiteral("s.pdf"));
    ASSERT_TRUE(ExportSheet(s, pdf, info, &error)) << error.toStdString();
    const QByteArray pdfBytes = readFile(pdf);
    EXPECT_TRUE(pdfBytes.startsWith("%PDF-"));
    EXPECT_EQ(pdfBytes.count("/Type /Page\n") + pdfBytes.count("/Type /Page\r"), 1)
        << "a three-row sheet is one page";

    const QString xlsx = dir.filePath(QStringLiteral("s.xlsx"));
    ASSERT_TRUE(ExportSheet(s, xlsx, info, &error)) << error.toStdString();
    const QByteArray zip = readFile(xlsx);
    ASSERT_TRUE(zip.startsWith("PK\x03\x04")) << "an xlsx file is a zip archive";
#ifdef POS_HAVE_LIBARCHIVE
    const QString sheetXml = QString::fromUtf8(zipMember(xlsx, "xl/worksheets/sheet1.xml"));
    ASSERT_FALSE(sheetXml.isEmpty());
    // The title and the store above the sheet, a blank row, then the sheet's
    // rows: its row 2 is the workbook's row 5. B5 is a number cell (no t="s"),
    // stored as the number itself.
    static const QRegularExpression numberCell(
        QStringLiteral("<c r=\"B5\"( s=\"\\d+\")?><v>1234567</v></c>"));
    EXPECT_TRUE(numberCell.match(sheetXml).hasMatch()) << sheetXml.toStdString();
    static const QRegularExpression textCell(QStringLiteral("<c r=\"A5\"( s=\"\\d+\")? t=\"s\">"));
    EXPECT_TRUE(textCell.match(sheetXml).hasMatch());
    // Printed one page across on A4.
    EXPECT_TRUE(sheetXml.contains(QStringLiteral("<pageSetUpPr fitToPage=\"1\"/>")))
        << sheetXml.toStdString();
    EXPECT_TRUE(sheetXml.contains(QStringLiteral("paperSize=\"9\""))) << sheetXml.toStdString();
    EXPECT_TRUE(sheetXml.contains(QStringLiteral("fitToHeight=\"0\""))) << sheetXml.toStdString();
    const QString styles = QString::fromUtf8(zipMember(xlsx, "xl/styles.xml"));
    EXPECT_TRUE(styles.contains(QStringLiteral("formatCode=\"#,##0\""))) << styles.toStdString();
    const QStringList strings = xlsxSharedStrings(zipMember(xlsx, "xl/sharedStrings.xml"));
    EXPECT_TRUE(strings.contains(QStringLiteral("총계")));
    const QHash<QString, XlsxCell> cells = xlsxCells(zipMember(xlsx, "xl/worksheets/sheet1.xml"));
    EXPECT_EQ(xlsxText(cells, strings, QStringLiteral("A1")), info.title);
    EXPECT_EQ(xlsxText(cells, strings, QStringLiteral("A2")), info.subtitle);
#endif
}

// The workbook head office opens: title, store and period above the sheet,
// the headings repeated on every printed page, dates as date cells, a sheet
// wider than a standing page lying.
TEST(SheetExportTest, XlsxCarriesTheTitleRepeatsTheHeadingsAndKeepsDatesAsDates)
{
    SheetModel s;
    s.setMaxCol(9);
    const QStringList headings{"일자", "품번", "판매일자", "생년월일", "수량",
                               "금액", "비고", "주소",     "연락처"};
    for (int c = 1; c <= 9; ++c) {
        s.setColumnHeading(c, headings[c - 1]);
        s.setColumnWidth(c, 20 * 256);
    }
    s.setMaxRow(2);
    s.setText(1, 1, QStringLiteral("2026/12/15"));
    s.setText(1, 2, QStringLiteral("20261215")); // eight digits, but not under a date heading
    s.setText(1, 3, QStringLiteral("20261216"));
    s.setText(1, 4, QStringLiteral("19850312"));
    s.setText(1, 9, QStringLiteral("0212345678"));
    s.setText(2, 1, QStringLiteral("2026/02/30")); // no such day: stays text
    s.setText(2, 3, QStringLiteral("총계"));
    QTemporaryDir dir;
    const QString xlsx = dir.filePath(QStringLiteral("s.xlsx"));
    const SheetDocumentInfo info{
        QStringLiteral("고객 구매 원장 [ POS2070R ]"),
        QStringLiteral("매장: A1001 롯데백화점 본점   기간: 2026/12/01 ~ 2026/12/31"),
        QStringLiteral("POS2070R")};
    QString error;
    ASSERT_TRUE(ExportSheet(s, xlsx, info, &error)) << error.toStdString();
#ifdef POS_HAVE_LIBARCHIVE
    const QByteArray sheetXml = zipMember(xlsx, "xl/worksheets/sheet1.xml");
    const QHash<QString, XlsxCell> cells = xlsxCells(sheetXml);
    const QStringList strings = xlsxSharedStrings(zipMember(xlsx, "xl/sharedStrings.xml"));
    EXPECT_EQ(xlsxText(cells, strings, QStringLiteral("A1")), info.title);
    EXPECT_EQ(xlsxText(cells, strings, QStringLiteral("A2")), info.subtitle);
    EXPECT_EQ(xlsxText(cells, strings, QStringLiteral("A4")), QStringLiteral("일자")) << "the headings row";
    // Dates are serial day numbers (46371 is 2026-12-15) in a date format.
    EXPECT_EQ(cells.value(QStringLiteral("A5")).value, QStringLiteral("46371"));
    EXPECT_TRUE(cells.value(QStringLiteral("A5")).type.isEmpty());
    EXPECT_EQ(cells.value(QStringLiteral("C5")).value, QStringLiteral("46372"));
    EXPECT_EQ(cells.value(QStringLiteral("D5")).value, QStringLiteral("31118"));
    EXPECT_EQ(xlsxText(cells, strings, QStringLiteral("B5")), QStringLiteral("20261215"));
    EXPECT_EQ(xlsxText(cells, strings, QStringLiteral("I5")), QStringLiteral("0212345678"));
    EXPECT_EQ(xlsxText(cells, strings, QStringLiteral("A6")), QStringLiteral("2026/02/30"));
    EXPECT_EQ(xlsxText(cells, strings, QStringLiteral("C6")), QStringLiteral("총계"));
    const QString styles = QString::fromUtf8(zipMember(xlsx, "xl/styles.xml"));
    EXPECT_TRUE(styles.contains(QStringLiteral("formatCode=\"yyyy/mm/dd\""))) << styles.toStdString();
    const QString xml = QString::fromUtf8(sheetXml);
    EXPECT_TRUE(xml.contains(QStringLiteral("orientation=\"landscape\""))) << "nine wide columns lie";
    EXPECT_TRUE(xml.contains(QStringLiteral("<pageSetUpPr fitToPage=\"1\"/>")));
    const QString workbook = QString::fromUtf8(zipMember(xlsx, "xl/workbook.xml"));
    EXPECT_TRUE(workbook.contains(QStringLiteral("_xlnm.Print_Titles"))) << workbook.toStdString();
    EXPECT_TRUE(workbook.contains(QStringLiteral("$4:$4"))) << "the headings repeat on every page";
#endif
}

// A text a spreadsheet would run as a formula (a customer's name, an address,
// a message) is written so that it shows as text: CSV with a leading
// apostrophe, XLSX as a string cell. Number cells stay numbers, written as
// plain figures, negative ones included, and so does a text that is a plain
// number without a sign of "+" (which would be lost) or a leading zero.
struct FormulaCase
{
    const char* name;
    const char* text;
    const char* csv; // the text cell as its CSV field
};

void PrintTo(const FormulaCase& c, std::ostream* os)
{
    *os << c.name;
}

class FormulaText : public ::testing::TestWithParam<FormulaCase>
{
};

TEST_P(FormulaText, ShowsAsTextInCsvAndXlsx)
{
    const FormulaCase& c = GetParam();
    const QString text = QString::fromUtf8(c.text);
    SheetModel s;
    s.setMaxCol(2);
    s.setColumnHeading(1, text);
    s.setText(1, 1, text);
    s.setNumber(1, 2, -1234.5);
    s.selectRange(1, 2, 1, 2);
    s.setNumberFormat(QStringLiteral("#,##0"));

    const QByteArray field(c.csv);
    EXPECT_EQ(SheetCsv(s).toStdString(), (kBom + field + ",B\n" + field + ",-1235\n").toStdString());

    QTemporaryDir dir;
    const QString xlsx = dir.filePath(QStringLiteral("s.xlsx"));
    QString error;
    ASSERT_TRUE(ExportSheet(s, xlsx, {}, &error)) << error.toStdString();
#ifdef POS_HAVE_LIBARCHIVE
    const QHash<QString, XlsxCell> cells = xlsxCells(zipMember(xlsx, "xl/worksheets/sheet1.xml"));
    const QStringList strings = xlsxSharedStrings(zipMember(xlsx, "xl/sharedStrings.xml"));
    // The heading in row 1, the cells from row 2: both string cells holding the text as it is.
    EXPECT_EQ(xlsxText(cells, strings, QStringLiteral("A1")).toStdString(), text.toStdString());
    EXPECT_EQ(xlsxText(cells, strings, QStringLiteral("A2")).toStdString(), text.toStdString());
    EXPECT_TRUE(cells.value(QStringLiteral("B2")).type.isEmpty()) << "the amount is a number cell";
    EXPECT_EQ(cells.value(QStringLiteral("B2")).value, QStringLiteral("-1234.5"));
#endif
}

INSTANTIATE_TEST_SUITE_P(
    Cells, FormulaText,
    ::testing::Values(
        FormulaCase{"Equals", "=HYPERLINK(\"http://x.example\",\"열기\")",
                    "\"'=HYPERLINK(\"\"http://x.example\"\",\"\"열기\"\")\""},
        FormulaCase{"Plus", "+82 10 1234 5678", "'+82 10 1234 5678"},
        FormulaCase{"Minus", "-2+3+cmd|' /C calc'!A0", "'-2+3+cmd|' /C calc'!A0"},
        FormulaCase{"At", "@SUM(A1:A9)", "'@SUM(A1:A9)"}, FormulaCase{"Tab", "\t=1+2", "'\t=1+2"},
        FormulaCase{"CarriageReturn", "\r=1+2", "\"'\r=1+2\""}, FormulaCase{"DashAlone", "-", "'-"},
        FormulaCase{"SignBeforeText", "-김민준", "'-김민준"},
        FormulaCase{"BadlyGroupedNumber", "-1,00", "\"'-1,00\""},
        FormulaCase{"EqualsInside", "김=민준", "김=민준"}, FormulaCase{"BlankFirst", " =1+2", " =1+2"},
        FormulaCase{"HangulName", "서울특별시 중구", "서울특별시 중구"},
        FormulaCase{"NegativeAmountAsText", "-1,000", "\"-1,000\""},
        FormulaCase{"PlusBeforeDigits", "+3", "'+3"}, FormulaCase{"NegativeDecimal", "-0.5", "-0.5"},
        // A telephone number written with its country code is text like any other.
        FormulaCase{"TelephoneWithCountryCode", "+8221234567", "'+8221234567"},
        // Digits that are text keep their leading zero; digits without one read the same as a number.
        FormulaCase{"TelephoneWithLeadingZero", "0212345678", "=\"0212345678\""},
        FormulaCase{"PostcodeWithLeadingZero", "05510", "=\"05510\""},
        FormulaCase{"SixDigitPostcode", "100011", "100011"}, FormulaCase{"Zero", "0", "0"},
        FormulaCase{"SixteenDigits", "1234567890123456", "=\"1234567890123456\""}),
    [](const ::testing::TestParamInfo<FormulaCase>& info) { return std::string(info.param.name); });

TEST(SheetExportTest, UnwritablePathsFailWithTheReason)
{
    SheetModel s;
    fillSample(s);
    QTemporaryDir dir;
    // The folder "missing" does not exist and the export must not create it. Each extension is
    // tried, as each kind of file has to report the failure.
    for (const char* name : {"missing/s.csv", "missing/s.xlsx", "missing/s.pdf"}) {
        const QString path = dir.filePath(QString::fromLatin1(name));
        QString error;
        EXPECT_FALSE(ExportSheet(s, path, {}, &error)) << name;
        EXPECT_TRUE(error.startsWith(QStringLiteral("파일을 쓸 수 없습니다: ") + path))
            << error.toStdString();
        EXPECT_FALSE(QFile::exists(path));
    }
    QString error;
    // The folder is fine here; the extension is the problem, and the message names those that are
    // accepted.
    EXPECT_FALSE(ExportSheet(s, dir.filePath(QStringLiteral("s.txt")), {}, &error));
    EXPECT_TRUE(error.contains(QStringLiteral(".csv, .xlsx, .pdf")));
}

TEST(SheetViewTest, TableFollowsTheSheetOnceControlReturns)
{
    SheetModel s;
    SheetView view(s);
    view.resize(600, 300);
    view.show();
    // Filled after the view is shown, so the changes reach a live table and not one that starts
    // out full.
    fillSample(s);
    SheetTableModel* t = view.table();
    EXPECT_EQ(t->rowCount(), 1) << "the table catches up when the event loop runs";
    QApplication::processEvents();
    ASSERT_EQ(t->rowCount(), 3);
    ASSERT_EQ(t->columnCount(), 3);
    // The table counts from 0 and the sheet from 1, so index (1, 1) is cell B2.
    EXPECT_EQ(t->data(t->index(1, 1)).toString(), QStringLiteral("1,234,567"));
    EXPECT_EQ(t->data(t->index(1, 1), Qt::TextAlignmentRole).toInt(), int(Qt::AlignRight | Qt::AlignVCenter));
    EXPECT_EQ(t->data(t->index(0, 0), Qt::TextAlignmentRole).toInt(), int(Qt::AlignLeft | Qt::AlignVCenter));
    EXPECT_TRUE(t->data(t->index(2, 0), Qt::FontRole).value<QFont>().bold());
    // 0x0000FF from the total row must come out as red: the view has to swap the byte order for
    // QColor.
    EXPECT_EQ(t->data(t->index(2, 0), Qt::ForegroundRole).value<QColor>(), QColor(255, 0, 0));
    EXPECT_EQ(t->headerData(0, Qt::Horizontal).toString(), QStringLiteral("A"));
    // The sheet's width is in 1/256 of a character, and the view converts it to pixels.
    EXPECT_EQ(view.columnWidth(0), view.pixelsOf(12 * 256));
    EXPECT_EQ(view.selectionModel()->currentIndex(), t->index(0, 0)) << "Finish selects A1";
    // Where no window of the application has the focus, as when the platform does not activate it,
    // the check is waived.
    EXPECT_TRUE(view.hasFocus() || !QApplication::focusWindow()) << "Finish gives the sheet the focus";

    // A redraw shows pending changes at once, without the event loop.
    s.setColumnHeading(2, QStringLiteral("수량"));
    s.setMaxRow(4);
    s.setNumber(4, 2, 5);
    s.redraw();
    EXPECT_EQ(t->rowCount(), 4);
    EXPECT_EQ(t->headerData(1, Qt::Horizontal).toString(), QStringLiteral("수량"));
}

TEST(SheetViewTest, DoubleClickReportsSheetRowAndColumn)
{
    SheetModel s;
    fillSample(s);
    SheetView view(s);
    view.resize(600, 300);
    view.show();
    // The table must have its three rows before visualRect can locate the cell.
    QApplication::processEvents();
    QSignalSpy spy(&view, &SheetView::cellDoubleClicked);
    const QRect cell = view.visualRect(view.table()->index(2, 1));
    // Mouse events go to the viewport, the child widget in which the cells are drawn.
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(view.viewport(), Qt::LeftButton, {}, cell.center());
    ASSERT_EQ(spy.count(), 1);
    // Index (2, 1) is reported as row 3, column 2, the sheet's own numbering.
    EXPECT_EQ(spy[0][0].toInt(), 3);
    EXPECT_EQ(spy[0][1].toInt(), 2);
    EXPECT_EQ(s.row(), 3) << "the double-clicked row is the sheet's current row";
}

TEST(SheetViewTest, TopRowScrollsAndFixedColumnsStayInView)
{
    SheetModel s;
    s.setMaxCol(12);
    for (int r = 1; r <= 500; ++r)
        for (int c = 1; c <= 12; ++c)
            s.setNumber(r, c, r * 100 + c);
    SheetView view(s);
    view.resize(400, 300);
    view.show();
    QApplication::processEvents();
    // Row 200 of the sheet is scroll position 199: the bar counts rows from 0, one step to a row.
    // With 500 rows in a 300-pixel view there is room to scroll that far.
    s.setTopRow(200);
    s.setFixedCols(1);
    QApplication::processEvents();
    EXPECT_EQ(view.verticalScrollBar()->value(), 199);
    // The fixed columns are a second table view, found by its object name, that hides the columns
    // which are not fixed.
    auto* fixed = view.findChild<QTableView*>(QStringLiteral("sheetFixedColumns"));
    ASSERT_TRUE(fixed);
    EXPECT_TRUE(fixed->isVisible());
    EXPECT_FALSE(fixed->isColumnHidden(0));
    EXPECT_TRUE(fixed->isColumnHidden(1));
    EXPECT_EQ(fixed->verticalScrollBar()->value(), 199) << "the fixed columns scroll with the rows";
    // Zero hides that second view without destroying it, so the pointer found above is still
    // valid.
    s.setFixedCols(0);
    QApplication::processEvents();
    EXPECT_FALSE(fixed->isVisible());
}

// The README's table of report ids names every report pos-admin runs, with the
// form its --date takes.
TEST(ReportReadme, ListsEveryReportIdWithItsDateForm)
{
    QFile f(QStringLiteral(POS_README));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly | QIODevice::Text));
    const QString readme = QString::fromUtf8(f.readAll());
    for (const ReportEntry& e : Reports()) {
        const QString id = QString::fromLatin1(e.id);
        const QString form = e.dateKind == ReportDateKind::Day      ? QStringLiteral("`yyyymmdd`")
                             : e.dateKind == ReportDateKind::Month  ? QStringLiteral("`yyyymm`")
                             : e.dateKind == ReportDateKind::Period ? QStringLiteral("`yyyymmdd~yyyymmdd`")
                                                                    : QStringLiteral("none");
        const QRegularExpression row(
            QStringLiteral("^\\| `%1` \\|[^\\n]*\\| %2 \\|$").arg(id, QRegularExpression::escape(form)),
            QRegularExpression::MultilineOption);
        EXPECT_TRUE(row.match(readme).hasMatch()) << id.toStdString() << " " << form.toStdString();
    }
}

} // namespace
