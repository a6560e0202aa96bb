/*
 * Fills a database with a small, connected set of shop data whose dates are counted from a given
 * day, with monthly sales aligned to its calendar month. CreateDemoData runs FillDemoData inside a
 * transaction, and that builds a Demo, whose run sets up the stores, styles and sizes in memory
 * and then writes the tables step by step. Later steps look up those lists, and priceOf gives the
 * price rows, deliveries, transfers and sales their common base terms. Warehouse movements gather
 * in m_totals during the deliveries and are written after the documents, just before the books are
 * enabled. A step that fails ends the run and hands back the inserter's message.
 */
#include "db/DemoData.h"

#include "db/AmountRules.h"
#include "db/Books.h"
#include "db/Session.h"
#include "db/StockTotals.h"
#include "db/TableInserter.h"

#include <QList>
#include <QMap>

namespace pos::db {

// The codes, names and last column repeat the store list in Demo::run, so a change to a store has
// to be made in both places.
const DemoStore kDemoStores[4] = {
    {"A1001", "롯데백화점 본점", "롯데본점", "1111"},
    {"A1002", "신세계백화점 강남점", "신세계강남", "2222"},
    {"A1003", "현대백화점 무역센터점", "현대무역", "3333"},
    {"A1004", "갤러리아 명품관", "갤러리아", "4444"},
};

namespace {

// Text in this form sorts as the dates do; sales() relies on that when it compares a sale day with
// the start of the month.
QString ymd(const QDate& d)
{
    return d.toString(QStringLiteral("yyyyMMdd"));
}

// Pads to four digits, so 7 gives "0007"; a number above 9999 would come out wider.
QString no4(int n)
{
    return QStringLiteral("%1").arg(n, 4, 10, QLatin1Char('0'));
}

Fixed4 F(qint64 whole)
{
    return Fixed4::fromInt(whole);
}

// Rows are filled by position and nearly all fields are QString, so swapping two fields still
// compiles and silently moves values into the wrong columns. commission is a whole percentage,
// turned into a Fixed4 where it is used.
struct StoreInfo
{
    QString code, name, shortName, status, rounding, vatKind, vatHandling, password;
    qint64 commission;
    QString address1, address2, phone, owner;
};

// sizeGroup ties a style to the SizeRow entries of the same group, and each colour is combined
// with each size of that group. price is in whole won.
struct Style
{
    QString style, name, sizeGroup, item;
    qint64 price;
    QStringList colours;
};

// A size belongs to a group and has a position within it: in group "TP" size "100" is at position
// "03". Documents carry both the size and its position.
struct SizeRow
{
    QString group, position, size, actual;
};

// The terms on which a store sells one style and colour. uniformStyle and uniformColour are what a
// sale is booked under; they equal the item's own codes except for uniform-price goods.
struct PriceRow
{
    QString kind;
    Fixed4 firstPrice, currentPrice, discount, storeRate, middleRate;
    QString uniformStyle, uniformColour;
};

// Serves a single run: the lists are empty until run fills them, so no step may be called before
// that. Each step writes its own group of tables and returns false with *error set at the first
// row refused.
class Demo
{
public:
    Demo(Session& s, const QDate& today) : m_s(s), m_today(today) {}
    bool run(QString* error);

private:
    // Returns false itself, so that a step can report the message and leave in one statement. It
    // must be given the inserter that failed, since the message is read from that one.
    bool fail(const TableInserter& t, QString* error)
    {
        *error = t.lastError();
        return false;
    }
    // Offsets are in days from m_today: day(-1) is yesterday and day(0) is today.
    QString day(int offset) const { return ymd(m_today.addDays(offset)); }
    QList<SizeRow> sizesOf(const QString& group) const;
    QString sizePosition(const QString& group, const QString& size) const;
    const Style& style(const QString& code) const;
    // The price rows of a store valid on a date, as the counter reads them.
    PriceRow priceOf(const StoreInfo& st, const QString& style, const QString& colour) const;

    bool stores(QString* e);
    bool codes(QString* e);
    bool products(QString* e);
    bool prices(QString* e);
    bool customers(QString* e);
    bool notices(QString* e);
    bool shipments(QString* e);
    bool returnsAndTransfers(QString* e);
    bool sales(QString* e);
    bool peersAndMessages(QString* e);

