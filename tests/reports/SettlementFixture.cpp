/*
 * Fills the tables behind the daily settlement with hand-chosen rows and handles the golden text
 * that tests compare with. The add methods each turn their arguments into one insertRow call, in
 * which column names and values pair up by position. Quantities and amounts arrive as text and
 * pass through Fixed4::fromText. loadFullDay builds its data set from these methods and calls
 * loadYearTotals itself, so a test that called both would get the running totals twice. The golden
 * methods are static and touch only files.
 */
#include "SettlementFixture.h"

#include <QFile>

using namespace pos::db;
using namespace pos::app;

namespace {
// Shared by all total rows written in the process and never reset, so the value a test gets
// depends on what ran before it.
int g_serial = 0;
QString serial()
{
    // Pads to four digits: the first calls give 0001 and 0002, and past 9999 the text grows to
    // five. Total rows use it as their size, which keeps rows with the same store, period and
    // class apart.
    return QStringLiteral("%1").arg(++g_serial, 4, 10, QLatin1Char('0'));
}
} // namespace

// The actual amount is stored as given, not worked out from price and quantity: 2 pieces at 50000
// may be entered with 90000 taken.
void SettlementTest::addSale(const QString& date, const QString& store, const QString& slip,
                             const QString& line, const QString& work, const char* price,
                             const char* quantity, const char* actual)
{
    insertRow(QStringLiteral("영업판매"),
              {"판매일자", "매장코드", "판매번호", "판매연번", "작업구분", "판매구분", "판매유형", "품번",
               "색상", "사이즈", "현판매단가", "판매수량", "실판매금액"},
              {date, store, slip, line, work, "0", "0", "M61SW100", "BK", "095", Fixed4::fromText(price),
               Fixed4::fromText(quantity), Fixed4::fromText(actual)});
}

// The column list begins with store and date, the reverse of the parameters, so the values must
// follow the columns.
void SettlementTest::addPayment(const QString& date, const QString& store, const QString& slip,
                                const QString& kind, const char* amount)
{
    insertRow(QStringLiteral("판매결재"), {"매장코드", "판매일자", "판매전표", "결재구분", "결재금액"},
              {store, date, slip, kind, Fixed4::fromText(amount)});
}

// Quantity comes before price here, unlike in addSale. Both are const char*, so swapped arguments
// still compile.
void SettlementTest::addShipment(const QString& date, const QString& store, const QString& slip,
                                 const QString& line, const QString& work, const QString& repurchase,
                                 const char* quantity, const char* price)
{
    insertRow(QStringLiteral("영업출고반품"),
              {"출고일자", "매장코드", "출고번호", "출고연번", "작업구분", "재매입구분", "품번", "색상",
               "사이즈", "출고수량", "현판매단가"},
              {date, store, slip, line, work, repurchase, "M61SW100", "BK", "095", Fixed4::fromText(quantity),
               Fixed4::fromText(price)});
}

// One row holds both ends of the move: the slip serves as issue number and receipt number, while
// each end keeps its own price.
void SettlementTest::addTransfer(const QString& date, const QString& from, const QString& to,
                                 const QString& slip, const char* quantity, const char* fromPrice,
                                 const char* toPrice)
{
    insertRow(QStringLiteral("영업수평이동"),
              {"발생일자", "반출매장코드", "반입매장코드", "반출번호", "반출연번", "반입번호", "반입연번",
               "품번", "색상", "사이즈", "이동수량", "반출현판매단가", "반입현판매단가", "인수증구분"},
              {date, from, to, slip, "0001", slip, "0001", "M61SW100", "BK", "095",
               Fixed4::fromText(quantity), Fixed4::fromText(fromPrice), Fixed4::fromText(toPrice), "0"});
}

void SettlementTest::addYearTotal(const QString& store, const QString& year, const QString& cls,
                                  const QString& saleKind, const char* quantity, const char* amount)
{
    insertRow(QStringLiteral("영업매장년계"),
              {"매장코드", "발생년", "누계구분", "판매구분", "품번", "색상", "사이즈", "수량", "판매금액"},
              {store, year, cls, saleKind, "M61SW100", "BK", serial(), Fixed4::fromText(quantity),
               Fixed4::fromText(amount)});
}

void SettlementTest::addDayTotal(const QString& store, const QString& date, const QString& cls,
                                 const QString& saleKind, const char* quantity, const char* amount)
{
    insertRow(QStringLiteral("영업매장일계"),
              {"매장코드", "발생일자", "누계구분", "판매구분", "품번", "색상", "사이즈", "수량", "판매금액"},
              {store, date, cls, saleKind, "M61SW100", "BK", serial(), Fixed4::fromText(quantity),
               Fixed4::fromText(amount)});
}

void SettlementTest::loadYearTotals()
{
    const QString a = QStringLiteral("A1001");
    const QString zzzz = QStringLiteral("ZZZZ");
    // With A, D and E added and O, K and 9 taken off, the pieces come to 100 + 10 + 2 - 30 - 5 - 1
    // = 76, and the amounts to 3,800,000 in the same way.
    addYearTotal(a, zzzz, "A", "0", "100", "5000000");
    addYearTotal(a, zzzz, "D", "0", "10", "500000");
    addYearTotal(a, zzzz, "E", "0", "2", "100000");
    addYearTotal(a, zzzz, "O", "0", "30", "1500000");
    addYearTotal(a, zzzz, "K", "1", "5", "250000");
    addYearTotal(a, zzzz, "9", "0", "1", "50000");
    // Left out: an unknown class, a sale category beyond '5', a calendar year, another store.
    addYearTotal(a, zzzz, "X", "0", "1000", "1000");
    // This row and the next two each differ from a counted class A row in one column only, and
    // carry 1000 pieces so that a missed filter shows clearly.
    addYearTotal(a, zzzz, "A", "6", "1000", "1000");
    addYearTotal(a, QStringLiteral("2026"), "A", "0", "1000", "1000");
    addYearTotal(QStringLiteral("A1002"), zzzz, "A", "0", "1000", "1000");
}

