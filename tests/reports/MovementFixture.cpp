/*
 * Writes the database rows that the stock movement tests start from and compares a finished sheet
 * with its golden file. The row helpers turn their text arguments into Fixed4 numbers and pass
 * them to insertRow as a column list and a value list that must run in the same order. Several fix
 * the style, colour or size themselves, so a test names what matters to it. The golden check
 * exports the sheet as CSV, optionally rewrites the stored file, then reads that file back and
 * compares.
 */
#include "MovementFixture.h"

#include "reports/SheetExport.h"
#include "reports/SheetModel.h"

#include <QFile>

using namespace pos::db;
using namespace pos::reports;

namespace {

// Figures come in as text, so a factor such as "0.7" is not first rounded to a binary double.
Fixed4 F(const char* text)
{
    return Fixed4::fromText(QString::fromLatin1(text));
}

// The one colour used by the helpers that take no colour argument; a test that looks up a colour
// name must register code 10 with colourCode.
const QString kColour = QStringLiteral("10");

} // namespace

// Quantity and amount are stored as given and not checked against each other, so the caller keeps
// them in step, such as 12 pieces and 1200000.
void MovementTest::storeYear(const QString& store, const char* cls, const char* saleKind,
                             const QString& style, const QString& colour, const QString& size,
                             const char* pos, const char* quantity, const char* amount)
{
    insertRow(QStringLiteral("영업매장년계"),
              {"매장코드", "발생년", "누계구분", "판매구분", "품번", "색상", "사이즈", "사이즈위치", "수량",
               "판매금액"},
              {store, "ZZZZ", cls, saleKind, style, colour, size, pos, F(quantity), F(amount)});
}

// Colour 10, size 090 and position 01 are fixed, so rows differ just by store, date, class, sale
// kind, style and figures.
void MovementTest::storeDay(const QString& store, const QString& date, const char* cls, const char* saleKind,
                            const QString& style, const char* quantity, const char* amount,
                            const char* supply, const char* vat)
{
    insertRow(
        QStringLiteral("영업매장일계"),
        {"매장코드", "발생일자", "누계구분", "판매구분", "품번", "색상", "사이즈", "사이즈위치", "수량",
         "판매금액", "공급금액", "부가세금액"},
        {store, date, cls, saleKind, style, kColour, "090", "01", F(quantity), F(amount), F(supply), F(vat)});
}

// Partner kind "C" marks the code as a warehouse, where count() writes "M" for a store. This table
// gets a quantity and no amount.
void MovementTest::warehouseYear(const QString& code, const char* cls, const char* saleKind,
                                 const QString& style, const QString& colour, const QString& size,
                                 const char* pos, const char* quantity)
{
    insertRow(QStringLiteral("영업창고년계"),
              {"거래처구분", "거래처코드", "발생년", "누계구분", "판매구분", "품번", "색상", "사이즈",
               "사이즈위치", "수량"},
              {"C", code, "ZZZZ", cls, saleKind, style, colour, size, pos, F(quantity)});
}

// The supply price is not worked out from price and rate. The defaults fit a price of 100000: less
// 25 percent it is 75000. A test with another price or rate passes its own supply price if the
// three must agree.
void MovementTest::shipment(const QString& date, const QString& store, const char* slip, const char* line,
                            const char* work, const char* repurchase, const QString& size, const char* pos,
                            const char* quantity, const char* price, const char* rate,
                            const char* supplyPrice)
{
    // The position comes before the size in this column list, the reverse of the parameter order.
    // The last value is supply price times quantity: 75000 x 3 = 225000.
    insertRow(QStringLiteral("영업출고반품"),
              {"출고일자", "매장코드", "출고번호", "출고연번", "작업구분", "재매입구분", "품번", "색상",
               "사이즈위치", "사이즈", "출고수량", "현판매단가", "매장수수료율", "공급단가", "공급금액"},
              {date, store, slip, line, work, repurchase, kStyle, kColour, pos, size, F(quantity), F(price),
               F(rate), F(supplyPrice), F(supplyPrice) * F(quantity)});
}

