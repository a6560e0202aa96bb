/*
 * Exercises stock counting from a scanned code to the stored rows and back. A CountSheet works on
 * the cells of a CountTable owned by the test, so results are read straight from that table;
 * CountEntry looks up scans and puts them on the sheet, and StockCountStore writes the sheet to
 * the database or loads a stored count. A test resets the sheet, fills it by scans or TypeLine,
 * then saves. The later tests cover failing and competing saves: a save stores all its lines or
 * none, and a new count whose number is taken moves to another.
 */
#include "ScreenTest.h"

#include "db/AmountRules.h"
#include "db/Statement.h"
#include "stock/StockCount.h"
#include "stock/StockText.h"

#include <latch>
#include <thread>

using namespace pos::db;
using namespace pos::app;
using namespace pos::stock;

namespace {

// Writes a line straight into the cells, as a clerk's typing leaves it.
void TypeLine(CountSheet& sheet, int row, const QString& style, const QString& colour, const QString& size,
              const QString& quantity, const QString& price, const QString& rate = QStringLiteral("20"))
{
    // Adds lines until the row exists, so a test can fill rows beyond the current end without
    // preparing them.
    while (sheet.lastRow() < row)
        sheet.addBlankLine();
    CountCells& c = sheet.cells();
    c.setCell(row, CountCol::Style, style);
    c.setCell(row, CountCol::Colour, colour);
    c.setCell(row, CountCol::Size, size);
    c.setCell(row, CountCol::Quantity, quantity);
    c.setCell(row, CountCol::Price, price);
    // The current price is kept as plain text, as a scan leaves it: "389,000" becomes "389000",
    // while the price cell keeps its separator.
    c.setCell(row, CountCol::CurrentPrice, Fixed4::fromText(price).toPlainString());
    c.setCell(row, CountCol::SaleKind, QStringLiteral("0:정상"));
    c.setCell(row, CountCol::StoreRate, rate);
    c.setCell(row, CountCol::SizePosition, QStringLiteral("03"));
    // Setting cells does not fill in the amount, so it is worked out here, after quantity and
    // price are both in place. Totals and supply figures depend on it.
    sheet.recomputeAmount(row);
}

// Adds the store, products and prices that scans look up. Tests use the date 20261215, which lies
// within every price row planted here, and each product stands for one case: normal price, fee
// rate of 25, two competing prices, or no price at all.
class StockCount : public ScreenTest
{
protected:
    void SetUp() override
    {
        // The override replaces the base set-up, so it has to be called explicitly, and before any
        // row is added.
        ScreenTest::SetUp();
        addStore("A1001", "롯데백화점 본점");
        // The comparison with QLatin1String looks at the characters. Comparing two plain char
        // pointers would compare addresses instead.
        for (const char* size : {"095", "100", "105"})
            addProduct("MJ241001", "10", size, size == QLatin1String("095") ? "02" : "03");
        addPrice("A1001", "MJ241001", "10", "0", "20260101", "20271231", "389000", "389000");
        addProduct("MT241401", "50", "100", "03");
        addPrice("A1001", "MT241401", "50", "0", "20260101", "20271231", "9990", "9990", "0", "25");
        // Two price rows valid on the same day: the uniform-price one wins.
        addProduct("MK241301", "20", "095", "02");
        addPrice("A1001", "MK241301", "20", "0", "20260101", "20271231", "59000", "59000");
        addPrice("A1001", "MK241301", "20", "3", "20261201", "20261231", "59000", "39000", "0", "30");
        // A product without a price row.
        addProduct("MS241101", "50", "100", "03");
    }