void SettlementTest::loadFullDay()
{
    const QString a = QStringLiteral("A1001");
    const QString b = QStringLiteral("A1002");
    const QString c = QStringLiteral("A1003");

    // Sales: two sale lines, a refund, a line with a blank slip number (in the
    // sales block, not in the stock movement), another store, the next day.
    addSale(kDay, a, "0001", "0001", "0", "50000", "2", "90000");
    addSale(kDay, a, "0001", "0002", "0", "30000", "1", "30000");
    // A refund keeps a positive quantity and amount; work type 1 alone marks it. Refund payments
    // below are negative instead.
    addSale(kDay, a, "0002", "0001", "1", "50000", "1", "45000");
    addSale(kDay, a, " ", "0001", "0", "10000", "1", "10000");
    addSale(kDay, b, "0001", "0001", "0", "99999", "9", "99999");
    addSale(kNextDay, a, "0001", "0001", "0", "70000", "5", "350000");

    // Payments of each kind, a refund paid back in cash, an unknown kind, another store, the next day.
    addPayment(kDay, a, "0001", "0", "50000");
    // Cash for the day nets to 50,000 - 45,000 = 5,000.
    addPayment(kDay, a, "0002", "0", "-45000");
    addPayment(kDay, a, "0001", "1", "40000");
    // A second slip of the same kind, so kind 1 has to be summed: 40,000 + 20,000 = 60,000.
    addPayment(kDay, a, "0003", "1", "20000");
    addPayment(kDay, a, "0004", "2", "10000");
    addPayment(kDay, a, "0004", "3", "5000");
    addPayment(kDay, a, "0005", "9", "7000");
    addPayment(kDay, b, "0001", "0", "99999");
    addPayment(kNextDay, a, "0001", "0", "11111");

    // Head office: arrivals, a return, a re-purchase issue and return; rows
    // with a blank slip, another work type or re-purchase flag, the next day, another store.
    addShipment(kDay, a, "0001", "0001", "0", "0", "10", "50000");
    addShipment(kDay, a, "0001", "0002", "0", "0", "2", "30000");
    addShipment(kDay, a, "0002", "0001", "1", "0", "2", "30000");
    addShipment(kDay, a, "0003", "0001", "0", "1", "3", "20000");
    addShipment(kDay, a, "0004", "0001", "1", "1", "1", "20000");
    addShipment(kDay, a, " ", "0001", "0", "0", "99", "1000");
    addShipment(kDay, a, "0005", "0001", "2", "0", "5", "1000");
    addShipment(kDay, a, "0006", "0001", "0", "2", "5", "1000");
    addShipment(kNextDay, a, "0001", "0001", "0", "0", "7", "1000");
    addShipment(kDay, b, "0001", "0001", "0", "0", "8", "1000");

    // Transfers: in at the receiver's price, out at the sender's; others' and the next day's left out.
    addTransfer(kDay, b, a, "0001", "4", "26000", "25000");
    // The two prices differ so that using the wrong end shows: 2 pieces out are 60,000 at the
    // sender's 30,000, but 62,000 at the receiver's price.
    addTransfer(kDay, a, c, "0002", "2", "30000", "31000");
    addTransfer(kDay, b, c, "0003", "9", "1000", "1000");
    addTransfer(kNextDay, b, a, "0004", "1", "1000", "1000");

    // Totals: the running total and the day rows from the date on, which
    // take the later movement back out of the opening stock.
    loadYearTotals();
    // Matches the two arrivals above: 10 x 50,000 + 2 x 30,000 = 560,000 for 12 pieces. The totals
    // are typed in, not derived, so a changed shipment needs a changed total.
    addDayTotal(a, kDay, "A", "0", "12", "560000");
    addDayTotal(a, kDay, "O", "0", "3", "120000");
    addDayTotal(a, kDay, "9", "0", "1", "50000");
    addDayTotal(a, kNextDay, "A", "0", "5", "250000");
    addDayTotal(a, QStringLiteral("20261217"), "N", "0", "2", "100000");
    addDayTotal(a, kNextDay, "9", "0", "1", "50000");
    // Dated the day before the settlement, so it falls outside the rows taken back out.
    addDayTotal(a, QStringLiteral("20261214"), "A", "0", "7", "350000");
    addDayTotal(b, kDay, "9", "0", "3", "3000");
}

QByteArray SettlementTest::golden(const QString& name)
{
    QFile f(QStringLiteral(POS_REPORTS_GOLDEN_DIR "/") + name);
    // A file that cannot be opened reads as empty, so a missing golden file shows up as a
    // difference in the comparison.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void SettlementTest::offerGolden(const QString& name, const QByteArray& actual)
{
    // A variable that is set but empty counts as not set.
    if (qEnvironmentVariableIsEmpty("POS_UPDATE_GOLDEN"))
        return;
    // The .actual suffix leaves the golden file itself untouched; accepting new output is a
    // separate step.
    QFile f(QStringLiteral(POS_REPORTS_GOLDEN_DIR "/") + name + QStringLiteral(".actual"));
    if (f.open(QIODevice::WriteOnly))
        f.write(actual);
}
