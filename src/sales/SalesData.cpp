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

ItemLookup::Detail ItemLookup::detail(const QString& style, const QString& colour, const QString& size,
                                      bool* ok)
{
    Detail d;
    m_detail.bindText(QStringLiteral("p_품번"), style);
    m_detail.bindText(QStringLiteral("p_색상"), colour);
    m_detail.bindText(QStringLiteral("p_사이즈"), size);
    *ok = m_detail.open();
    if (!*ok) {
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
    m_trace.write(QStringLiteral("POS.SQL"), m_prices.sql());
    *ok = m_prices.open();
    if (!*ok) {
        m_error = m_prices.lastError();
        return rows;
    }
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

QString SaleInsertSql(const QString& nowExpr)
{
    QStringList values;
    for (const QString& c : SaleInsertColumns())
        values << (c == QStringLiteral("작업구분") ? QStringLiteral(":p_작업구분")
                                                   : QStringLiteral(":P_") + c);
    return QStringLiteral("INSERT INTO 영업판매 (%1, 입력일) VALUES (%2, %3)")
        .arg(SaleInsertColumns().join(QStringLiteral(", ")), values.join(QStringLiteral(", ")), nowExpr);
}

journal::JournalSlip MakeJournalSlip(const SaleSlip& slip, const QString& customerCode,
                                     const SessionContext& context, const QString& key)
{
    journal::JournalSlip out;
    out.key = key;
    out.store = context.StoreCode;
    out.date = context.WorkDate;
    const int columnCount = static_cast<int>(SaleInsertColumns().size());
    for (int row = 1; row < slip.rowCount(); ++row) {
        if (!slip.rowHasLine(row))
            continue;
        auto num = [&](int col) { return Fixed4::fromText(slip.cell(row, col)).abs(); };
        const Fixed4 a = num(SaleSlip::ActualAmount);
        const Fixed4 s = num(SaleSlip::SaleAmount);
        const Fixed4 q = num(SaleSlip::Quantity);
        const bool discountGroup = slip.cell(row, SaleSlip::Category).left(1) == QLatin1String("1");
        const Fixed4 rs = num(discountGroup ? SaleSlip::DiscountStoreRate : SaleSlip::NormalStoreRate);
        const Fixed4 rm = num(discountGroup ? SaleSlip::DiscountMiddleRate : SaleSlip::NormalMiddleRate);
        const SaleLineFigures f =
            ComputeSaleLineFigures(a, q, rs, rm, context.tax.부가세구분, context.tax.단수구분);
        const QString saleType = slip.cell(row, SaleSlip::SaleType).left(1);
        const bool tailored = saleType == QLatin1String("1");

        QStringList values(columnCount);
        auto text = [&values](const char* column, const QString& value) {
            values[journal::SaleColumn(QString::fromUtf8(column))] = value;
        };
        auto number = [&values](const char* column, Fixed4 value) {
            values[journal::SaleColumn(QString::fromUtf8(column))] = value.toPlainString();
        };
        text("판매일자", context.WorkDate);
        text("매장코드", context.StoreCode);
        text("판매연번", no4(row));
        text("작업구분", slip.isRefund(row) ? QStringLiteral("1") : QStringLiteral("0"));
        text("입력구분", QStringLiteral("0"));
        text("판매구분", slip.cell(row, SaleSlip::Category).left(1));
        text("판매유형", saleType);
        text("배달구분", QStringLiteral("0"));
        text("배달유형", tailored ? slip.cell(row, SaleSlip::DeliveryType) : QString());
        text("재매입구분", QStringLiteral("0"));
        text("브랜드", slip.cell(row, SaleSlip::Brand));
        text("품번", slip.cell(row, SaleSlip::Style));
        text("색상", slip.cell(row, SaleSlip::Colour));
        text("사이즈위치", slip.cell(row, SaleSlip::SizePosition));
        text("사이즈", slip.cell(row, SaleSlip::Size));
        text("마춤사이즈", tailored ? slip.cell(row, SaleSlip::TailorSize) : QString());
        text("인수증구분", QStringLiteral("0"));
        text("단수구분", context.tax.단수구분);
        text("부가세구분", context.tax.부가세구분);
        text("부가세처리", context.tax.부가세처리);
        number("매장수수료율", rs);
        number("중간수수료율", rm);
        number("할인율", Fixed4::fromText(slip.cell(row, SaleSlip::Dc)));
        number("최초판매단가", Fixed4::fromText(slip.cell(row, SaleSlip::LastFirstPrice)).roundedValue());
        number("현판매단가", s / q);
        number("판매수량", q);
        number("에누리", s - a);
        number("실판매단가", f.unitActualPrice);
        number("공급단가", f.unitSupplyPrice);
        number("공급금액", f.supplyAmount);
        number("부가세", f.vat);
        number("실판매금액", a);
        number("중간관리금액", f.middleAmount);
        text("납기예정일", tailored ? slip.cell(row, SaleSlip::DeliveryDate) : QString());
        text("고객코드", customerCode.trimmed());
        text("처리일자", context.WorkDate);
        text("입력사번", context.StoreCode);
        text("전표키", key);
        out.rows.append(values);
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

SalePosting::Result SalePosting::post(const SaleSlip& slip, const QString& customerCode, QString* slipNumber)
{
    const Result checked = check(slip);
    if (checked != Result::Posted)
        return checked;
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
