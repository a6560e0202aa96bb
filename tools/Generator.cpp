#include "Generator.h"

#include "db/AmountRules.h"
#include "db/Books.h"
#include "db/Session.h"
#include "db/StockTotals.h"
#include "db/TableInserter.h"

#include <QDate>
#include <QElapsedTimer>
#include <QList>

#include <random>

using namespace pos::db;

namespace {

// Pads with zeros to at least four digits: 7 gives "0007". A larger number is not cut, so 12345
// keeps its five digits. Callers take the last two characters for a size position, so 3 becomes
// "03".
QString no4(int n)
{
    return QStringLiteral("%1").arg(n, 4, 10, QLatin1Char('0'));
}

Fixed4 F(qint64 v)
{
    return Fixed4::fromInt(v);
}

// The random draws below pick from these lists with fixed bounds, 0 to 2 for colours and 0 to 4
// for sizes. A change in the length of either list needs the same change in those bounds.
const QStringList kColours = {QStringLiteral("10"), QStringLiteral("20"), QStringLiteral("30")};
const QStringList kSizes = {QStringLiteral("090"), QStringLiteral("095"), QStringLiteral("100"),
                            QStringLiteral("105"), QStringLiteral("110")};

class Generator
{
public:
    // The session is kept by reference and must outlive the object, while the options and the
    // progress function are copied.
    Generator(Session& s, const GeneratorOptions& o, const std::function<void(const QString&)>& p)
        : m_s(s), m_o(o), m_progress(p), m_rng(o.seed)
    {
        m_end = o.endDate.isEmpty() ? QDate::currentDate()
                                    : QDate::fromString(o.endDate, QStringLiteral("yyyyMMdd"));
        // Both ends belong to the period, hence the minus one: 3 days ending 20240110 start on
        // 20240108. With 1 day, start and end are the same date.
        m_start = m_end.addDays(-(o.days - 1));
    }
    bool run(QString* e);

private:
    using Step = bool (Generator::*)(QString*);
    bool step(const QString& name, Step fn, QString* e);
    bool fail(const MultiRowInserter& t, QString* e)
    {
        *e = t.lastError();
        return false;
    }
    // Queues a row; a few thousand rows go to the server at once, so that
    // memory stays small however large the data.
    bool put(MultiRowInserter& t, QList<SqlValue> row)
    {
        t.add(std::move(row));
        ++m_rows;
        return t.pending() < 5000 || t.flush();
    }
    // Sends what is still queued.
    bool done(std::initializer_list<MultiRowInserter*> tables, QString* e)
    {
        for (MultiRowInserter* t : tables)
            if (!t->flush())
                return fail(*t, e);
        return true;
    }
    int uniform(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(m_rng); }
    QString store(int i) const { return QStringLiteral("S%1").arg(i, 4, 10, QLatin1Char('0')); }
    QString style(int i) const { return QStringLiteral("G%1").arg(i, 7, 10, QLatin1Char('0')); }
    qint64 price(int styleIndex) const { return 39000 + (styleIndex % 40) * 10000; }
    QString ymd(const QDate& d) const { return d.toString(QStringLiteral("yyyyMMdd")); }

    bool partners(QString* e);
    bool products(QString* e);
    bool prices(QString* e);
    bool shipments(QString* e);
    bool sales(QString* e);
    bool customers(QString* e);
    bool totals(QString* e);
    bool books(QString* e);