    // Reads one column of one stored line of the test day. The line number is six digits, such as
    // "000001", while the count number has four.
    QString stored(const QString& column, const QString& number, const QString& line)
    {
        return scalar(QStringLiteral("SELECT %1 FROM 영업재고실사일계 WHERE 거래처코드 = 'A1001' "
                                     "AND 실사일자 = '20261215' AND 실사번호 = '%2' AND 실사순번 = '%3'")
                          .arg(column, number, line));
    }
    // Without a number this counts every row of the store on any date, which lets a test show that
    // nothing was written under some other number either.
    int storedLines(const QString& number = QString())
    {
        return count(QStringLiteral("영업재고실사일계 WHERE 거래처코드 = 'A1001'") +
                     (number.isEmpty() ? QString() : QStringLiteral(" AND 실사번호 = '%1'").arg(number)));
    }
    // Plants a stored line whose figures agree with each other: 2 x 59000 = 118000, and 118000 x
    // 0.80 / 1.1 = 85818.18, stored as 85818. Colour, size and quantity are the same for every
    // call, so rows differ only in the arguments.
    void storeRow(const QString& number, const QString& line, const QString& style, const QString& confirmed,
                  const QString& date = QStringLiteral("20261215"),
                  const QString& store = QStringLiteral("A1001"))
    {
        insertRow(QStringLiteral("영업재고실사일계"),
                  {"실사일자", "거래처구분", "거래처코드", "실사번호", "실사순번", "판매구분", "확정여부",
                   "품번", "색상", "사이즈위치", "사이즈", "실사수량", "실사판매금액", "판매단가", "수수료율",
                   "실사공급금액"},
                  {date, "M", store, number, line, "0", confirmed, style, "20", "02", "095",
                   Fixed4::fromInt(2), Fixed4::fromInt(118000), Fixed4::fromInt(59000), Fixed4::fromInt(20),
                   Fixed4::fromInt(85818)});
    }
    // Saves on the fixed test day as a count not known to be confirmed. With replaces set, the
    // rows already under the number are replaced; without it the count is new and may end up under
    // another number, which storedNumber receives.
    CommandOutcome save(StockCountStore& store, const CountSheet& sheet, const QString& number,
                        bool replaces = false, QString* storedNumber = nullptr)
    {
        QString n;
        const CommandOutcome o = store.save(QStringLiteral("20261215"), number, replaces, false, sheet,
                                            storedNumber ? storedNumber : &n);
        return o;
    }
};

TEST_F(StockCount, RepeatedScansRaiseOneLineAndNewProductsTakeTheEntryLine)
{
    CountTable cells;
    CountSheet sheet(cells);
    sheet.reset();
    CountEntry entry(services(), sheet);
    // A code is style, colour and size in a row: MJ241001, 10 and 100. The first scan takes the
    // blank entry line, and the next two raise its quantity to 3, for an amount of 3 x 389000 =
    // 1,167,000.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(entry.add(QStringLiteral("MJ24100110100")).outcome,
                  i == 0 ? CountEntry::Outcome::Added : CountEntry::Outcome::Merged);
    const auto added = entry.add(QStringLiteral("J24100110095")); // 12 characters: "M" goes in front
    EXPECT_EQ(added.outcome, CountEntry::Outcome::Added);
    EXPECT_EQ(added.normalized, QStringLiteral("MJ24100110095"));
    // Two products and the blank entry line that follows them. The blank line has a number but
    // counts towards no total.
    ASSERT_EQ(sheet.lastRow(), 3);
    EXPECT_EQ(cells.cell(1, CountCol::Quantity), QStringLiteral("3"));
    EXPECT_EQ(cells.cell(1, CountCol::Amount), QStringLiteral("1,167,000"));
    EXPECT_EQ(cells.cell(1, CountCol::SizeGroup), QStringLiteral("TP"));
    EXPECT_EQ(cells.cell(1, CountCol::SizePosition), QStringLiteral("03"));
    EXPECT_EQ(cells.cell(1, CountCol::CurrentPrice), QStringLiteral("389000"));
    EXPECT_EQ(cells.cell(1, CountCol::SaleKind), QStringLiteral("0:정상"));
    EXPECT_EQ(cells.cell(2, CountCol::Size), QStringLiteral("095"));
    EXPECT_EQ(cells.cell(3, CountCol::No), QStringLiteral("3"));
    EXPECT_TRUE(sheet.isBlank(3));
    EXPECT_EQ(sheet.totalQuantity(), Fixed4::fromInt(4));
    EXPECT_EQ(sheet.totalAmount(), Fixed4::fromInt(4 * 389000));
    EXPECT_TRUE(messages().empty());
    // The price statement's text was kept for support.
    EXPECT_TRUE(traceFile(QStringLiteral("sql.sql")).contains(QStringLiteral("영업제품단가")));
}

TEST_F(StockCount, ScansMeetTypedAndCorrectedLinesByTheirCurrentCells)
{
    CountTable cells;
    CountSheet sheet(cells);
    sheet.reset();
    CountEntry entry(services(), sheet);
    // A loaded quantity with a thousands separator is raised, not restarted.
    TypeLine(sheet, 1, "MJ241001", "10", "100", "1,234", "389,000");
    EXPECT_EQ(entry.add(QStringLiteral("MJ24100110100")).row, 1);
    EXPECT_EQ(cells.cell(1, CountCol::Quantity), QStringLiteral("1235"));

    // Typing over the size takes the line out of the merge; the scan gets a line of its own.
    cells.setCell(1, CountCol::Size, QStringLiteral("105"));
    // A cell changed directly is unknown to the sheet until refresh() reads the row again. Without
    // it the next scan of size 100 would still be added to this line, which now says 105.
    sheet.refresh(1);
    const auto r = entry.add(QStringLiteral("MJ24100110100"));
    EXPECT_EQ(r.outcome, CountEntry::Outcome::Added);
    EXPECT_EQ(r.row, 2);
    EXPECT_EQ(entry.add(QStringLiteral("MJ24100110105")).row, 1);
    EXPECT_EQ(cells.cell(1, CountCol::Quantity), QStringLiteral("1236"));

    // Backspace in the style column empties the line up to the size position.
    sheet.clearFrom(1, CountCol::Style);
    EXPECT_TRUE(sheet.isBlank(1));
    EXPECT_EQ(sheet.totalQuantity(), Fixed4::fromInt(1));
    EXPECT_EQ(entry.add(QStringLiteral("MJ24100110105")).row, 3);
}

