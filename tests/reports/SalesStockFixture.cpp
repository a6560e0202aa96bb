#include "SalesStockFixture.h"

#include "reports/SheetExport.h"

using namespace pos::db;
using namespace pos::reports;

void SalesStockTest::addSales(std::initializer_list<Sale> sales)
{
    int line = 0;
    for (const Sale& s : sales) {
        insertRow(QStringLiteral("영업판매"),
                  {"판매일자", "매장코드", "판매번호", "판매연번", "작업구분", "판매구분", "판매유형", "품번",
                   "색상", "사이즈", "사이즈위치", "할인율", "현판매단가", "판매수량", "실판매금액",
                   "고객코드"},
                  {s.date, s.store, s.slip, QStringLiteral("%1").arg(++line, 4, 10, QLatin1Char('0')), s.work,
                   s.kind, s.type, s.style, s.colour, s.size, s.sizePos, Fixed4::fromText(s.rate),
                   Fixed4::fromText(s.price), Fixed4::fromText(s.quantity), Fixed4::fromText(s.actual),
                   QString::fromUtf8(s.customer)});
    }
}

void SalesStockTest::loadMonth()
{
    addSales({
        // 1 December: two sales, an exchange-type sale and a refund.
        {.date = "20261201", .slip = "0001", .quantity = "2", .actual = "190000"},
        {.date = "20261201", .slip = "0002", .type = "2", .price = "50000", .actual = "50000"},
        {.date = "20261201", .slip = "0003", .work = "1", .actual = "95000"},
        // 8 December: one sale, and a rental beside it that stays out.
        {.date = "20261208", .slip = "0001", .kind = "1", .rate = "10", .actual = "90000"},
        {.date = "20261208", .slip = "0002", .type = "4", .price = "300000", .actual = "300000"},
        // 15 December: a sale and a line of another work type that counts 0.
        {.date = "20261215", .slip = "0001", .quantity = "3", .actual = "270000"},
        {.date = "20261215", .slip = "0002", .work = "2", .quantity = "9", .actual = "900000"},
        // Left out: rentals and donations alone on a date, blank keys, another
        // store, the months around.
        {.date = "20261205", .slip = "0001", .type = "4"},
        {.date = "20261210", .slip = "0001", .type = "5"},
        {.date = "20261220", .slip = " "},
        {.date = "20261221", .slip = "0001", .sizePos = " "},
        {.date = "20261222", .slip = "0001", .style = " "},
        {.date = "20261215", .slip = "0009", .store = "A1002"},
        {.date = "20261130", .slip = "0001"},
        {.date = "20270101", .slip = "0001"},
    });
}

void SalesStockTest::loadDay()
{
    insertRow(QStringLiteral("공통고객정보"), {"고객코드", "성명"}, {"A1001-0001", "홍길동"});
    insertRow(QStringLiteral("공통고객정보"), {"고객코드", "성명"}, {"A1001-0002", "김영희"});
    addSales({
        {.date = "20261215", .slip = "0001", .quantity = "2", .actual = "200000"},
        {.date = "20261215",
         .slip = "0002",
         .kind = "1",
         .size = "095",
         .sizePos = "02",
         .rate = "10",
         .actual = "90000",
         .customer = "A1001-0001"},
        {.date = "20261215", .slip = "0003", .work = "1"},
        // A rental: out of the monthly report, here in both blocks.
        {.date = "20261215",
         .slip = "0004",
         .type = "4",
         .style = "MK240002",
         .colour = "20",
         .size = "090",
         .sizePos = "01",
         .price = "50000",
         .actual = "50000"},
        {.date = "20261215",
         .slip = "0005",
         .kind = "2",
         .colour = "20",
         .rate = "20",
         .actual = "80000",
         .customer = "A1001-0002"},
        // A category without a label.
        {.date = "20261215",
         .slip = "0006",
         .kind = "7",
         .colour = "30",
         .price = "10000",
         .actual = "10000"},
        // Left out: another date, another store, a blank slip number.
        {.date = "20261216", .slip = "0001"},
        {.date = "20261215", .slip = "0001", .store = "A1002"},
        {.date = "20261215", .slip = " "},
    });
}