    Session& m_s;
    GeneratorOptions m_o;
    std::function<void(const QString&)> m_progress;
    std::mt19937 m_rng;
    QDate m_start, m_end;
    // Gathered by the shipment and sales steps and written by the last step. It stays in memory
    // between their transactions.
    StockTotals m_totals;
    qint64 m_rows = 0;
};

// Runs one step between begin and commit. A failed step is rolled back and its error is left in
// `e`, while the steps committed before it stay in the database.
bool Generator::step(const QString& name, Step fn, QString* e)
{
    QElapsedTimer t;
    t.start();
    // The row counter runs through the whole job, so the step's own rows are the difference from
    // this value.
    const qint64 before = m_rows;
    if (!m_s.begin()) {
        *e = m_s.lastError();
        return false;
    }
    if (!(this->*fn)(e)) {
        m_s.rollback();
        return false;
    }
    if (!m_s.commit()) {
        *e = m_s.lastError();
        return false;
    }
    // Reported after the commit, so the time includes it and a printed line means that the rows
    // are stored.
    m_progress(QStringLiteral("%1: %2 rows, %3 s")
                   .arg(name)
                   .arg(m_rows - before)
                   .arg(t.elapsed() / 1000.0, 0, 'f', 1));
    return true;
}

bool Generator::run(QString* e)
{
    return step(QStringLiteral("stores and settings"), &Generator::partners, e) &&
           step(QStringLiteral("products"), &Generator::products, e) &&
           step(QStringLiteral("prices"), &Generator::prices, e) &&
           step(QStringLiteral("shipments"), &Generator::shipments, e) &&
           step(QStringLiteral("sales and payments"), &Generator::sales, e) &&
           step(QStringLiteral("customers and points"), &Generator::customers, e) &&
           step(QStringLiteral("warehouse totals"), &Generator::totals, e) &&
           step(QStringLiteral("books (store totals, sales records, points)"), &Generator::books, e);
}

bool Generator::partners(QString* e)
{
    MultiRowInserter partner(m_s, QStringLiteral("공통거래처마스터"),
                             {"거래처구분", "거래처코드", "거래처명", "거래처약명", "진행구분", "단수구분",
                              "부가세구분", "부가세처리", "브랜드"});
    MultiRowInserter settings(m_s, QStringLiteral("환경설정"), {"매장코드", "구분", "설정값1", "설정명"});
    MultiRowInserter limit(m_s, QStringLiteral("등록제한"), {"기간"});
    for (int i = 1; i <= m_o.stores; ++i) {
        const QString code = store(i);
        const QString name = QStringLiteral("시험매장 %1").arg(i);
        if (!put(partner,
                 {"M", code, name, name, "0", QString::number(i % 3), i % 5 == 0 ? "1" : "0", "1", "G"}))
            return fail(partner, e);
        const QList<QStringList> rows = {
            {"01", code, "매장코드"},    {"02", name, "매장명"},          {"03", "서울특별시", "주소1"},
            {"04", "", "주소2"},         {"05", "021234567", "매장전화"}, {"06", "대표", "대표자"},
            {"07", "0108", "제품코드1"}, {"08", "0902", "제품코드2"},     {"09", "1103", "제품코드3"},
            {"10", "0", "통신방법"},     {"PS", code, "PASSWORD"},
        };
        for (const QStringList& r : rows)
            if (!put(settings, {code, r[0], r[1], r[2]}))
                return fail(settings, e);
    }
    if (!put(settings, {store(1), "11", "1", ""}) ||
        !put(partner, {"C", "C0001", "본사 물류창고", "물류창고", "0", "0", "0", "0", "G"}) ||
        !put(limit, {30}))
        return fail(partner, e);
    return done({&partner, &settings, &limit}, e);
}

bool Generator::products(QString* e)
{
    MultiRowInserter master(m_s, QStringLiteral("영업작지마스터"),
                            {"품번", "차수", "품번차수", "품번명", "사이즈구분", "현판매가", "품목"});
    MultiRowInserter detail(
        m_s, QStringLiteral("영업작지디테일"),
        {"품번", "차수", "품번차수", "색상", "품번색상", "사이즈", "실제사이즈", "사이즈위치", "브랜드"});
    for (int i = 1; i <= m_o.styles; ++i) {
        if (!put(master,
                 {style(i), "01", "1", QStringLiteral("시험상품 %1").arg(i), "TP", F(price(i)), "JK"}))
            return fail(master, e);
        for (const QString& c : kColours)
            for (int z = 0; z < kSizes.size(); ++z)
                if (!put(detail, {style(i), "01", "1", c, c, kSizes[z], kSizes[z], no4(z + 1).right(2), "G"}))
                    return fail(detail, e);
    }
    return done({&master, &detail}, e);
}

bool Generator::prices(QString* e)
{
    MultiRowInserter rows(m_s, QStringLiteral("영업제품단가"),
                          {"매장코드", "품번", "색상", "판매구분", "가격적용시작일", "가격적용종료일",
                           "매장수수료율", "중간수수료율", "할인율", "최초판매단가", "현판매단가", "균일품번",
                           "균일색상"});
    const QString from = ymd(m_start.addYears(-1));
    const QString to = ymd(m_end.addYears(1));
    for (int s = 1; s <= m_o.stores; ++s) {
        for (int i = 1; i <= m_o.styles; ++i) {
            const Fixed4 p = F(price(i));
            for (const QString& c : kColours) {
                if (!put(rows, {store(s), style(i), c, "0", from, to, F(25 + s % 8), F(3), F(0), p, p,
                                style(i), c}))
                    return fail(rows, e);
                // One style in ten is on sale: a discount row beside the normal one.
                if (i % 10 == 0 &&
                    !put(rows, {store(s), style(i), c, "1", ymd(m_end.addDays(-30)), to, F(30 + s % 8), F(2),
                                F(20), p, p * Fixed4::fromRaw(8000), style(i), c}))
                    return fail(rows, e);
            }
        }
    }
    return done({&rows}, e);
}

bool Generator::shipments(QString* e)
{
    MultiRowInserter ship(m_s, QStringLiteral("영업출고반품"),
                          {"출고일자", "매장코드", "출고번호", "출고연번", "작업구분", "재매입구분", "품번",
                           "색상", "사이즈위치", "사이즈", "출고수량", "현판매단가", "매장수수료율",
                           "공급단가", "공급금액"});
    for (int s = 1; s <= m_o.stores; ++s) {
        // The opening shipment: a fifth of the range, then a weekly slip of 20 lines.
        for (QDate d = m_start; d <= m_end; d = d.addDays(7)) {
            const bool opening = d == m_start;
            const int lines = opening ? std::max(1, m_o.styles / 5) * 3 : 20;
            for (int l = 0; l < lines; ++l) {
                const int st = uniform(1, m_o.styles);
                const QString c = kColours[uniform(0, 2)];
                const int z = uniform(0, 4);
                const Fixed4 qty = F(uniform(1, opening ? 6 : 3));
                const bool isReturn = !opening && l % 10 == 9;
                const Fixed4 p = F(price(st));
                const Fixed4 supply = (p * Fixed4::fromRaw(7000)).roundedValue();
                if (!put(ship, {ymd(d), store(s), "0001", no4(l + 1), isReturn ? "1" : "0", "0", style(st), c,
                                no4(z + 1).right(2), kSizes[z], qty, p, F(28), supply, supply * qty}))
                    return fail(ship, e);
                m_totals.addWarehouse("C0001", ymd(d), isReturn ? "2" : "5", "0", style(st), c, kSizes[z],
                                      no4(z + 1).right(2), qty);
            }
        }
    }
    return done({&ship}, e);
}

bool Generator::sales(QString* e)
{
    MultiRowInserter sale(m_s, QStringLiteral("영업판매"),
                          {"판매일자",     "매장코드",     "판매번호",     "판매연번",   "작업구분",
                           "입력구분",     "판매구분",     "판매유형",     "배달구분",   "재매입구분",
                           "브랜드",       "품번",         "색상",         "사이즈위치", "사이즈",
                           "인수증구분",   "단수구분",     "부가세구분",   "부가세처리", "매장수수료율",
                           "중간수수료율", "할인율",       "최초판매단가", "현판매단가", "판매수량",
                           "에누리",       "실판매단가",   "공급단가",     "공급금액",   "부가세",
                           "실판매금액",   "중간관리금액", "고객코드",     "처리일자",   "입력사번"},
                          {"입력일"});
    MultiRowInserter pay(m_s, QStringLiteral("판매결재"),
                         {"매장코드", "판매일자", "판매전표", "결재구분", "결재금액"});
    for (int s = 1; s <= m_o.stores; ++s) {
        const QString rounding = QString::number(s % 3);
        const QString vat = s % 5 == 0 ? QStringLiteral("1") : QStringLiteral("0");
        for (QDate d = m_start; d <= m_end; d = d.addDays(1)) {
            const int slips = uniform(1, 5);
            for (int n = 1; n <= slips; ++n) {
                Fixed4 total;
                const int lines = uniform(1, 3);
                for (int l = 1; l <= lines; ++l) {
                    const int st = uniform(1, m_o.styles);
                    const QString c = kColours[uniform(0, 2)];
                    const int z = uniform(0, 4);
                    const bool refund = uniform(0, 30) == 0;
                    const Fixed4 qty = F(1);
                    const Fixed4 p = F(price(st));
                    const Fixed4 rate = F(25 + s % 8);
                    const SaleLineFigures f = ComputeSaleLineFigures(p, qty, rate, F(3), vat, rounding);
                    const QString customer = uniform(0, 4) == 0
                                                 ? QStringLiteral("%1-%2").arg(store(s), no4(uniform(1, 100)))
                                                 : QString();
                    if (!put(sale, {ymd(d),
                                    store(s),
                                    no4(n),
                                    no4(l),
                                    refund ? "1" : "0",
                                    "0",
                                    "0",
                                    "0",
                                    "0",
                                    "0",
                                    "G",
                                    style(st),
                                    c,
                                    no4(z + 1).right(2),
                                    kSizes[z],
                                    "0",
                                    rounding,
                                    vat,
                                    "1",
                                    rate,
                                    F(3),
                                    F(0),
                                    p,
                                    p,
                                    qty,
                                    F(0),
                                    f.unitActualPrice,
                                    f.unitSupplyPrice,
                                    f.supplyAmount,
                                    f.vat,
                                    p,
                                    f.middleAmount,
                                    customer,
                                    ymd(d),
                                    store(s)}))
                        return fail(sale, e);
                    total += refund ? -p : p;
                }
                if (!put(pay, {store(s), ymd(d), no4(n), QString::number(uniform(0, 3)), total}))
                    return fail(pay, e);
            }
        }
    }
    return done({&sale, &pay}, e);
}

bool Generator::customers(QString* e)
{
    MultiRowInserter cust(m_s, QStringLiteral("공통고객정보"),
                          {"고객코드", "성명", "주거래처매장", "성별", "생년월일", "고객등급", "자택전화번호",
                           "가입일자", "자택주소1", "고객상태", "입력사번"},
                          {"입력일"});
    // Point rows of head office's own; those of the generated sales are the books'.
    MultiRowInserter points(
        m_s, QStringLiteral("고객포인트"),
        {"고객번호", "구매일자", "구매구분", "포인트1", "구매매장", "구매수량", "구매금액"});
    static const QStringList family = {"김", "이", "박", "최", "정", "강", "조", "윤", "장", "임"};
    static const QStringList given = {"민준", "서연", "지훈", "지민", "유진",
                                      "하준", "서준", "하은", "도윤", "수아"};
    for (int s = 1; s <= m_o.stores; ++s) {
        for (int i = 1; i <= 100; ++i) {
            const QString code = QStringLiteral("%1-%2").arg(store(s), no4(i));
            const QString name = family[uniform(0, 9)] + given[uniform(0, 9)];
            if (!put(cust, {code, name, store(s), QString::number(i % 2), "19800101", "B", "0212345678",
                            ymd(m_start), "서울특별시", "0", store(s)}))
                return fail(cust, e);
            for (int k = 0; k < 2; ++k)
                if (!put(points, {code, ymd(m_start.addDays(uniform(0, m_o.days - 1))), k == 0 ? "0" : "1",
                                  F(uniform(100, 5000)), store(s), F(1), F(100000)}))
                    return fail(points, e);
        }
    }
    return done({&cust, &points}, e);
}

// The sums count towards this step's rows before they are written. If the write fails, `step`
// rolls back and prints no count.
bool Generator::totals(QString* e)
{
    m_rows += m_totals.rowCount();
    return m_totals.write(m_s, e);
}

bool Generator::books(QString* e)
{
    qint64 rows = 0;
    const bool ok = EnableBooksStatements(
        m_s, QString(),
        [&](const QString& line) {
            // "영업매장일계: 12,345행"
            const qsizetype colon = line.lastIndexOf(QStringLiteral(": "));
            if (colon > 0 && line.endsWith(QStringLiteral("행")))
                rows += line.mid(colon + 2).chopped(1).remove(QLatin1Char(',')).toLongLong();
        },
        e);
    m_rows += rows;
    return ok;
}

} // namespace

// Returns false at the first failed step with the reason in `error`. The same options and seed
// repeat the same draws, but an empty end date moves the period with the current day.
bool GenerateData(Session& session, const GeneratorOptions& options,
                  const std::function<void(const QString&)>& progress, QString* error)
{
    Generator g(session, options, progress);
    return g.run(error);
}