TEST_F(StockCount, UnknownProductsAndMissingPricesLeaveNoLine)
{
    CountTable cells;
    CountSheet sheet(cells);
    sheet.reset();
    CountEntry entry(services(), sheet);
    // Two different failures: this style is not a known product, while MS241101 below exists but
    // has no price row. Each has its own outcome and message, and both leave the entry line blank
    // for the next scan.
    EXPECT_EQ(entry.add(QStringLiteral("MX99999999100")).outcome, CountEntry::Outcome::NotFound);
    EXPECT_EQ(messages().last().text, QStringLiteral("제품코드가 정확하지 않습니다"));
    EXPECT_EQ(messages().last().caption, QStringLiteral("입력오류"));
    EXPECT_EQ(entry.add(QStringLiteral("MS24110150100")).outcome, CountEntry::Outcome::NoPrice);
    EXPECT_EQ(messages().last().text, QStringLiteral("영업제품단가가 없습니다."));
    EXPECT_EQ(messages().last().caption, QStringLiteral("제품단가 오류"));
    EXPECT_EQ(sheet.lastRow(), 1);
    EXPECT_TRUE(sheet.isBlank(1));
    EXPECT_EQ(sheet.countedLines(), 0);
}

TEST_F(StockCount, DeletingALineMovesTheRestUpAndKeepsTheIndex)
{
    CountTable cells;
    CountSheet sheet(cells);
    sheet.reset();
    CountEntry entry(services(), sheet);
    for (const char* code : {"MJ24100110095", "MJ24100110100", "MJ24100110105"})
        entry.add(QString::fromLatin1(code));
    sheet.deleteLine(1);
    // Three scans made four rows with the entry line, so three remain. Size 105 has moved from row
    // 3 to row 2; an index not updated by the delete would send the next scan to row 3, now the
    // entry line.
    ASSERT_EQ(sheet.lastRow(), 3);
    EXPECT_EQ(cells.cell(1, CountCol::Size), QStringLiteral("100"));
    EXPECT_EQ(cells.cell(1, CountCol::No), QStringLiteral("1"));
    EXPECT_EQ(sheet.totalQuantity(), Fixed4::fromInt(2));
    // The moved line is found where it now is.
    EXPECT_EQ(entry.add(QStringLiteral("MJ24100110105")).row, 2);
    EXPECT_EQ(cells.cell(2, CountCol::Quantity), QStringLiteral("2"));

    // A single line is emptied and stays.
    CountTable one;
    CountSheet single(one);
    single.reset();
    TypeLine(single, 1, "MJ241001", "10", "100", "1", "389,000");
    // The last remaining line is cleared instead of removed, so the sheet keeps a row to type
    // into.
    single.deleteLine(1);
    EXPECT_EQ(single.lastRow(), 1);
    EXPECT_TRUE(single.isBlank(1));
    EXPECT_EQ(single.totalAmount(), Fixed4());
}

// One set of inputs and expected figures. The inputs are text because they go into cells and
// settings as such. The name becomes part of the test name, so it may hold only letters and
// digits.
struct FigureCase
{
    const char* name;
    const char* vatKind;
    const char* rounding;
    const char* currentPrice;
    const char* rate;
    const char* quantity;
    const char* price;
    qint64 unitSupply;
    qint64 supply;
    const char* vat;
};

// Needs no database: the figures come from the sheet's cells and the tax settings alone.
class CountFigures : public ::testing::TestWithParam<FigureCase>
{
};

TEST_P(CountFigures, FromCurrentPriceRateAndAbsoluteAmount)
{
    const FigureCase& c = GetParam();
    CountTable cells;
    CountSheet sheet(cells);
    sheet.reset();
    TypeLine(sheet, 1, "MT241401", "50", "100", c.quantity, c.price, c.rate);
    // TypeLine derives the current price from the typed price, so it is overwritten afterwards.
    // The two differ in the case with a corrected price of 0: the unit supply price still comes
    // from 9990, while the supply amount follows the typed price and is 0.
    cells.setCell(1, CountCol::CurrentPrice, QString::fromLatin1(c.currentPrice));
    // The settings take the rounding kind first and the VAT kind second, the reverse of the order
    // in FigureCase. Both are strings, so a swap would compile.
    const StoreTaxSettings tax{QString::fromLatin1(c.rounding), QString::fromLatin1(c.vatKind), "1"};
    const CountLineFigures f = FiguresOfLine(sheet, 1, tax);
    EXPECT_EQ(f.unitSupplyPrice, Fixed4::fromInt(c.unitSupply));
    EXPECT_EQ(f.supplyAmount, Fixed4::fromInt(c.supply));
    EXPECT_EQ(f.vat, Fixed4::fromText(QString::fromLatin1(c.vat)));
    EXPECT_EQ(f.amount, CellNumber(sheet.cell(1, CountCol::Amount)));
}