void SalesStockTest::storeTotal(const Total& t)
{
    const bool year = QString::fromUtf8(t.period).size() == 4;
    insertRow(year ? QStringLiteral("영업매장년계") : QStringLiteral("영업매장일계"),
              {"매장코드", year ? "발생년" : "발생일자", "누계구분", "판매구분", "품번", "색상", "사이즈",
               "사이즈위치", "수량", "판매금액"},
              {t.holder, t.period, t.cls, t.kind, t.style, t.colour, t.size, t.sizePos,
               Fixed4::fromText(t.quantity), Fixed4::fromText(t.quantity) * Fixed4::fromInt(100000)});
}

void SalesStockTest::warehouseTotal(const Total& t, const char* holderKind)
{
    const bool year = QString::fromUtf8(t.period).size() == 4;
    insertRow(year ? QStringLiteral("영업창고년계") : QStringLiteral("영업창고일계"),
              {"거래처구분", "거래처코드", year ? "발생년" : "발생일자", "누계구분", "판매구분", "품번",
               "색상", "사이즈", "사이즈위치", "수량"},
              {holderKind, t.holder, t.period, t.cls, t.kind, t.style, t.colour, t.size, t.sizePos,
               Fixed4::fromText(t.quantity)});
}

void SalesStockTest::loadStockTotals()
{
    for (const Total& t : std::initializer_list<Total>{
             // The store's MJ241001-10-100: arrivals 10 + 2, returns 1 + 1, sales 4 - 1,
             // adjustments 1 - 1; a sale after the reference date is taken back out,
             // one on the date stays in.
             {.cls = "A", .quantity = "10"},
             {.cls = "D", .quantity = "2"},
             {.cls = "K", .quantity = "1"},
             {.cls = "N", .quantity = "1"},
             {.cls = "O", .quantity = "4"},
             {.cls = "E", .quantity = "1"},
             {.cls = "9", .quantity = "1"},
             {.cls = "B", .quantity = "1"},
             {.period = "20261216", .cls = "O", .quantity = "2"},
             {.period = "20261215", .cls = "O", .quantity = "1"},
             // MJ241001-10-095: all sold, stock 0.
             {.cls = "A", .size = "095", .sizePos = "02", .quantity = "5"},
             {.cls = "O", .size = "095", .sizePos = "02", .quantity = "5"},
             // A re-order of the style: apart, or merged into MJ241001 with "리오다포함".
             {.cls = "A", .style = "MJ241001A", .quantity = "3"},
             // Left out: a sale category beyond '4', a calendar year's row, a row without a class.
             {.cls = "A", .kind = "5", .quantity = "100"},
             {.period = "2026", .cls = "A", .quantity = "100"},
             {.cls = " ", .quantity = "100"},
             // Another store: MJ241001-10-100 and a variant only others hold.
             {.holder = "A1002", .cls = "A", .quantity = "6"},
             {.holder = "A1002", .cls = "O", .quantity = "1"},
             {.holder = "A1002",
             .cls = "A",
             .style = "MK240002",
             .colour = "20",
             .size = "090",
             .sizePos = "01",
             .quantity = "4"},
         })
        storeTotal(t);
    for (const Total& t : std::initializer_list<Total>{
             {.holder = "C0001", .cls = "1", .quantity = "25"},
             {.holder = "C0001", .cls = "K", .quantity = "3"},
             {.holder = "C0001", .period = "20261220", .cls = "1", .quantity = "5"},
             {.holder = "C0001",
             .cls = "2",
             .style = "MK240002",
             .colour = "20",
             .size = "090",
             .sizePos = "01",
             .quantity = "8"},
         })
        warehouseTotal(t, "C");
    // Not head office: a holder of another kind.
    warehouseTotal({.holder = "A1001", .cls = "1", .quantity = "50"}, "M");
}