    // Held by reference, so the session has to outlive the Demo.
    Session& m_s;
    QDate m_today;
    QList<StoreInfo> m_stores;
    QList<Style> m_styles;
    QList<SizeRow> m_sizes;
    // Filled in shipments() and written once at the end of run(); movements added after that write
    // would not reach the database.
    StockTotals m_totals;
};

// An unknown code gives the first store, not an error, so a mistyped code in the tables below
// would quietly take another store's rates. The list must not be empty, and the reference is good
// only while the list is left unchanged.
const StoreInfo& storeByCode(const QList<StoreInfo>& list, const QString& code)
{
    for (const StoreInfo& s : list)
        if (s.code == code)
            return s;
    return list.first();
}

// Keeps the order of m_sizes, which sets the line order of the opening deliveries. An unknown
// group gives an empty list and thus no rows.
QList<SizeRow> Demo::sizesOf(const QString& group) const
{
    QList<SizeRow> out;
    for (const SizeRow& r : m_sizes)
        if (r.group == group)
            out << r;
    return out;
}

// "00" marks a size that its group does not have; no entry of m_sizes uses that position.
QString Demo::sizePosition(const QString& group, const QString& size) const
{
    for (const SizeRow& r : m_sizes)
        if (r.group == group && r.size == size)
            return r.position;
    return QStringLiteral("00");
}

// An unknown code falls back to the first style. That matters for MT240000, which exists in the
// product table but not in m_styles: look up the style that was sold, not the one it is booked
// under.
const Style& Demo::style(const QString& code) const
{
    for (const Style& s : m_styles)
        if (s.style == code)
            return s;
    return m_styles.first();
}

// The lists come first because the steps read them. The && chain then fixes the order and stops at
// the first failure; rows written up to there remain for the caller's transaction to undo.
bool Demo::run(QString* e)
{
    // The stores differ on purpose in rounding, VAT and commission, which the supply figures
    // depend on. A1004 has status "3" and so gets no opening delivery in shipments().
    m_stores = {
        {"A1001", "롯데백화점 본점", "롯데본점", "0", "0", "0", "1", "1111", 28,
         "서울특별시 중구 남대문로 81", "본관 4층 남성정장", "0221181234", "김도윤"},
        {"A1002", "신세계백화점 강남점", "신세계강남", "0", "1", "0", "1", "2222", 30,
         "서울특별시 서초구 신반포로 176", "5층 남성관", "0231771234", "이서준"},
        {"A1003", "현대백화점 무역센터점", "현대무역", "0", "2", "1", "0", "3333", 25,
         "서울특별시 강남구 테헤란로 517", "6층 신사복", "0225521234", "박하준"},
        {"A1004", "갤러리아 명품관", "갤러리아", "3", "0", "0", "1", "4444", 30,
         "서울특별시 강남구 압구정로 343", "지하 1층", "0234491234", "최지호"},
    };
    // Item and colour codes are those of the "PM" and "CR" rows in codes(). Several style codes
    // are written out again in priceOf, prices and the document steps, so renaming one here means
    // changing them there too.
    m_styles = {
        {"MJ241001", "울 테일러드 재킷", "TP", "JK", 389000, {"10", "20", "30"}},
        {"MC241002", "캐시미어 블렌드 코트", "TP", "CT", 590000, {"10", "40"}},
        {"MS241101", "옥스퍼드 셔츠", "TP", "SH", 89000, {"50", "20"}},
        {"MP241201", "울 슬랙스", "BT", "PT", 129000, {"10", "30"}},
        {"MK241301", "메리노 니트", "TP", "KN", 159000, {"20", "40"}},
        {"MT241401", "코튼 티셔츠", "TP", "TS", 39000, {"50", "10"}},
        {"MA241501", "가죽 벨트", "FR", "AC", 69000, {"10"}},
    };
    // Group "ZZ" is used by no style; its sizes still reach the size table.
    m_sizes = {
        {"TP", "01", "090", "90"},  {"TP", "02", "095", "95"},   {"TP", "03", "100", "100"},
        {"TP", "04", "105", "105"}, {"TP", "05", "110", "110"},  {"BT", "01", "076", "30"},
        {"BT", "02", "079", "31"},  {"BT", "03", "082", "32"},   {"BT", "04", "085", "33"},
        {"BT", "05", "088", "34"},  {"FR", "01", "FRE", "FREE"}, {"ZZ", "01", "S", "S"},
        {"ZZ", "02", "M", "M"},     {"ZZ", "03", "L", "L"},      {"ZZ", "04", "XL", "XL"},
    };
    // The documents first, then the books made from them (and kept from
    // then on by the database): the stores' totals, sales records and
    // purchase points. The warehouses' totals are head office's.
    return stores(e) && codes(e) && products(e) && prices(e) && customers(e) && notices(e) && shipments(e) &&
           returnsAndTransfers(e) && sales(e) && peersAndMessages(e) && m_totals.write(m_s, e) &&
           EnableBooksStatements(m_s, QString(), {}, e);
}

bool Demo::stores(QString* e)
{
    // The column list sets the order of the values passed to each insert, so the two have to be
    // changed together. Stores are written as kind "M" and the two warehouses below as kind "C".
    TableInserter partner(m_s, QStringLiteral("공통거래처마스터"),
                          {"거래처구분", "거래처코드", "거래처명", "거래처약명", "진행구분", "단수구분",
                           "부가세구분", "부가세처리", "브랜드"});
    TableInserter settings(m_s, QStringLiteral("환경설정"), {"매장코드", "구분", "설정값1", "설정명"});
    for (const StoreInfo& st : std::as_const(m_stores)) {
        if (!partner.insert({"M", st.code, st.name, st.shortName, st.status, st.rounding, st.vatKind,
                             st.vatHandling, "M"}))
            return fail(partner, e);
        // Each row is a setting's code, value and name. "PS" holds the store's password from
        // m_stores.
        const QList<QStringList> rows = {
            {"01", st.code, "매장코드"},  {"02", st.name, "매장명"},       {"03", st.address1, "주소1"},
            {"04", st.address2, "주소2"}, {"05", st.phone, "매장전화"},    {"06", st.owner, "대표자"},
            {"07", "0108", "제품코드1"},  {"08", "0902", "제품코드2"},     {"09", "1103", "제품코드3"},
            {"10", "0", "통신방법"},      {"PS", st.password, "PASSWORD"},
        };
        for (const QStringList& r : rows)
            if (!settings.insert({st.code, r[0], r[1], r[2]}))
                return fail(settings, e);
    }
    // Setting "11" is written for A1001 alone.
    if (!settings.insert({"A1001", "11", "1", ""}))
        return fail(settings, e);
    if (!partner.insert({"C", "C0001", "본사 물류창고", "물류창고", "0", "0", "0", "0", "M"}) ||
        !partner.insert({"C", "C0002", "본사 반품창고", "반품창고", "0", "0", "0", "0", "M"}))
        return fail(partner, e);
    TableInserter limit(m_s, QStringLiteral("등록제한"), {"기간"});
    if (!limit.insert({7}))
        return fail(limit, e);
    // Purchases earn one point per hundred won.
    TableInserter office(m_s, QStringLiteral("본사설정"), {"구분", "설정값", "설명"});
    if (!office.insert({"포인트율", "1", "구매 금액에 대한 적립 포인트 (%)"}))
        return fail(office, e);
    return true;
}

bool Demo::codes(QString* e)
{
    // 입력일 is named apart from the other columns, and the inserts pass no value for it: six values
    // go with the six columns of the first list.
    TableInserter common(m_s, QStringLiteral("공통기초코드"),
                         {"구분", "코드", "삭제구분", "코드명", "비고", "입력사번"}, {"입력일"});
    const QList<QStringList> rows = {
        {"OB", "01", "한결"},       {"OB", "02", "누리옴므"},
        {"OB", "03", "바른신사"},   {"OB", "04", "도시정장"},
        {"OB", "05", "모던클래식"}, {"JB", "01", "회사원"},
        {"JB", "02", "자영업"},     {"JB", "03", "공무원"},
        {"JB", "04", "전문직"},     {"JB", "05", "주부"},
        {"JB", "06", "학생"},       {"JB", "99", "기타"},
        {"PM", "JK", "재킷"},       {"PM", "CT", "코트"},
        {"PM", "SH", "셔츠"},       {"PM", "PT", "팬츠"},
        {"PM", "KN", "니트"},       {"PM", "TS", "티셔츠"},
        {"PM", "AC", "잡화"},       {"CR", "10", "블랙"},
        {"CR", "20", "네이비"},     {"CR", "30", "그레이"},
        {"CR", "40", "베이지"},     {"CR", "50", "화이트"},
        {"CR", "00", "균일"},       {"SD", "TF", "2000010120000101"},
    };
    for (const QStringList& r : rows)
        if (!common.insert({r[0], r[1], "0", r[2], "", "SYSTEM"}))
            return fail(common, e);
    TableInserter local(m_s, QStringLiteral("기초코드"), {"구분", "코드", "코드명", "비고"});
    // The "ZZ" rows name the groups whose codes follow: "ZZ" with "01" is the heading 결제수단, and
    // the rows of group "01" are its entries, 현금 and 카드.
    const QList<QStringList> localRows = {
        {"ZZ", "01", "결제수단", ""}, {"ZZ", "02", "행사구분", ""}, {"01", "1", "현금", ""},
        {"01", "2", "카드", ""},      {"02", "1", "정기세일", ""},  {"02", "2", "브랜드데이", ""},
    };
    for (const QStringList& r : localRows)
        if (!local.insert({r[0], r[1], r[2], r[3]}))
            return fail(local, e);
    TableInserter levels(m_s, QStringLiteral("공통구분자"), {"공통구분"});
    for (int i = 1; i <= 3; ++i)
        if (!levels.insert({i}))
            return fail(levels, e);
    TableInserter discount(
        m_s, QStringLiteral("할인정보"),
        {"매장코드", "시작일자", "종료일자", "할인명", "할인율", "수수료구분", "수수료율"});
    // The period began three days ago and ends in ten, so the sale is running today, and at A1001
    // alone.
    if (!discount.insert({"A1001", day(-3), day(10), "연말 정기세일", 20, "1", 30}))
        return fail(discount, e);
    return true;
}

// Writes one master row per style and one detail row per colour and size. The jacket has three
// colours and group "TP" five sizes, which makes 15 rows; the belt, with one colour and one size,
// makes a single row.
bool Demo::products(QString* e)
{
    TableInserter master(m_s, QStringLiteral("영업작지마스터"),
                         {"품번", "차수", "품번차수", "품번명", "사이즈구분", "현판매가", "품목"});
    TableInserter detail(
        m_s, QStringLiteral("영업작지디테일"),
        {"품번", "차수", "품번차수", "색상", "품번색상", "사이즈", "실제사이즈", "사이즈위치", "브랜드"});
    TableInserter sizes(m_s, QStringLiteral("영업사이즈구분"), {"사이즈구분", "사이즈위치", "사이즈"});
    for (const SizeRow& r : std::as_const(m_sizes))
        if (!sizes.insert({r.group, r.position, r.size}))
            return fail(sizes, e);
    for (const Style& st : std::as_const(m_styles)) {
        if (!master.insert({st.style, "01", "1", st.name, st.sizeGroup, F(st.price), st.item}))
            return fail(master, e);
        // The colour is passed twice, once for 색상 and once for 품번색상.
        for (const QString& colour : st.colours)
            for (const SizeRow& sz : sizesOf(st.sizeGroup))
                if (!detail.insert(
                        {st.style, "01", "1", colour, colour, sz.size, sz.actual, sz.position, "M"}))
                    return fail(detail, e);
    }
    // The style under which the uniform-price T-shirts are sold and booked.
    if (!master.insert({"MT240000", "01", "1", "균일가 티셔츠", "FR", F(29000), "TS"}))
        return fail(master, e);
    return true;
}

// Picks the terms by style. The knit is 20 % off, 159000 down to 127200. The T-shirts sell at a
// uniform 29000, are booked as MT240000 in colour "00", and carry two points more commission, 30
// where the store has 28. The belt has kind "4" at its normal price, and the rest are kind "0".
// The month's discounts are not known here; prices() and sales() add them.
PriceRow Demo::priceOf(const StoreInfo& st, const QString& style, const QString& colour) const
{
    // The parameter hides the method of the same name, hence this->.
    const Style& s = this->style(style);
    const Fixed4 rate = F(st.commission);
    if (style == QLatin1String("MK241301"))
        return {"2", F(s.price), F(127200), F(20), rate, F(3), style, colour};
    if (style == QLatin1String("MT241401"))
        return {"3", F(s.price), F(29000), F(0), rate + F(2), F(3), "MT240000", "00"};
    if (style == QLatin1String("MA241501"))
        return {"4", F(s.price), F(s.price), F(0), rate, F(3), style, colour};
    return {"0", F(s.price), F(s.price), F(0), rate, F(3), style, colour};
}

bool Demo::prices(QString* e)
{
    TableInserter price(m_s, QStringLiteral("영업제품단가"),
                        {"매장코드", "품번", "색상", "판매구분", "가격적용시작일", "가격적용종료일",
                         "매장수수료율", "중간수수료율", "할인율", "최초판매단가", "현판매단가", "균일품번",
                         "균일색상"});
    // The base rows run from 1 January of last year to 31 December of next year. The earliest
    // delivery, 60 days back, therefore falls inside them whatever today is.
    const QString yearStart = QString::number(m_today.year() - 1) + QStringLiteral("0101");
    const QString yearEnd = QString::number(m_today.year() + 1) + QStringLiteral("1231");
    for (const StoreInfo& st : std::as_const(m_stores)) {
        for (const Style& s : std::as_const(m_styles)) {
            for (const QString& colour : s.colours) {
                // The base rows come from the same priceOf that the document steps use, so a
                // change of terms there reaches both.
                const PriceRow p = priceOf(st, s.style, colour);
                if (!price.insert({st.code, s.style, colour, p.kind, yearStart, yearEnd, p.storeRate,
                                   p.middleRate, p.discount, p.firstPrice, p.currentPrice, p.uniformStyle,
                                   p.uniformColour}))
                    return fail(price, e);
            }
        }
    }
    // A normal/discount pair: the coat is on a 30 % sale this month in every
    // store, the jacket on a 20 % sale in Gangnam; the discount rows carry
    // their own commission rates.
    const QString monthStart = ymd(QDate(m_today.year(), m_today.month(), 1));
    // The last day is found as the first of the month plus one month less one day, which copes
    // with months of any length: 1 February goes to 1 March and back to 28 or 29 February.
    const QString monthEnd = ymd(QDate(m_today.year(), m_today.month(), 1).addMonths(1).addDays(-1));
    // These kind "1" rows lie on top of the kind "0" rows of the same coat for the current month.
    // 30 % off 590000 is 413000, and commission is four points higher: 32 at A1001 against its
    // usual 28.
    for (const StoreInfo& st : std::as_const(m_stores)) {
        for (const QString& colour : style("MC241002").colours)
            if (!price.insert({st.code, "MC241002", colour, "1", monthStart, monthEnd, F(st.commission + 4),
                               F(2), F(30), F(590000), F(413000), "MC241002", colour}))
                return fail(price, e);
    }
    // 20 % off 389000 is 311200, at 33 % commission where A1002 normally has 30. The prices are
    // literals, so they have to follow the style's price in m_styles by hand.
    for (const QString& colour : style("MJ241001").colours)
        if (!price.insert({"A1002", "MJ241001", colour, "1", monthStart, monthEnd, F(33), F(2), F(20),
                           F(389000), F(311200), "MJ241001", colour}))
            return fail(price, e);
    return true;
}

bool Demo::customers(QString* e)
{
    TableInserter post(m_s, QStringLiteral("공통우편번호"),
                       {"우편번호", "대도시도", "시구읍", "동면", "비고"});
    const QList<QStringList> posts = {
        {"04530", "서울특별시", "중구", "남대문로", "남대문로 81"},
        {"06164", "서울특별시", "강남구", "삼성동", "테헤란로 517"},
        {"06546", "서울특별시", "서초구", "반포동", "신반포로 176"},
        {"13487", "경기도", "성남시 분당구", "삼평동", "판교역로 235"},
    };
    for (const QStringList& p : posts)
        if (!post.insert({p[0], p[1], p[2], p[3], p[4]}))
            return fail(post, e);

    TableInserter cust(m_s, QStringLiteral("공통고객정보"),
                       {"고객코드",     "성명",         "주민등록번호", "주거래처매장", "성별",
                        "생년월일",     "생일구분",     "고객등급",     "DM발송지",     "자택전화번호",
                        "이동전화번호", "고객직업코드", "직장명",       "가입일자",     "사이즈코드",
                        "자택우편번호", "자택주소1",    "자택주소2",    "입력사번",     "구매금액",
                        "고객상태",     "자택대도시도", "자택시구읍"},
                       {"입력일"});
    struct C
    {
        const char *code, *name, *store, *sex, *birth, *grade, *home, *mobile, *job, *size, *post, *addr1,
            *addr2, *city, *district;
    };
    // The postcodes given are rows of posts above, and the job codes are "JB" rows of codes(). A
    // customer code starts with the five characters of its store, which the points below depend
    // on.
    const QList<C> list = {
        {"A1001-0001", "김민준", "A1001", "0", "19850312", "A", "0223451234", "01023451234", "01", "100",
         "04530", "서울특별시 중구 남대문로", "12길 5", "서울특별시", "중구"},
        {"A1001-0002", "김서연", "A1001", "1", "19900721", "B", "0234567890", "01034567890", "04", "",
         "06164", "서울특별시 강남구 삼성동", "101동 1203호", "서울특별시", "강남구"},
        {"A1001-0003", "이지훈", "A1001", "0", "19781105", "C", "0245678901", "01045678901", "02", "105",
         "06546", "서울특별시 서초구 반포동", "반포자이 305동", "서울특별시", "서초구"},
        {"A1001-0004", "박지민", "A1001", "1", "19950218", "B", "", "01056789012", "06", "", "", "", "", "",
         ""},
        {"A1001-0005", "최유진", "A1001", "1", "19880630", "A", "0312345678", "01067890123", "05", "",
         "13487", "경기도 성남시 분당구 삼평동", "봇들마을 7단지", "경기도", "성남시 분당구"},
        {"A1002-0001", "정해준", "A1002", "0", "19820909", "A", "0256789012", "01078901234", "01", "100",
         "06546", "서울특별시 서초구 반포동", "래미안 12동", "서울특별시", "서초구"},
        {"A1002-0002", "강하은", "A1002", "1", "19970115", "C", "", "01089012345", "03", "", "", "", "", "",
         ""},
    };
    for (const C& c : list)
        if (!cust.insert({c.code,  c.name,  "",       c.store, c.sex, c.birth,   "0",       c.grade,
                          "0",     c.home,  c.mobile, c.job,   "",    day(-400), c.size,    c.post,
                          c.addr1, c.addr2, c.store,  F(0),    "0",   c.city,    c.district}))
            return fail(cust, e);

    TableInserter points(m_s, QStringLiteral("고객포인트"),
                         {"고객번호", "구매일자", "구매구분", "포인트1", "구매매장", "구매수량", "구매금액"});
    struct P
    {
        const char* customer;
        int day;
        const char* kind;
        qint64 points, qty, amount;
    };
    // Purchases, kind "0", earn 1 % of the amount: 389000 gives 3890 points and 89000 gives 890.
    // The kind "1" row has 1000 points with neither quantity nor amount.
    const QList<P> rows = {
        {"A1001-0001", -200, "0", 3890, 1, 389000}, {"A1001-0001", -90, "0", 890, 1, 89000},
        {"A1001-0001", -30, "1", 1000, 0, 0},       {"A1001-0001", 5, "0", 5900, 1, 590000},
        {"A1001-0002", -45, "0", 1590, 1, 159000},  {"A1002-0001", -10, "0", 3112, 1, 311200},
    };
    // The store is cut from the customer code: "A1001-0001" gives "A1001".
    for (const P& p : rows)
        if (!points.insert({p.customer, day(p.day), p.kind, F(p.points),
                            QString::fromUtf8(p.customer).left(5), F(p.qty), F(p.amount)}))
            return fail(points, e);

    // Marketing consents, one answer per channel: 0001 agreed to DM and SMS
    // and refused e-mail; 0002's SMS agreement is over two years old and is
    // asked again; 0003 agreed to DM on a signed form; the others never answered.
    TableInserter consents(
        m_s, QStringLiteral("고객동의"),
        {"고객코드", "채널", "동의여부", "응답일자", "응답일시", "매장코드", "입력사번", "방법"});
    struct A
    {
        const char *customer, *channel, *agreed;
        int day;
        const char* method;
    };
    // Two years are at most 731 days, so an agreement 800 days old has lapsed whatever today is,
    // while those 100 and 30 days old are in force.
    const QList<A> answers = {
        {"A1001-0001", "1", "1", -100, "1"}, {"A1001-0001", "2", "1", -100, "1"},
        {"A1001-0001", "3", "0", -100, "1"}, {"A1001-0002", "2", "1", -800, "1"},
        {"A1001-0003", "1", "1", -30, "2"},
    };
    for (const A& a : answers) {
        // The date and the time stamp come from the same QDate and so cannot disagree. In the
        // second format the digits of 11:00:00 are not format letters, and toString copies them
        // through unchanged.
        const QDate on = m_today.addDays(a.day);
        if (!consents.insert({a.customer, a.channel, a.agreed, ymd(on),
                              on.toString(QStringLiteral("yyyy-MM-dd 11:00:00")), "A1001", "A1001",
                              a.method}))
            return fail(consents, e);
    }
    return true;
}

bool Demo::notices(QString* e)
{
    TableInserter notice(m_s, QStringLiteral("공지사항"), {"공지번호", "제목", "시작일", "종료일", "내용"});
    TableInserter ack(m_s, QStringLiteral("공지사항확인"), {"공지번호", "매장코드", "확인일자"});
    // The notices start 20, 5 and 1 days ago and end 20 or more days ahead, so the three are
    // current today.
    if (!notice.insert({"0001", "연말 정기 세일 안내", day(-20), day(20),
                        "연말 정기 세일이 진행됩니다.\n코트 품목은 30% 할인된 가격이 자동 적용됩니다.\n"
                        "세일 기간 중 반품 접수는 평소와 같습니다."}) ||
        !notice.insert({"0002", "반품 마감 일정 안내", day(-5), day(25),
                        "이번 달 반품 요청은 말일 3일 전까지 등록해 주십시오.\n마감 이후 요청은 다음 달로 "
                        "처리됩니다."}) ||
        !notice.insert({"0003", "재고 실사 일정 안내", day(-1), day(30),
                        "연말 재고 실사를 실시합니다.\n실사 수량은 재고 실사 화면에서 등록해 주십시오."}))
        return fail(notice, e);
    // Gives the stores different states: A1001 has confirmed the first notice and has undated rows
    // for the other two, A1002 has confirmed all three, A1003 has a row for the first alone, and
    // A1004 has none.
    const QList<QStringList> acks = {
        {"0001", "A1001", day(-19)}, {"0002", "A1001", ""},      {"0003", "A1001", ""},
        {"0001", "A1002", day(-18)}, {"0002", "A1002", day(-4)}, {"0003", "A1002", day(0)},
        {"0001", "A1003", day(-17)},
    };
    for (const QStringList& a : acks)
        if (!ack.insert({a[0], a[1], a[2]}))
            return fail(ack, e);
    return true;
}

// Collects the delivery slips in a list first and then writes them in one loop, which works out
// the supply figures from the store's terms. The same loop books the other side of each line, the
// warehouse's, into m_totals.
bool Demo::shipments(QString* e)
{
    TableInserter ship(m_s, QStringLiteral("영업출고반품"),
                       {"출고일자", "매장코드", "출고번호", "출고연번", "작업구분", "재매입구분", "품번",
                        "색상", "사이즈위치", "사이즈", "출고수량", "현판매단가", "매장수수료율", "공급단가",
                        "공급금액"});
    // Head office's warehouse receives the season's production first.
    for (const Style& s : std::as_const(m_styles))
        for (const QString& colour : s.colours)
            for (const SizeRow& sz : sizesOf(s.sizeGroup))
                m_totals.addWarehouse("C0001", day(-120), "1", "0", s.style, colour, sz.size, sz.position,
                                      F(60));

    struct Line
    {
        QString style, colour, size;
        qint64 qty;
    };
    // work is "0" for an issue to the store and "1" for a return from it; repurchase "1" marks
    // either as a re-purchase. Together they choose the warehouse class further down.
    struct Slip
    {
        QString store;
        int day;
        QString number, work, repurchase;
        QList<Line> lines;
    };
    QList<Slip> slips;
    for (const StoreInfo& st : std::as_const(m_stores)) {
        if (st.status != QLatin1String("0"))
            continue;
        // The opening delivery covers each style, colour and size: 66 lines for a store, three
        // pieces of each for A1001 and two for A1002 and A1003. That takes 7 of the 60 pieces the
        // warehouse received of each.
        Slip opening{st.code, -60, "0001", "0", "0", {}};
        for (const Style& s : std::as_const(m_styles))
            for (const QString& colour : s.colours)
                for (const SizeRow& sz : sizesOf(s.sizeGroup))
                    opening.lines << Line{s.style, colour, sz.size,
                                          st.code == QLatin1String("A1001") ? 3 : 2};
        slips << opening;
    }
    // No two slips share a store, day and number: day -7 has both "0001" and "0002". Keep it so
    // when adding one, since those three and the line number are what tell the rows apart.
    slips << Slip{"A1001",
                  -14,
                  "0001",
                  "0",
                  "0",
                  {{"MJ241001", "10", "095", 2},
                   {"MJ241001", "10", "100", 2},
                   {"MJ241001", "10", "105", 2},
                   {"MS241101", "50", "095", 5},
                   {"MS241101", "50", "100", 5}}};
    slips << Slip{"A1001", -7,  "0001",
                  "0",     "0", {{"MC241002", "10", "100", 2}, {"MC241002", "40", "105", 1}}};
    slips << Slip{"A1001", -7,  "0002",
                  "0",     "0", {{"MK241301", "20", "100", 3}, {"MK241301", "40", "095", 3}}};
    slips << Slip{"A1001", -2,  "0001",
                  "0",     "0", {{"MT241401", "50", "100", 10}, {"MT241401", "10", "105", 6}}};
    // A return the store requested, taken in by head office.
    slips << Slip{"A1001", -5, "0003", "1", "0", {{"MJ241001", "30", "105", 1}}};
    // A re-purchase issue and return.
    slips << Slip{"A1001", -3, "0002", "0", "1", {{"MA241501", "10", "FRE", 2}}};
    slips << Slip{"A1001", -1, "0001", "1", "1", {{"MA241501", "10", "FRE", 1}}};

    for (const Slip& slip : std::as_const(slips)) {
        const StoreInfo& st = storeByCode(m_stores, slip.store);
        // Line numbers restart with each slip and are raised before use, so the first line is
        // "0001".
        int lineNo = 0;
        for (const Line& l : slip.lines) {
            const Style& s = style(l.style);
            const PriceRow p = priceOf(st, l.style, l.colour);
            const QString pos = sizePosition(s.sizeGroup, l.size);
            const Fixed4 qty = F(l.qty);
            // Deliveries are valued at firstPrice, where transfers use currentPrice: a knit goes
            // out to the store at 159000 although it sells at 127200. The store's own commission,
            // VAT kind and rounding enter as well.
            const SupplyResult sup =
                SupplyFigures(p.firstPrice, p.storeRate, qty * p.firstPrice, st.vatKind, st.rounding);
            // The supply amount is the unit supply price times the quantity, so it always agrees
            // with the unit price in the same row.
            if (!ship.insert({day(slip.day), slip.store, slip.number, no4(++lineNo), slip.work,
                              slip.repurchase, l.style, l.colour, pos, l.size, qty, p.firstPrice, p.storeRate,
                              sup.unitSupplyPrice, sup.unitSupplyPrice * qty}))
                return fail(ship, e);
            // The store's side is the books'; the warehouse's is head office's.
            QString whClass;
            // The quantity is positive for issues and returns alike, so the class has to carry the
            // direction. An ordinary issue is "5" and its return "2"; a re-purchase issue is "6"
            // and its return "3". The two belts issued on day -3 are booked as "6", and the one
            // returned on day -1 as "3".
            if (slip.repurchase == QLatin1String("0"))
                whClass = slip.work == QLatin1String("0") ? "5" : "2";
            else
                whClass = slip.work == QLatin1String("0") ? "6" : "3";
            m_totals.addWarehouse("C0001", day(slip.day), whClass, "0", l.style, l.colour, l.size, pos, qty);
        }
    }
    // A confirmed stock-count adjustment: one knit short.
    TableInserter adjust(
        m_s, QStringLiteral("영업재고실사누계"),
        {"실사일자", "거래처구분", "거래처코드", "품번", "색상", "사이즈위치", "조정수량", "확정여부"});
    // Position "03" of the knit's group "TP" is size 100. The shortage of one is entered as a
    // positive 1.
    if (!adjust.insert({day(-6), "M", "A1001", "MK241301", "20", "03", F(1), "1"}))
        return fail(adjust, e);
    return true;
}

bool Demo::returnsAndTransfers(QString* e)
{
    // Positions are literals in these rows and have to match m_sizes: "04" is size 105 and "03"
    // size 100 in group "TP", and "03" is size 082 in "BT". The processed row repeats the jacket,
    // colour, size, quantity and day of the return slip in shipments().
    TableInserter order(m_s, QStringLiteral("영업출고지시"),
                        {"지시일자", "매장코드", "지시번호", "지시연번", "작업구분", "지시구분", "출고구분",
                         "판매구분", "이동구분", "창고코드", "브랜드", "품번", "색상", "사이즈위치", "사이즈",
                         "지시수량", "출고수량", "출고일자", "입력사번"},
                        {"입력일"});
    // Processed by head office (it booked the return above) ...
    if (!order.insert({day(-5), "A1001", "0001", "0001", "1", "1", "0", "0", "0", "C0002", "M", "MJ241001",
                       "30", "04", "105", F(1), F(1), day(-5), "A1001"}))
        return fail(order, e);
    // ... and one still open.
    if (!order.insert({day(-1), "A1001", "0001", "0001", "1", "0", "0", "0", "0", "C0002", "M", "MS241101",
                       "20", "03", "100", F(1), "", "", "A1001"}) ||
        !order.insert({day(-1), "A1001", "0001", "0002", "1", "0", "0", "0", "0", "C0002", "M", "MP241201",
                       "30", "03", "082", F(2), "", "", "A1001"}))
        return fail(order, e);

    // One row carries both sides of a transfer. The sending and the receiving store each have
    // their own rounding, VAT, commission, price and supply columns.
    TableInserter move(m_s, QStringLiteral("영업수평이동"),
                       {"발생일자",       "반출매장코드",   "반입매장코드",     "반출번호",
                        "반출연번",       "반입번호",       "반입연번",         "브랜드",
                        "품번",           "색상",           "사이즈위치",       "사이즈",
                        "판매구분",       "이동수량",       "최초판매단가",     "반출단수구분",
                        "반출부가세구분", "반출부가세처리", "반출매장수수료율", "반출현판매단가",
                        "반출공급단가",   "반출공급금액",   "반출부가세",       "반입단수구분",
                        "반입부가세구분", "반입부가세처리", "반입매장수수료율", "반입현판매단가",
                        "반입공급단가",   "반입공급금액",   "반입부가세",       "인수증구분",
                        "반입일자",       "처리일자",       "창고코드",         "입력사번"});
    struct T
    {
        QString from, to;
        int day;
        QString style, colour, size;
        qint64 qty;
        bool received;
    };
    // The jacket was sent four days ago and received the day after. The shirts, sent two days ago,
    // are still under way: flag "0" and no receiving date.
    const QList<T> transfers = {
        {"A1002", "A1001", -4, "MJ241001", "20", "100", 1, true},
        {"A1001", "A1003", -2, "MS241101", "50", "100", 2, false},
    };
    for (const T& t : transfers) {
        const StoreInfo& out = storeByCode(m_stores, t.from);
        const StoreInfo& in = storeByCode(m_stores, t.to);
        // The terms are looked up once for each store. The jacket costs 389000 at both, but
        // commission is 30 at A1002, which sends it, and 28 at A1001, which receives it.
        const PriceRow po = priceOf(out, t.style, t.colour);
        const PriceRow pi = priceOf(in, t.style, t.colour);
        const Fixed4 qty = F(t.qty);
        // Each side is worked out under its own store's rules. For the shirts A1001 has rounding
        // "0" and VAT kind "0" while A1003 has "2" and "1", so one result cannot serve both.
        const SupplyResult so =
            SupplyFigures(po.currentPrice, po.storeRate, qty * po.currentPrice, out.vatKind, out.rounding);
        const SupplyResult si =
            SupplyFigures(pi.currentPrice, pi.storeRate, qty * pi.currentPrice, in.vatKind, in.rounding);
        const QString pos = sizePosition(style(t.style).sizeGroup, t.size);
        // The values follow the 36 columns by position: identity and goods first, then the
        // sender's terms and figures, then the receiver's, then receipt and handling. Both
        // transfers use number "0001" and differ by sending store and day.
        if (!move.insert({day(t.day),
                          t.from,
                          t.to,
                          "0001",
                          "0001",
                          "0001",
                          "0001",
                          "M",
                          t.style,
                          t.colour,
                          pos,
                          t.size,
                          po.kind,
                          qty,
                          po.firstPrice,
                          out.rounding,
                          out.vatKind,
                          out.vatHandling,
                          po.storeRate,
                          po.currentPrice,
                          so.unitSupplyPrice,
                          so.supplyAmount,
                          so.vat,
                          in.rounding,
                          in.vatKind,
                          in.vatHandling,
                          pi.storeRate,
                          pi.currentPrice,
                          si.unitSupplyPrice,
                          si.supplyAmount,
                          si.vat,
                          t.received ? "1" : "0",
                          t.received ? day(t.day + 1) : "",
                          day(t.day),
                          "C0001",
                          t.from}))
            return fail(move, e);
    }
    return true;
}

// Writes each slip's lines and then a single payment row for their total. A line's price comes
// from priceOf, with the coat's monthly discount laid over it.
bool Demo::sales(QString* e)
{
    TableInserter sale(m_s, QStringLiteral("영업판매"),
                       {"판매일자",   "매장코드",     "판매번호",     "판매연번",     "작업구분",
                        "입력구분",   "판매구분",     "판매유형",     "배달구분",     "배달유형",
                        "재매입구분", "브랜드",       "품번",         "색상",         "사이즈위치",
                        "사이즈",     "마춤사이즈",   "인수증구분",   "단수구분",     "부가세구분",
                        "부가세처리", "매장수수료율", "중간수수료율", "할인율",       "최초판매단가",
                        "현판매단가", "판매수량",     "에누리",       "실판매단가",   "공급단가",
                        "공급금액",   "부가세",       "실판매금액",   "중간관리금액", "납기예정일",
                        "고객코드",   "처리일자",     "입력사번"},
                       {"입력일"});
    TableInserter pay(m_s, QStringLiteral("판매결재"),
                      {"매장코드", "판매일자", "판매전표", "결재구분", "결재금액"});
    struct L
    {
        QString style, colour, size;
        qint64 qty;
        bool refund;
    };
    // customer is the customer's code, left empty for a sale to nobody on record. payKind goes
    // into the slip's one payment row, so a slip has a single means of payment.
    struct S
    {
        QString store;
        int day;
        QString number, customer, payKind;
        QList<L> lines;
    };
    const QList<S> slips = {
        {"A1001",
         -3,
         "0001",
         "A1001-0001",
         "1",
         {{"MJ241001", "10", "100", 1, false}, {"MS241101", "50", "095", 1, false}}},
        {"A1001", -3, "0002", "", "0", {{"MT241401", "50", "100", 2, false}}},
        {"A1001", -1, "0001", "A1001-0002", "1", {{"MC241002", "10", "100", 1, false}}},
        {"A1001", -1, "0002", "", "0", {{"MS241101", "50", "095", 1, true}}},
        {"A1001", -1, "0003", "", "3", {{"MK241301", "40", "095", 1, false}}},
        {"A1002", -2, "0001", "A1002-0001", "1", {{"MJ241001", "20", "100", 1, false}}},
    };
    // The coat is sold yesterday. If today is the first, that day lies in the previous month,
    // before the discount row starts, and the coat goes at 590000 as kind "0"; on any other day it
    // goes at 413000 as kind "1".
    const QString monthStart = ymd(QDate(m_today.year(), m_today.month(), 1));
    for (const S& slip : slips) {
        const StoreInfo& st = storeByCode(m_stores, slip.store);
        Fixed4 slipTotal;
        int lineNo = 0;
        for (const L& l : slip.lines) {
            PriceRow p = priceOf(st, l.style, l.colour);
            // The coat's discount row applies from the first of the month.
            if (l.style == QLatin1String("MC241002") && day(slip.day) >= monthStart)
                p = {"1", F(590000), F(413000), F(30), F(st.commission + 4), F(2), l.style, l.colour};
            const Fixed4 qty = F(l.qty);
            // For two T-shirts at the uniform price this is 29000 × 2 = 58000. It stays positive
            // for a refund too.
            const Fixed4 amount = p.currentPrice * qty;
            const SaleLineFigures f =
                ComputeSaleLineFigures(amount, qty, p.storeRate, p.middleRate, st.vatKind, st.rounding);
            // A T-shirt MT241401 in colour "50" is booked as MT240000 in colour "00". The size
            // position is still taken from the style sold, whose group "TP" has size 100 at "03";
            // the booked style is not in m_styles and could not supply it.
            const QString bookedStyle = p.uniformStyle;
            const QString bookedColour = p.uniformColour;
            const QString pos = sizePosition(style(l.style).sizeGroup, l.size);
            // A refund is marked by work class "1" alone, and its quantity and amounts are written
            // as positive numbers. Code that adds up these rows has to apply the sign itself.
            if (!sale.insert({day(slip.day),
                              slip.store,
                              slip.number,
                              no4(++lineNo),
                              l.refund ? "1" : "0",
                              "0",
                              p.kind,
                              "0",
                              "0",
                              "",
                              "0",
                              "M",
                              bookedStyle,
                              bookedColour,
                              pos,
                              l.size,
                              "",
                              "0",
                              st.rounding,
                              st.vatKind,
                              st.vatHandling,
                              p.storeRate,
                              p.middleRate,
                              p.discount,
                              p.firstPrice,
                              p.currentPrice,
                              qty,
                              F(0),
                              f.unitActualPrice,
                              f.unitSupplyPrice,
                              f.supplyAmount,
                              f.vat,
                              amount,
                              f.middleAmount,
                              "",
                              slip.customer,
                              day(slip.day),
                              slip.store}))
                return fail(sale, e);
            // The sign of a refund enters here: the shirt taken back yields a payment of -89000,
            // while A1001's first slip adds up to 389000 + 89000 = 478000.
            slipTotal += l.refund ? -amount : amount;
        }
        // Must follow the line loop, which completes the total.
        if (!pay.insert({slip.store, day(slip.day), slip.number, slip.payKind, slipTotal}))
            return fail(pay, e);
    }
    return true;
}

bool Demo::peersAndMessages(QString* e)
{
    TableInserter peers(m_s, QStringLiteral("동업계코드"), {"매장코드", "동업계코드", "동업계명"});
    // The three codes and names repeat the first "OB" rows of codes(), entered here for A1001.
    for (const QStringList& p : QList<QStringList>{{"01", "한결"}, {"02", "누리옴므"}, {"03", "바른신사"}})
        if (!peers.insert({"A1001", p[0], p[1]}))
            return fail(peers, e);
    TableInserter peerSales(m_s, QStringLiteral("영업타사일매출"),
                            {"판매일자", "매장코드", "동업계브랜드", "판매구분", "매출금액", "입력사번"},
                            {"입력일"});
    // Each row is a brand, a sale kind and an amount. Brands "01" and "03" have two kinds on the
    // same day, so a brand's daily figure is the sum of its rows. The amounts are text because the
    // list holds strings, and fromText converts them on insert.
    const QList<QStringList> rows = {{"01", "0", "1250000"},
                                     {"01", "1", "380000"},
                                     {"02", "0", "870000"},
                                     {"03", "0", "1530000"},
                                     {"03", "2", "210000"}};
    for (const QStringList& r : rows)
        if (!peerSales.insert({day(-1), "A1001", r[0], r[1], Fixed4::fromText(r[2]), "A1001"}))
            return fail(peerSales, e);
    TableInserter msg(m_s, QStringLiteral("메세지자료"),
                      {"매장코드", "전송구분", "전송일자", "전송매장", "순번", "전송내용", "상태"});
    // Both messages share sender, day and receiving store; only the sequence number, 1 and 2,
    // tells them apart.
    if (!msg.insert({"C0000", "1", day(-1), "A1001", 1, "연말 재고실사 일정을 확인하세요", "0"}) ||
        !msg.insert({"C0000", "1", day(-1), "A1001", 2, "실사 전 반품 등록을 마쳐 주세요", "0"}))
        return fail(msg, e);
    return true;
}

} // namespace

// Opens no transaction of its own and clears nothing first, so the caller decides what happens to
// the rows already written when it fails. All dates derive from `today`, so the same day gives the
// same data.
bool FillDemoData(Session& session, const QDate& today, QString* error)
{
    Demo demo(session, today);
    return demo.run(error);
}

// Use this where no transaction is open yet. The lambda's result tells runInTransaction whether
// the fill succeeded, and the message travels through the pointer handed to it.
bool CreateDemoData(Session& session, const QDate& today, QString* error)
{
    return session.runInTransaction([&](QString* e) { return FillDemoData(session, today, e); }, error);
}

} // namespace pos::db