// Rounding "1" goes up, while "0" goes to the nearest whole number: 6811.36 gives 6811, and 10000
// x 0.70 / 1.1 = 6363.64 gives 6364. VAT kind "0" divides by 1.1 and "1" does not. The VAT is what
// remains of the amount after the fee, 14985 - 13623 = 1362, so rounding the supply amount loses
// nothing in the sum.
INSTANTIATE_TEST_SUITE_P(
    Lines, CountFigures,
    ::testing::Values(
        // 9990 x 0.75 / 1.1 = 6811.36 -> 6812; 19980 x 0.75 = 14985, / 1.1 = 13622.72 -> 13623.
        FigureCase{"VatIncludedRoundedUp", "0", "1", "9990", "25", "2", "9,990", 6812, 13623, "1362"},
        FigureCase{"NegativeQuantityUsesTheAbsoluteAmount", "0", "1", "9990", "25", "-2", "9,990", 6812,
                   13623, "1362"},
        FigureCase{"CorrectedPriceZero", "0", "0", "9990", "25", "3", "0", 6811, 0, "0"},
        FigureCase{"NoVatSeparated", "1", "0", "10000", "20", "1", "10,000", 8000, 8000, "0"},
        FigureCase{"QuantityZero", "0", "0", "10000", "30", "0", "10,000", 6364, 0, "0"}),
    [](const ::testing::TestParamInfo<FigureCase>& info) { return std::string(info.param.name); });

TEST_F(StockCount, NumberProposalTakesTheDaysHighestCountOfTheStore)
{
    StockCountStore store(services());
    QString number;
    QString error;
    ASSERT_TRUE(store.nextNumber(QStringLiteral("20261215"), &number, &error));
    EXPECT_EQ(number, QStringLiteral("0001"));
    // The highest number of this store and day is 0003, so 0004 follows, and the unused 0002 is
    // not filled. The 0007 of the day before and the 0009 of store A1002 must not count.
    storeRow("0001", "000001", "MK241301", "0");
    storeRow("0003", "000001", "MK241301", "0");
    storeRow("0003", "000002", "MK241301", "0");
    storeRow("0007", "000001", "MK241301", "0", "20261214");
    storeRow("0009", "000001", "MK241301", "0", "20261215", "A1002");
    ASSERT_TRUE(store.nextNumber(QStringLiteral("20261215"), &number, &error));
    EXPECT_EQ(number, QStringLiteral("0004"));

    QList<CountListRow> rows;
    ASSERT_TRUE(store.list(QStringLiteral("20261215"), &rows, &error));
    // The list has one row per count, not per line: 0003 has two lines of 2 pieces and so shows a
    // quantity of 4.
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[1].number, QStringLiteral("0003"));
    EXPECT_EQ(rows[1].quantity, Fixed4::fromInt(4));
}