void SalesStockTest::loadHistory()
{
    addStore(QStringLiteral("A1002"), QStringLiteral("신세계강남"));
    addStore(QStringLiteral("A1003"), QStringLiteral("현대무역"));
    struct Move
    {
        const char* date;
        const char* from;
        const char* to;
        const char* slip;
        const char* size;
        const char* sizePos;
        const char* quantity;
        const char* fromPrice;
        const char* toPrice;
    };
    for (const Move& m : std::initializer_list<Move>{
             {"20261201", "A1002", "A1001", "0001", "100", "03", "2", "100000", "100000"},
             {"20261203", "A1001", "A1003", "0001", "100", "03", "1", "100000", "95000"},
             // Left out: after the reference date; between two other stores.
             {"20261216", "A1002", "A1001", "0002", "100", "03", "7", "100000", "100000"},
             {"20261202", "A1002", "A1003", "0003", "100", "03", "7", "100000", "100000"},
         })
        insertRow(QStringLiteral("영업수평이동"),
                  {"발생일자", "반출매장코드", "반입매장코드", "반출번호", "반출연번", "반입번호", "반입연번",
                   "품번", "색상", "사이즈", "사이즈위치", "이동수량", "반출현판매단가", "반입현판매단가",
                   "인수증구분"},
                  {m.date, m.from, m.to, m.slip, "0001", m.slip, "0001", "MJ241001", "10", m.size, m.sizePos,
                   Fixed4::fromText(m.quantity), Fixed4::fromText(m.fromPrice), Fixed4::fromText(m.toPrice),
                   "1"});

    struct Shipment
    {
        const char* date;
        const char* slip;
        const char* work;
        const char* repurchase;
        const char* size;
        const char* sizePos;
        const char* quantity;
    };
    for (const Shipment& s : std::initializer_list<Shipment>{
             {"20261120", "0001", "0", "0", "100", "03", "10"},
             {"20261120", "0002", "0", "0", "095", "02", "3"},
             // An arrival and a return on one date: one ledger row for head office.
             {"20261205", "0001", "0", "0", "100", "03", "2"},
             {"20261205", "0002", "1", "0", "100", "03", "1"},
             // Left out: a re-purchase, a blank slip, after the reference date.
             {"20261206", "0001", "0", "1", "100", "03", "9"},
             {"20261207", " ", "0", "0", "100", "03", "9"},
             {"20261230", "0001", "0", "0", "100", "03", "9"},
         })
        insertRow(QStringLiteral("영업출고반품"),
                  {"출고일자", "매장코드", "출고번호", "출고연번", "작업구분", "재매입구분", "품번", "색상",
                   "사이즈", "사이즈위치", "출고수량", "현판매단가"},
                  {s.date, kStore, s.slip, "0001", s.work, s.repurchase, "MJ241001", "10", s.size, s.sizePos,
                   Fixed4::fromText(s.quantity), Fixed4::fromInt(100000)});

    addSales({
        // Three sold and one refunded on the 10th; one sold and refunded on the 12th.
        {.date = "20261210", .slip = "0001", .quantity = "3", .actual = "300000"},
        {.date = "20261210", .slip = "0002", .work = "1"},
        {.date = "20261212", .slip = "0001", .kind = "1", .actual = "90000"},
        {.date = "20261212", .slip = "0002", .work = "1", .kind = "1", .actual = "90000"},
        // Another size, with a category the sales drill-down has no label for.
        {.date = "20261213", .slip = "0001", .kind = "7", .size = "095", .sizePos = "02"},
        // Left out: another colour, after the reference date, another store.
        {.date = "20261213", .slip = "0002", .colour = "20"},
        {.date = "20261216", .slip = "0001"},
        {.date = "20261210", .slip = "0001", .store = "A1002"},
    });

    struct Count
    {
        const char* date;
        const char* sizePos;
        const char* quantity;
        const char* confirmed;
    };
    for (const Count& c : std::initializer_list<Count>{
             {"20261211", "03", "1", "1"},
             // Left out: not confirmed; another size.
             {"20261211", "03", "5", "0"},
             {"20261211", "02", "5", "1"},
         })
        insertRow(
            QStringLiteral("영업재고실사누계"),
            {"실사일자", "거래처구분", "거래처코드", "품번", "색상", "사이즈위치", "조정수량", "확정여부"},
            {c.date, "M", kStore, "MJ241001", "10", c.sizePos, Fixed4::fromText(c.quantity), c.confirmed});
}

SheetModel SalesStockTest::build(ReportBuilder& report, const QString& date,
                                 const QHash<QString, QString>& options, const QStringList& choices)
{
    SheetModel sheet;
    report.setupTemplate(sheet);
    ReportParams params;
    params.storeCode = kStore;
    params.date = date;
    params.options = options;
    params.choices = choices;
    const ReportOutcome outcome = report.build(session(), params, sheet);
    EXPECT_EQ(outcome.status, ReportOutcome::Status::Filled)
        << outcome.error.toStdString() << " on " << database().backendName().toStdString();
    return sheet;
}

void SalesStockTest::expectGolden(const SheetModel& sheet, const QString& name)
{
    const QByteArray actual = SheetCsv(sheet);
    offerGolden(name, actual);
    EXPECT_EQ(actual.toStdString(), golden(name).toStdString())
        << name.toStdString() << " on " << database().backendName().toStdString();
}