void MovementTest::transfer(const QString& date, const QString& from, const QString& to, const char* slip,
                            const char* quantity, const char* price, const char* received)
{
    // The sender books at its own rate (30) and the receiver at its own (20).
    const Fixed4 p = F(price);
    insertRow(QStringLiteral("영업수평이동"),
              {"발생일자",
               "반출매장코드",
               "반입매장코드",
               "반출번호",
               "반출연번",
               "반입번호",
               "반입연번",
               "품번",
               "색상",
               "사이즈위치",
               "사이즈",
               "판매구분",
               "이동수량",
               "반출매장수수료율",
               "반출현판매단가",
               "반출공급단가",
               "반입매장수수료율",
               "반입현판매단가",
               "반입공급단가",
               "인수증구분"},
              {date,   from,         to,      slip,  "0001",       slip,        "0001",
               kStyle, kColour,      "02",    "095", "0",          F(quantity), F("30"),
               p,      p * F("0.7"), F("20"), p,     p * F("0.8"), received});
}

// The counted amount is quantity times price. The position stays "01" whatever size is passed.
void MovementTest::count(const QString& date, const QString& store, const char* no, const char* seq,
                         const char* saleKind, const QString& size, const char* quantity, const char* price)
{
    insertRow(QStringLiteral("영업재고실사일계"),
              {"실사일자", "거래처구분", "거래처코드", "실사번호", "실사순번", "판매구분", "품번", "색상",
               "사이즈", "사이즈위치", "실사수량", "판매단가", "실사판매금액"},
              {date, "M", store, no, seq, saleKind, kStyle, kColour, size, "01", F(quantity), F(price),
               F(quantity) * F(price)});
}

void MovementTest::colourCode(const char* code, const char* name)
{
    insertRow(QStringLiteral("공통기초코드"), {"구분", "코드", "코드명"}, {"CR", code, name});
}

// Writes one position of a size group; a group with several sizes needs one call for each.
void MovementTest::sizeGroup(const char* group, const char* pos, const char* size)
{
    insertRow(QStringLiteral("영업사이즈구분"), {"사이즈구분", "사이즈위치", "사이즈"}, {group, pos, size});
}

void MovementTest::levels()
{
    for (int level = 1; level <= 3; ++level)
        insertRow(QStringLiteral("공통구분자"), {"공통구분"}, {level});
}

void MovementTest::partners()
{
    addStore(QStringLiteral("A1001"), QStringLiteral("롯데본점"));
    addStore(QStringLiteral("A1002"), QStringLiteral("신세계강남"));
    addStore(QStringLiteral("A1003"), QStringLiteral("현대무역"));
    addWarehouse(QStringLiteral("C0001"), QStringLiteral("물류창고"));
}

QByteArray MovementTest::sheetText(const SheetModel& sheet)
{
    return SheetCsv(sheet);
}

// The ASSERT below leaves this function but not the test that called it, so the test runs on after
// a missing file.
void MovementTest::expectGolden(const QString& name, const SheetModel& sheet)
{
    const QByteArray actual = sheetText(sheet);
    const QString path = QStringLiteral(POS_REPORTS_GOLDEN_DIR "/") + name;
    // The new file is closed when this block ends, before it is opened again for reading, so after
    // an update the comparison reads what was just written.
    if (qEnvironmentVariableIsSet("POS_UPDATE_GOLDEN")) {
        QFile out(path);
        if (out.open(QIODevice::WriteOnly))
            out.write(actual);
    }
    QFile in(path);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly)) << path.toStdString();
    EXPECT_EQ(actual.toStdString(), in.readAll().toStdString())
        << name.toStdString() << " on " << database().backendName().toStdString();
}