TEST_F(StockCount, SaveStoresEveryLineWithItsFiguresAndReplacesTheCount)
{
    CountTable cells;
    CountSheet sheet(cells);
    sheet.reset();
    CountEntry entry(services(), sheet);
    entry.add(QStringLiteral("MT24140150100"));
    entry.add(QStringLiteral("MT24140150100"));
    entry.add(QStringLiteral("MJ24100110100"));
    // The zero quantity is typed after the scan, so the amount has to be worked out again before
    // the save reads it.
    cells.setCell(2, CountCol::Quantity, QStringLiteral("0"));
    sheet.recomputeAmount(2);
    StockCountStore store(services());
    ASSERT_EQ(save(store, sheet, QStringLiteral("0002")), CommandOutcome::Done);
    EXPECT_TRUE(messages().empty()) << messages().last().text.toStdString();
    // The two product lines are stored, and the blank entry line at the end is not.
    ASSERT_EQ(storedLines(), 2);
    const QStringList expected{"20261215", "M", "A1001", "M",        "0002", "000001", "0",  "0",
                               "0",        "0", "1",     "MT241401", "50",   "03",     "100"};
    const QStringList columns{"실사일자",   "거래처구분", "거래처코드", "브랜드",     "실사번호",
                              "실사순번",   "판매구분",   "확정여부",   "단수구분",   "부가세구분",
                              "부가세처리", "품번",       "색상",       "사이즈위치", "사이즈"};
    // Both lists are read by the same index, so a column added to one needs its value at the same
    // place in the other.
    for (int i = 0; i < columns.size(); ++i)
        EXPECT_EQ(stored(columns[i], "0002", "000001"), expected[i]) << columns[i].toStdString();
    // Column names are Korean and need fromUtf8. The values are compared as numbers, so the way
    // the database writes a decimal does not matter.
    auto number = [&](const char* column, const char* line) {
        return Fixed4::fromText(stored(QString::fromUtf8(column), "0002", QString::fromLatin1(line)));
    };
    EXPECT_EQ(number("실사수량", "000001"), Fixed4::fromInt(2));
    EXPECT_EQ(number("실사판매금액", "000001"), Fixed4::fromInt(19980));
    EXPECT_EQ(number("판매단가", "000001"), Fixed4::fromInt(9990));
    EXPECT_EQ(number("수수료율", "000001"), Fixed4::fromInt(25));
    // Rounding kind '0': 6811.36 -> 6811, 13622.73 -> 13623.
    EXPECT_EQ(number("공급단가", "000001"), Fixed4::fromInt(6811));
    EXPECT_EQ(number("실사공급금액", "000001"), Fixed4::fromInt(13623));
    EXPECT_EQ(number("실사부가세금액", "000001"), Fixed4::fromInt(1362));
    EXPECT_EQ(stored("입력사번", "0002", "000001"), QStringLiteral("A1001"));
    EXPECT_FALSE(stored("입력일", "0002", "000001").isEmpty());
    // A line counted as 0 is stored too.
    EXPECT_EQ(number("실사수량", "000002"), Fixed4());
    EXPECT_EQ(number("실사공급금액", "000002"), Fixed4());

    // Saving the loaded count again replaces its rows.
    sheet.deleteLine(1);
    ASSERT_EQ(save(store, sheet, QStringLiteral("0002"), true), CommandOutcome::Done);
    EXPECT_EQ(storedLines(), 1);
    EXPECT_EQ(stored("품번", "0002", "000001"), QStringLiteral("MJ241001"));
}

TEST_F(StockCount, RefusalsWriteNothing)
{
    CountTable cells;
    CountSheet sheet(cells);
    sheet.reset();
    TypeLine(sheet, 1, "MJ241001", "10", "100", "1", "389,000");
    // This count is confirmed in the database while the screen still believes it is open, the
    // state reached when head office confirms after the load.
    storeRow("0005", "000001", "MK241301", "1");
    StockCountStore store(services());
    QString n;
    // One refused save and the message expected for it. The confirmed flag is what the screen knew
    // at load time, and save has to refuse on that as well as on the rows in the database. Note
    // that save takes the two flags the other way round, replaces first.
    struct Refusal
    {
        const char* date;
        const char* number;
        bool confirmed;
        bool replaces;
        const char* text;
    };
    const Refusal refusals[] = {
        {"20261207", "0001", false, false, "등록제한기간입니다......"},
        {"20261215", "0001", true, true, " 저장이 취소 되었습니다....."},
        {"20261215", "001", false, false, "전표번호를 확인해주세요."},
        {"20261215", "0000", false, false, "전표번호를 확인해주세요."},
        {"20261215", "00A1", false, false, "전표번호를 확인해주세요."},
        // Head office confirmed the count after the screen loaded it.
        {"20261215", "0005", false, true, " 저장이 취소 되었습니다....."},
    };
    for (const Refusal& r : refusals) {
        messages().clear();
        EXPECT_EQ(store.save(r.date, r.number, r.replaces, r.confirmed, sheet, &n), CommandOutcome::Refused)
            << r.number;
        EXPECT_EQ(messages().last().text, QString::fromUtf8(r.text)) << r.number;
    }
    messages().clear();
    // The first call is refused because of the flag passed in, the second because of the confirmed
    // row found in the database.
    EXPECT_EQ(store.remove("20261215", "0005", true), CommandOutcome::Refused);
    EXPECT_EQ(store.remove("20261215", "0005", false), CommandOutcome::Refused);
    EXPECT_EQ(messages().last().text, QStringLiteral(" 삭제가 취소 되었습니다....."));
    EXPECT_EQ(messages().last().caption, QStringLiteral("Net Work Error"));
    // The planted row is the only one of the store, so no refused save wrote under any number.
    EXPECT_EQ(storedLines(), 1);
    EXPECT_EQ(storedLines("0005"), 1);
}

