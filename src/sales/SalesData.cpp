/*
 * Reads what a sale needs from the database and turns a finished slip into 영업판매 rows. ItemLookup
 * keeps two statements and binds them afresh for a scan; free functions find customers, their
 * points and the next slip number. For posting, SalePosting::post() runs check(), has
 * MakeJournalSlip() compute the rows in the order of SaleInsertColumns(), and hands them to the
 * journal's SlipPoster. Database failures come back through an ok flag with an error text, or
 * through a Result, and a caller must look at these before it uses the value returned.
 */
#include "sales/SalesData.h"

#include "app/RegistrationLimit.h"
#include "app/SessionContext.h"
#include "db/AmountRules.h"
#include "db/Messages.h"
#include "db/Session.h"
#include "db/StatementTrace.h"
#include "db/TableInserter.h"
#include "db/WriteRecovery.h"

using namespace pos::db;
using namespace pos::app;

namespace pos::sales {

namespace {

// Pads with zeros to at least four digits: 7 gives "0007". The width is a minimum, so 12345 stays
// "12345" and no digit is cut off.
QString no4(qint64 n)
{
    return QStringLiteral("%1").arg(n, 4, 10, QLatin1Char('0'));
}

void setError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

} // namespace

// The trace is kept as a reference and must outlive this object. Both date conditions are
// inclusive, so a price row counts on its first and on its last day. :p_Date stands twice in the
// statement but is bound once, by name.
ItemLookup::ItemLookup(Session& session, const StatementTrace& trace)
    : m_trace(trace),
      m_detail(session, QStringLiteral("SELECT 사이즈위치, 브랜드 FROM 영업작지디테일 "
                                       "WHERE 품번 = :p_품번 AND 색상 = :p_색상 AND 사이즈 = :p_사이즈")),
      m_prices(session, QStringLiteral(
                            "SELECT 판매구분, 매장수수료율, 중간수수료율, 할인율, 최초판매단가, 현판매단가, "
                            "품번, 색상, 균일품번, 균일색상 FROM 영업제품단가 "
                            "WHERE 품번 = :p_품번 AND 색상 = :p_색상 AND 매장코드 = :p_매장코드 "
                            "AND 가격적용시작일 <= :p_Date AND 가격적용종료일 >= :p_Date "
                            "ORDER BY 판매구분 DESC"))
{}

// A product that does not exist gives found false with *ok true, while a database error gives *ok
// false, so the caller must test *ok before it reads found. ok must not be null.
ItemLookup::Detail ItemLookup::detail(const QString& style, const QString& colour, const QString& size,
                                      bool* ok)
{
    Detail d;
    m_detail.bindText(QStringLiteral("p_품번"), style);
    m_detail.bindText(QStringLiteral("p_색상"), colour);
    m_detail.bindText(QStringLiteral("p_사이즈"), size);
    *ok = m_detail.open();
    if (!*ok) {
        // m_error is written on failure and not cleared by a later success, so lastError() has a
        // meaning only right after *ok came back false.
        m_error = m_detail.lastError();
        return d;
    }
    if (!m_detail.eof()) {
        d.found = true;
        d.sizePosition = m_detail.text(QStringLiteral("사이즈위치"));
        d.brand = m_detail.text(QStringLiteral("브랜드"));
    }
    return d;
}

QList<SalePriceRow> ItemLookup::prices(const QString& store, const QString& style, const QString& colour,
                                       const QString& date, bool* ok)
{
    QList<SalePriceRow> rows;
    m_prices.bindText(QStringLiteral("p_품번"), style);
    m_prices.bindText(QStringLiteral("p_색상"), colour);
    m_prices.bindText(QStringLiteral("p_매장코드"), store);
    m_prices.bindText(QStringLiteral("p_Date"), date);
    // Traced before open(), so that a select that fails is in the trace too.
    m_trace.write(QStringLiteral("POS.SQL"), m_prices.sql());
    *ok = m_prices.open();
    if (!*ok) {
        m_error = m_prices.lastError();
        return rows;
    }
    // No row leaves the list empty with *ok still true: the store has no price for the product on
    // that date, which is not a database error.
    for (; !m_prices.eof(); m_prices.next()) {
        SalePriceRow p;
        p.categoryText = SaleCategoryText(m_prices.text(QStringLiteral("판매구분")));
        p.storeRate = m_prices.decimal(QStringLiteral("매장수수료율"));
        p.middleRate = m_prices.decimal(QStringLiteral("중간수수료율"));
        p.discountRate = m_prices.decimal(QStringLiteral("할인율"));
        p.firstPrice = m_prices.decimal(QStringLiteral("최초판매단가"));
        p.currentPrice = m_prices.decimal(QStringLiteral("현판매단가"));
        p.style = m_prices.text(QStringLiteral("품번"));
        p.colour = m_prices.text(QStringLiteral("색상"));
        p.uniformStyle = m_prices.text(QStringLiteral("균일품번"));
        p.uniformColour = m_prices.text(QStringLiteral("균일색상"));
        rows.append(p);
    }
    return rows;
}

QString NextSlipNumber(Session& session, const QString& store, const QString& date, bool* ok, QString* error)
{
    return journal::NextSlipNumber(session, store, date, ok, error);
}

QList<CustomerRow> SearchCustomers(Session& session, const QString& store, const QString& prefix, bool* ok,
                                   QString* error)
{
    Statement st(session,
                 QStringLiteral("SELECT 고객코드 AS 고객번호, 성명 AS 고객명, 자택전화번호 AS 전화번호, "
                                "자택주소1 || 자택주소2 AS 주소, 생년월일 FROM 공통고객정보 "
                                "WHERE 성명 LIKE :p_Name AND 주거래처매장 = :p_Store "
                                "ORDER BY 성명, 고객코드"));
    // The typed text is a prefix: LIKE's own wildcards in it are taken literally.
    QString pattern = prefix.trimmed();
    // The wildcards are removed, not escaped. Typed "AB%" becomes "AB" and, with the % appended
    // below, the pattern "AB%", which also brings a name such as "ABC"; the loop drops it, because
    // it does not begin with the typed "AB%". A blank prefix gives the pattern "%" and lists the
    // store's customers without narrowing them.
    pattern.replace(QLatin1Char('%'), QString()).replace(QLatin1Char('_'), QString());
    st.bindText(QStringLiteral("p_Name"), pattern + QLatin1Char('%'));
    st.bindText(QStringLiteral("p_Store"), store);
    QList<CustomerRow> rows;
    *ok = st.open();
    if (!*ok) {
        setError(error, st.lastError());
        return rows;
    }
    for (; !st.eof(); st.next()) {
        // Names that merely contain a wildcard character the clerk typed are filtered here.
        const QString name = st.text(QStringLiteral("고객명"));
        if (!name.startsWith(prefix.trimmed()))
            continue;
        rows.append({st.text(QStringLiteral("고객번호")), name, st.text(QStringLiteral("전화번호")),
                     st.text(QStringLiteral("주소")), st.text(QStringLiteral("생년월일"))});
    }
    return rows;
}

// The database adds up the balance in one pass: rows of 500 and 300 earned and 200 used give 500 +
// 300 - 200 = 600, and a row with another 구매구분 counts as 0. A failure returns a zero value, which
// looks like a customer without points, so only *ok tells the two apart.
Fixed4 CustomerPoints(Session& session, const QString& customer, const QString& date, bool* ok,
                      QString* error)
{
    Statement st(session,
                 QStringLiteral("SELECT SUM(CASE WHEN 구매구분 = '0' THEN 포인트1 "
                                "WHEN 구매구분 = '1' THEN -포인트1 ELSE 0 END) AS 포인트 "
                                "FROM 고객포인트 WHERE 고객번호 = :p_고객번호 AND 구매일자 <= :p_구매일자"));
    st.bindText(QStringLiteral("p_고객번호"), customer);
    st.bindText(QStringLiteral("p_구매일자"), date);
    *ok = st.open();
    if (!*ok) {
        setError(error, st.lastError());
        return {};
    }
    return st.money(QStringLiteral("포인트"));
}

const QStringList& SaleInsertColumns()
{
    return journal::SaleColumns();
}

// Column names and parameters come from the same list in the same order, so each value belongs to
// its column. nowExpr goes into the text as SQL and not as a parameter, so it must be an
// expression the database can evaluate. The arg() call with three texts fills the places in one
// pass, so a % inside one of them is not taken for a place.
QString SaleInsertSql(const QString& nowExpr)
{
    QStringList values;
    for (const QString& c : SaleInsertColumns())
        values << (c == QStringLiteral("작업구분") ? QStringLiteral(":p_작업구분")
                                                   : QStringLiteral(":P_") + c);
    return QStringLiteral("INSERT INTO 영업판매 (%1, 입력일) VALUES (%2, %3)")
        .arg(SaleInsertColumns().join(QStringLiteral(", ")), values.join(QStringLiteral(", ")), nowExpr);
}

namespace {

// The positions in SaleInsertColumns() of the columns a slip fills, looked up once.
struct SaleColumnPositions
{
    // The members are all int and are filled by position in Positions(). Moving one here without
    // moving its column name there would still compile, and values would be written into the wrong
    // columns.
    int date, store, line, refund, input, category, type, delivery, deliveryType, rebuy, brand, style, colour,
        sizePosition, size, tailorSize, receipt, rounding, vatKind, vatHandling, storeRate, middleRate, dc,
        firstPrice, price, quantity, discount, unitActual, unitSupply, supply, vat, actual, middle,
        deliveryDate, customer, workDate, clerk, key;
};

const SaleColumnPositions& Positions()
{
    // The column names are searched on the first call only; later calls return the same positions.
    static const SaleColumnPositions p = [] {
        auto at = [](const char* column) { return journal::SaleColumn(QString::fromUtf8(column)); };
        return SaleColumnPositions{
            at("판매일자"),     at("매장코드"),     at("판매연번"),     at("작업구분"),     at("입력구분"),
            at("판매구분"),     at("판매유형"),     at("배달구분"),     at("배달유형"),     at("재매입구분"),
            at("브랜드"),       at("품번"),         at("색상"),         at("사이즈위치"),   at("사이즈"),
            at("마춤사이즈"),   at("인수증구분"),   at("단수구분"),     at("부가세구분"),   at("부가세처리"),
            at("매장수수료율"), at("중간수수료율"), at("할인율"),       at("최초판매단가"), at("현판매단가"),
            at("판매수량"),     at("에누리"),       at("실판매단가"),   at("공급단가"),     at("공급금액"),
            at("부가세"),       at("실판매금액"),   at("중간관리금액"), at("납기예정일"),   at("고객코드"),
            at("처리일자"),     at("입력사번"),     at("전표키")};
    }();
    return p;
}

} // namespace

// Row 0 is the header, so the walk starts at row 1, and rows without a line are skipped. Amounts
// are stored as absolute values; a refunded line is marked by '1' in 작업구분. The unit price divides
// by the quantity, so a line of quantity 0 must be refused beforehand, as SalePosting::check()
// does.
journal::JournalSlip MakeJournalSlip(const SaleSlip& slip, const QString& customerCode,
                                     const SessionContext& context, const QString& key)
{
    journal::JournalSlip out;
    out.key = key;
    out.store = context.StoreCode;
    out.date = context.WorkDate;
    const int columnCount = static_cast<int>(SaleInsertColumns().size());
    const SaleColumnPositions& at = Positions();
    const QString customer = customerCode.trimmed();
    static const QString zero = QStringLiteral("0");
    static const QString one = QStringLiteral("1");
    for (int row = 1; row < slip.rowCount(); ++row) {
        if (!slip.rowHasLine(row))
            continue;
        auto num = [&](int col) { return Fixed4::fromText(slip.cell(row, col)).abs(); };
        const Fixed4 a = num(SaleSlip::ActualAmount);
        const Fixed4 s = num(SaleSlip::SaleAmount);
        const Fixed4 q = num(SaleSlip::Quantity);
        const QString category = slip.cell(row, SaleSlip::Category).left(1);
        // Category '1' takes the discount rates, any other category the normal ones. The chosen
        // pair is used for the computed figures and is also stored with the line, so the two
        // agree.
        const bool discountGroup = category == QLatin1String("1");
        const Fixed4 rs = num(discountGroup ? SaleSlip::DiscountStoreRate : SaleSlip::NormalStoreRate);
        const Fixed4 rm = num(discountGroup ? SaleSlip::DiscountMiddleRate : SaleSlip::NormalMiddleRate);
        const SaleLineFigures f =
            ComputeSaleLineFigures(a, q, rs, rm, context.tax.부가세구분, context.tax.단수구분);
        const QString saleType = slip.cell(row, SaleSlip::SaleType).left(1);
        const bool tailored = saleType == QLatin1String("1");

        // A column that gets no value below, such as 배달유형 on a line that is not tailored, stays an
        // empty string.
        QStringList values(columnCount);
        values[at.date] = context.WorkDate;
        values[at.store] = context.StoreCode;
        // The row of the grid is the line number: row 3 is stored as "0003", and a skipped row
        // leaves its number unused.
        values[at.line] = no4(row);
        values[at.refund] = slip.isRefund(row) ? one : zero;
        values[at.input] = zero;
        values[at.category] = category;
        values[at.type] = saleType;
        values[at.delivery] = zero;
        if (tailored)
            values[at.deliveryType] = slip.cell(row, SaleSlip::DeliveryType);
        values[at.rebuy] = zero;
        values[at.brand] = slip.cell(row, SaleSlip::Brand);
        values[at.style] = slip.cell(row, SaleSlip::Style);
        values[at.colour] = slip.cell(row, SaleSlip::Colour);
        values[at.sizePosition] = slip.cell(row, SaleSlip::SizePosition);
        values[at.size] = slip.cell(row, SaleSlip::Size);
        if (tailored)
            values[at.tailorSize] = slip.cell(row, SaleSlip::TailorSize);
        values[at.receipt] = zero;
        values[at.rounding] = context.tax.단수구분;
        values[at.vatKind] = context.tax.부가세구분;
        values[at.vatHandling] = context.tax.부가세처리;
        values[at.storeRate] = rs.toPlainString();
        values[at.middleRate] = rm.toPlainString();
        values[at.dc] = Fixed4::fromText(slip.cell(row, SaleSlip::Dc)).toPlainString();
        values[at.firstPrice] =
            Fixed4::fromText(slip.cell(row, SaleSlip::LastFirstPrice)).roundedValue().toPlainString();
        // With a sale amount of 100000, an actual amount of 90000 and a quantity of 2, the unit
        // price is 50000, and the discount below is 10000 for the whole line, not for one piece.
        values[at.price] = (s / q).toPlainString();
        values[at.quantity] = q.toPlainString();
        values[at.discount] = (s - a).toPlainString();
        values[at.unitActual] = f.unitActualPrice.toPlainString();
        values[at.unitSupply] = f.unitSupplyPrice.toPlainString();
        values[at.supply] = f.supplyAmount.toPlainString();
        values[at.vat] = f.vat.toPlainString();
        values[at.actual] = a.toPlainString();
        values[at.middle] = f.middleAmount.toPlainString();
        if (tailored)
            values[at.deliveryDate] = slip.cell(row, SaleSlip::DeliveryDate);
        values[at.customer] = customer;
        values[at.workDate] = context.WorkDate;
        values[at.clerk] = context.StoreCode;
        values[at.key] = key;
        out.rows.append(std::move(values));
    }
    return out;
}

SalePosting::SalePosting(Session& session, const SessionContext& context, Messages& messages)
    : m_session(session), m_context(context), m_messages(messages), m_poster(session)
{}

SalePosting::Result SalePosting::check(const SaleSlip& slip)
{
    if (!CheckRegistrationLimit(m_context.WorkDate, m_context, m_messages))
        return Result::Refused;
    if (!slip.hasLine())
        return Result::NothingToPost;
    // The loop stops at the first line of quantity 0, so the clerk is told of one line at a time.
    // The number in the message is the grid row, which is also the line number MakeJournalSlip()
    // would store.
    for (int row = 1; row < slip.rowCount(); ++row) {
        if (slip.rowHasLine(row) && Fixed4::fromText(slip.cell(row, SaleSlip::Quantity)).isZero()) {
            m_messages.warning(
                QStringLiteral("%1번 줄의 수량이 0입니다. 수량을 입력하거나 줄을 삭제한 뒤 다시 "
                               "판매처리하세요.")
                    .arg(row),
                QStringLiteral("입력오류"));
            return Result::Refused;
        }
    }
    return Result::Posted;
}

// slipNumber goes in and out and must not be null. It changes only when the slip was stored, so
// after a failure the caller still holds the number it passed. The slip is left as it is; clearing
// it is the caller's work.
SalePosting::Result SalePosting::post(const SaleSlip& slip, const QString& customerCode, QString* slipNumber)
{
    const Result checked = check(slip);
    if (checked != Result::Posted)
        return checked;
    // The key is made anew on each call, so the lines of one attempt share it and a later attempt
    // carries another one.
    const journal::JournalSlip rows = MakeJournalSlip(slip, customerCode, m_context, journal::NewSlipKey());
    const journal::SlipPoster::Result r = m_poster.post(rows, *slipNumber, false);
    if (r.stored()) {
        *slipNumber = r.number;
        return Result::Posted;
    }
    m_lastError = r.error;
    RecoverFromWriteError(m_session, m_messages, QStringLiteral(" 판매자료 입력중 오류....."));
    return Result::Failed;
}

} // namespace pos::sales