TEST_F(StockCount, DeleteAsksThenRemovesTheCount)
{
    storeRow("0002", "000001", "MK241301", "0");
    storeRow("0002", "000002", "MK241301", "0");
    storeRow("0003", "000001", "MK241301", "0");
    StockCountStore store(services());
    // The "no" answers just the next question: the second remove() below asks again and goes
    // through.
    messages().answer(false);
    EXPECT_EQ(store.remove("20261215", "0002", false), CommandOutcome::Cancelled);
    EXPECT_EQ(messages().last().text, QStringLiteral("데이타를 삭제하시겠습니까?(Y/N)"));
    EXPECT_EQ(messages().last().caption, QStringLiteral("삭제 여부"));
    EXPECT_EQ(storedLines("0002"), 2);
    EXPECT_EQ(store.remove("20261215", "0002", false), CommandOutcome::Done);
    EXPECT_EQ(storedLines("0002"), 0);
    EXPECT_EQ(storedLines("0003"), 1);
}

TEST_F(StockCount, LoadListsEachStoredLineOnceInItsOrder)
{
    // Stored lines 2 and 1 of the same product, and one whose price row has gone.
    storeRow("0004", "000002", "MK241301", "0");
    storeRow("0004", "000001", "MK241301", "0");
    insertRow(QStringLiteral("영업재고실사일계"),
              {"실사일자", "거래처구분", "거래처코드", "실사번호", "실사순번", "판매구분", "확정여부", "품번",
               "색상", "사이즈위치", "사이즈", "실사수량", "실사판매금액", "판매단가", "수수료율"},
              {"20261215", "M", "A1001", "0004", "000003", "2", "0", "MX240001", "10", "01", "100",
               Fixed4::fromInt(1), Fixed4::fromInt(45000), Fixed4::fromInt(45000), Fixed4::fromInt(22)});
    StockCountStore store(services());
    StockCountStore::LoadResult loaded;
    QString error;
    ASSERT_TRUE(store.load("20261215", "0004", &loaded, &error)) << error.toStdString();
    ASSERT_EQ(loaded.lines.size(), 3);
    EXPECT_FALSE(loaded.confirmed);
    // Sale kind, current price and rate come from the price row that wins on the day, 39000 at 30,
    // not from the stored line, which has kind 0, 59000 and 20.
    const CountSheet::Loaded& first = loaded.lines[0];
    EXPECT_EQ(first.style, QStringLiteral("MK241301"));
    EXPECT_EQ(first.saleKindLabel, QStringLiteral("3:균일"));
    EXPECT_EQ(first.currentPrice, Fixed4::fromInt(39000));
    EXPECT_EQ(first.storeRate, Fixed4::fromInt(30));
    // No price row exists for this product, so load falls back to the kind, price and rate stored
    // with the line.
    EXPECT_EQ(loaded.lines[2].saleKindLabel, QStringLiteral("2:가격인하"));
    EXPECT_EQ(loaded.lines[2].currentPrice, Fixed4::fromInt(45000));
    EXPECT_EQ(loaded.lines[2].storeRate, Fixed4::fromInt(22));

    CountTable cells;
    CountSheet sheet(cells);
    sheet.setLoaded(loaded.lines);
    // Three loaded lines and the blank entry line, so that counting can go on at once.
    ASSERT_EQ(sheet.lastRow(), 4);
    EXPECT_TRUE(sheet.isBlank(4));
    // The amount shown is the stored 118,000, not 2 x 39000 from the current price, so loading
    // does not alter an old count. In loaded lines the SizeGroup column holds the stored supply
    // amount.
    EXPECT_EQ(cells.cell(1, CountCol::Amount), QStringLiteral("118,000"));
    EXPECT_EQ(cells.cell(1, CountCol::SizeGroup), QStringLiteral("85,818"));
    EXPECT_EQ(sheet.totalQuantity(), Fixed4::fromInt(5));

    // One confirmed line among four is enough to mark the whole count as confirmed.
    storeRow("0004", "000004", "MK241301", "1");
    ASSERT_TRUE(store.load("20261215", "0004", &loaded, &error));
    EXPECT_TRUE(loaded.confirmed);
}

// Makes the insert of line 000002 fail on either database.
void RefuseSecondLine(StockCount* test, bool postgres, std::function<void(const QString&)> exec)
{
    Q_UNUSED(test);
    if (postgres) {
        exec(QStringLiteral(
            "CREATE FUNCTION refuse_second() RETURNS trigger AS $$ BEGIN "
            "IF NEW.실사순번 = '000002' THEN RAISE EXCEPTION 'refused'; END IF; RETURN NEW; END $$ "
            "LANGUAGE plpgsql"));
        exec(QStringLiteral("CREATE TRIGGER refuse_second BEFORE INSERT ON 영업재고실사일계 FOR EACH ROW "
                            "EXECUTE FUNCTION refuse_second()"));
    } else {
        exec(QStringLiteral("CREATE TRIGGER refuse_second BEFORE INSERT ON 영업재고실사일계 "
                            "WHEN NEW.실사순번 = '000002' BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    }
}

TEST_F(StockCount, AFailedSaveStoresNothingKeepsTheLinesAndStoresThemOnceLater)
{
    // The old count gives the replacing save something to delete before its insert fails, which
    // shows whether the rollback brings it back.
    storeRow("0006", "000001", "MK241301", "0");
    RefuseSecondLine(this, isPostgres(), [this](const QString& sql) { execSql(sql); });
    CountTable cells;
    CountSheet sheet(cells);
    sheet.reset();
    CountEntry entry(services(), sheet);
    for (const char* code : {"MJ24100110095", "MJ24100110100", "MJ24100110105"})
        entry.add(QString::fromLatin1(code));
    StockCountStore store(services());
    EXPECT_EQ(save(store, sheet, QStringLiteral("0006"), true), CommandOutcome::Failed);
    EXPECT_EQ(messages().last().text, QStringLiteral(" 저장이 취소 되었습니다....."));
    EXPECT_EQ(messages().last().caption, QStringLiteral("Net Work Error"));
    ASSERT_TRUE(session().isConnected());
    // The stored count is as it was, the screen's lines too.
    EXPECT_EQ(storedLines("0006"), 1);
    EXPECT_EQ(stored("품번", "0006", "000001"), QStringLiteral("MK241301"));
    EXPECT_EQ(sheet.countedLines(), 3);

    // PostgreSQL ties a trigger's name to its table and needs the ON part, which SQLite does not
    // accept. With the trigger gone, the unchanged sheet can be saved again.
    execSql(isPostgres() ? QStringLiteral("DROP TRIGGER refuse_second ON 영업재고실사일계")
                         : QStringLiteral("DROP TRIGGER refuse_second"));
    ASSERT_EQ(save(store, sheet, QStringLiteral("0006"), true), CommandOutcome::Done);
    EXPECT_EQ(storedLines("0006"), 3);
}

TEST_F(StockCount, DroppedConnectionMidSaveRollsBackAndTheNextSaveStoresEachLineOnce)
{
    if (!isPostgres())
        GTEST_SKIP() << "a lost server connection needs PostgreSQL";
    execSql(QStringLiteral(
        "CREATE FUNCTION drop_mid_save() RETURNS trigger AS $$ BEGIN "
        "IF NEW.실사순번 = '000700' THEN PERFORM pg_terminate_backend(pg_backend_pid()); END IF; "
        "RETURN NEW; END $$ LANGUAGE plpgsql"));
    execSql(QStringLiteral("CREATE TRIGGER drop_mid_save BEFORE INSERT ON 영업재고실사일계 FOR EACH ROW "
                           "EXECUTE FUNCTION drop_mid_save()"));
    // More lines than one statement carries, so that part of the count went out before the drop.
    CountTable cells;
    CountSheet sheet(cells);
    sheet.reset();
    // The row number serves as the size and makes each line a product of its own. The width of 3
    // is a minimum: row 7 gives "007" and row 1200 gives "1200".
    for (int row = 1; row <= 1200; ++row)
        TypeLine(sheet, row, "MJ241001", "10", QStringLiteral("%1").arg(row, 3, 10, QLatin1Char('0')), "1",
                 "389,000");
    StockCountStore store(services());
    EXPECT_EQ(save(store, sheet, QStringLiteral("0001")), CommandOutcome::Failed);
    EXPECT_EQ(messages().last().caption, QStringLiteral("Net Work Error"));
    ASSERT_TRUE(session().isConnected());
    EXPECT_EQ(storedLines(), 0);
    EXPECT_EQ(sheet.countedLines(), 1200);

    execSql(QStringLiteral("DROP TRIGGER drop_mid_save ON 영업재고실사일계"));
    QString number;
    ASSERT_EQ(save(store, sheet, QStringLiteral("0001"), false, &number), CommandOutcome::Done);
    // The failed attempt left nothing under 0001, so the repeated save finds the number free and
    // keeps it.
    EXPECT_EQ(number, QStringLiteral("0001"));
    EXPECT_EQ(storedLines(), 1200);
    // Counting distinct line numbers as well shows that the 1200 rows are 1200 different lines and
    // none was sent twice.
    EXPECT_EQ(count(QStringLiteral("(SELECT DISTINCT 실사순번 FROM 영업재고실사일계) d")), 1200);
}

TEST_F(StockCount, ANewCountWhoseNumberAnotherCounterTookMovesToTheNextNumber)
{
    // Both counters were given "0001"; the other one saves first.
    auto other = openSecondSession();
    // The other counter gets its own connection but shares the context, message recorder, settings
    // and trace with this one, which works because the two saves run one after the other on the
    // same thread.
    AppServices theirServices{*other, context(), messages(), services().settings, services().trace};
    CountTable theirCells;
    CountSheet theirs(theirCells);
    theirs.reset();
    TypeLine(theirs, 1, "MT241401", "50", "100", "5", "9,990", "25");
    StockCountStore theirStore(theirServices);
    QString n;
    ASSERT_EQ(theirStore.save("20261215", "0001", false, false, theirs, &n), CommandOutcome::Done);

    CountTable cells;
    CountSheet mine(cells);
    mine.reset();
    // The sizes come out as 90 + 5 x row, so 095, 100 and 105.
    for (int row = 1; row <= 3; ++row)
        TypeLine(mine, row, "MJ241001", "10", QStringLiteral("%1").arg(90 + 5 * row, 3, 10, QLatin1Char('0')),
                 "1", "389,000");
    StockCountStore store(services());
    QString number;
    ASSERT_EQ(save(store, mine, QStringLiteral("0001"), false, &number), CommandOutcome::Done);
    // The number was proposed, not loaded, so a taken 0001 means another count. The save must
    // neither overwrite it nor add lines to it, but go to the next number and report that back.
    EXPECT_EQ(number, QStringLiteral("0002"));
    EXPECT_EQ(storedLines("0001"), 1);
    EXPECT_EQ(count(QStringLiteral("영업재고실사일계 WHERE 실사번호 = '0001' AND 품번 = 'MT241401'")), 1);
    EXPECT_EQ(count(QStringLiteral("영업재고실사일계 WHERE 실사번호 = '0002' AND 품번 = 'MJ241001'")), 3);
    EXPECT_EQ(storedLines("0002"), 3);
}

TEST_F(StockCount, CountersSavingTheSameNewNumberAtOnceKeepTheirLinesApart)
{
    // Two counters, each on its own connection and thread, save 300 lines
    // under the same proposed number at the same moment, several times.
    if (!isPostgres())
        GTEST_SKIP() << "SQLite takes one writer at a time and makes the other wait out its busy timeout";
    const DbConfig config = storeConfig(loginStore());
    const SessionContext ctx = context();
    for (int round = 0; round < 3; ++round) {
        // Rounds start at 0001, 0011 and 0021. The gap leaves room for the counter that has to
        // move on, so one round does not run into the numbers of another.
        const QString number = QStringLiteral("%1").arg(round * 10 + 1, 4, 10, QLatin1Char('0'));
        // Holds both threads until their sheets are filled. Without it the one that starts first
        // could finish its save before the other begins, and the two would not compete.
        std::latch start(2);
        QString results[2];
        // Runs one counter on a thread. Session, message recorder, settings, trace and sheet are
        // all its own, and it writes only to its own slot in results, which the test reads after
        // both joins, so no lock is needed.
        auto counter = [&](int who) {
            Session s(config);
            if (!s.connect(config)) {
                results[who] = QStringLiteral("connect: ") + s.lastError();
                return;
            }
            RecordingMessages box;
            Settings settings;
            StatementTrace trace;
            AppServices services{s, ctx, box, settings, trace};
            CountTable cells;
            CountSheet sheet(cells);
            sheet.reset();
            // Each counter uses a single style of its own, which later tells whose lines a stored
            // count holds.
            const QString style = who == 0 ? QStringLiteral("MJ241001") : QStringLiteral("MT241401");
            for (int row = 1; row <= 300; ++row)
                TypeLine(sheet, row, style, "10", QStringLiteral("%1").arg(row, 3, 10, QLatin1Char('0')), "1",
                         "1,000");
            StockCountStore store(services);
            QString stored;
            start.arrive_and_wait();
            const CommandOutcome o = store.save("20261215", number, false, false, sheet, &stored);
            // Success leaves the four-digit number and failure a longer text, so the length check
            // after the joins tells them apart and prints the reason.
            results[who] = o == CommandOutcome::Done ? stored
                                                     : QStringLiteral("failed: ") + box.last().text +
                                                           QLatin1Char(' ') + store.lastError();
        };
        std::thread a(counter, 0);
        std::thread b(counter, 1);
        a.join();
        b.join();
        ASSERT_NE(results[0], results[1]) << results[0].toStdString();
        for (int who = 0; who < 2; ++who) {
            ASSERT_EQ(results[who].size(), 4) << results[who].toStdString();
            // 300 rows with a single style under each number mean that both counts are complete
            // and no line of one counter ended up in the other's.
            EXPECT_EQ(storedLines(results[who]), 300);
            EXPECT_EQ(
                count(QStringLiteral("(SELECT DISTINCT 품번 FROM 영업재고실사일계 WHERE 실사번호 = '%1') d")
                          .arg(results[who])),
                1);
        }
    }
}

} // namespace
