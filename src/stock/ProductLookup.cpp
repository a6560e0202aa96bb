/*
 * Builds and runs the SQL behind the stock screens' product, price and candidate look-ups. The
 * screen kind selects the columns of the product statement; a receiver look-up may take its price
 * from a server function instead of the price table. StockLookups holds one product and one price
 * statement and rebinds them on each call, while the free look-up functions make a short-lived
 * StockLookups and pass the call on. The candidate queries share one reader that copies a result
 * into a CandidateSet with its column names. Apart from that reader, which leaves this to its
 * callers, the look-ups clear the error text first, so an empty result with no error text means
 * that nothing was found.
 */
#include "stock/ProductLookup.h"

#include "db/Session.h"
#include "db/Statement.h"
#include "db/StatementTrace.h"

using namespace pos::db;
using namespace pos::app;

namespace pos::stock {

namespace {

// One sale category. The label must begin with the code, because SaleKindCode gets the code back
// by cutting the label's first character.
struct SaleKind
{
    const char* code;
    const char* label;
};

// The one source for both SaleKindLabel and the CASE text of SaleKindLabelSql, so a kind added
// here shows up in C++ and in the selects alike.
constexpr SaleKind kSaleKinds[] = {
    {"0", "0:정상"}, {"1", "1:할인"}, {"2", "2:가격인하"}, {"3", "3:균일"}, {"4", "4:기타"},
};

// What the clerk typed, as a LIKE pattern that matches it literally: '%' and
// '_' are no wildcards. The statements say ESCAPE '!', which SQLite,
// PostgreSQL and Oracle all take.
QString literalPattern(const QString& text)
{
    // '!' has to be doubled first. Done last, it would also double the marks put before '%' and
    // '_': "5%" would become "5!!%", an escaped '!' followed by a live wildcard. In this order
    // "5%_!" becomes "5!%!_!!".
    QString pattern = text;
    pattern.replace(QLatin1Char('!'), QStringLiteral("!!"))
        .replace(QLatin1Char('%'), QStringLiteral("!%"))
        .replace(QLatin1Char('_'), QStringLiteral("!_"));
    return pattern;
}

// Lets callers pass a null error pointer when they don't want the text.
void setError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

// Opens a statement whose parameters are already bound and copies its whole result. The set is
// emptied first, so a failed open leaves no rows of an earlier search behind. No match is still a
// success: true with zero rows.
bool readCandidates(Statement& st, const QString& valueColumn, CandidateSet* out, QString* error)
{
    *out = CandidateSet();
    if (!st.open()) {
        setError(error, st.lastError());
        return false;
    }
    // Names are stored in select order and each row's cells in the same order; CandidateSet::value
    // relies on these matching positions.
    for (int c = 0; c < st.columnCount(); ++c)
        out->columns << st.columnName(c);
    out->valueColumn = valueColumn;
    for (bool more = st.first(); more; more = st.next()) {
        QStringList row;
        for (int c = 0; c < st.columnCount(); ++c)
            row << st.text(c);
        out->rows << row;
    }
    return true;
}

} // namespace

QString SaleKindLabel(const QString& code)
{
    for (const SaleKind& k : kSaleKinds)
        if (code == QLatin1String(k.code))
            return QString::fromUtf8(k.label);
    return QString();
}

QString SaleKindCode(const QString& label)
{
    // Cuts without checking the table: "2:가격인하" gives "2", and an empty label gives an empty code.
    return label.left(1);
}

QString SaleKindLabelSql(const QString& column)
{
    // The column goes into the SQL text as it stands, so it must be a column name or expression.
    // The result reads CASE 판매구분 WHEN '0' THEN '0:정상' and so on, with '' for unknown codes as in
    // SaleKindLabel.
    QString sql = QStringLiteral("CASE %1").arg(column);
    for (const SaleKind& k : kSaleKinds)
        sql += QStringLiteral(" WHEN '%1' THEN '%2'").arg(QLatin1String(k.code), QString::fromUtf8(k.label));
    return sql + QStringLiteral(" ELSE '' END");
}

ProductCodeParts SplitStockProductCode(const QString& text, const BarcodeLayout& layout)
{
    return SplitProductCode(text, layout, false);
}

namespace {

QString productSql(StockScreen screen)
{
    // The AS names matter: product() reads its fields by them. 브랜드 is selected only for transfer
    // out and 현판매가 only for stock-taking.
    QString columns;
    switch (screen) {
    case StockScreen::Returns:
        columns =
            QStringLiteral("d.품번 AS 품번, d.색상 AS 색상, d.사이즈위치 AS 사이즈위치, d.사이즈 AS 사이즈, "
                           "m.사이즈구분 AS 사이즈구분");
        break;
    case StockScreen::TransferOut:
        columns =
            QStringLiteral("d.브랜드 AS 브랜드, d.품번 AS 품번, d.색상 AS 색상, d.사이즈위치 AS 사이즈위치, "
                           "d.사이즈 AS 사이즈, m.사이즈구분 AS 사이즈구분");
        break;
    case StockScreen::StockTaking:
        columns =
            QStringLiteral("d.품번 AS 품번, d.색상 AS 색상, d.사이즈위치 AS 사이즈위치, d.사이즈 AS 사이즈, "
                           "m.사이즈구분 AS 사이즈구분, m.현판매가 AS 현판매가");
        break;
    }
    // A style can have several 차수, so master and detail are joined on both keys. product() takes
    // only the first row, which makes the lowest 차수 win.
    return QStringLiteral(
               "SELECT %1 FROM 영업작지디테일 d "
               "JOIN 영업작지마스터 m ON m.품번 = d.품번 AND m.차수 = d.차수 "
               "WHERE m.품번 = :p_Style AND d.색상 = :p_Color AND d.사이즈 LIKE :p_Size ESCAPE '!' "
               "ORDER BY d.차수")
        .arg(columns);
}

QString priceSql(bool serverFunction = false)
{
    // The text ends in a blank on purpose: the selects below put FROM directly after %1. Both
    // sources return the same column names, so price() reads either one alike.
    const QString columns = QStringLiteral("판매구분, %1 AS 판매구분명, 매장수수료율, 중간수수료율, 할인율, "
                                           "최초판매단가, 현판매단가, 균일품번, 균일색상 ")
                                .arg(SaleKindLabelSql(QStringLiteral("판매구분")));
    if (serverFunction)
        return QStringLiteral("SELECT %1FROM pos_transfer_price(:p_Code, :p_Style, :p_Color, :p_Date) "
                              "ORDER BY 판매구분 DESC")
            .arg(columns);
    // price() reads just the first row, so the descending order is what decides between several
    // valid sale kinds.
    return QStringLiteral("SELECT %1FROM 영업제품단가 "
                          "WHERE 매장코드 = :p_Code AND 품번 = :p_Style AND 색상 = :p_Color "
                          "AND 판매구분 <> '1' "
                          "AND 가격적용시작일 <= :p_Date AND 가격적용종료일 >= :p_Date "
                          "ORDER BY 판매구분 DESC")
        .arg(columns);
}

} // namespace

// The server function is used only for a receiver on PostgreSQL; with other databases a receiver's
// price comes from the table like the store's own.
StockLookups::StockLookups(Session& session, StockScreen screen, bool receiver)
    : m_product(session, productSql(screen)),
      m_price(session, priceSql(receiver && session.dialect().kind() == Dialect::Kind::PostgreSQL))
{}

std::optional<ProductRow> StockLookups::product(const QString& style, const QString& colour,
                                                const QString& size, QString* error)
{
    setError(error, QString());
    Statement& st = m_product;
    st.bindText(QStringLiteral("p_Style"), style);
    st.bindText(QStringLiteral("p_Color"), colour);
    // No '%' is appended here, unlike in the candidate queries, so the pattern has to cover the
    // whole size: "9" does not find "95".
    st.bindText(QStringLiteral("p_Size"), literalPattern(size));
    if (!st.open()) {
        setError(error, st.lastError());
        return std::nullopt;
    }
    // No row returns nothing with the error text still empty, which is how a caller tells an
    // unknown product from a failed read.
    if (st.eof())
        return std::nullopt;
    ProductRow p;
    p.brand = st.text(QStringLiteral("브랜드"));
    p.style = st.text(QStringLiteral("품번"));
    p.colour = st.text(QStringLiteral("색상"));
    p.sizePosition = st.text(QStringLiteral("사이즈위치"));
    p.size = st.text(QStringLiteral("사이즈"));
    p.sizeGroup = st.text(QStringLiteral("사이즈구분"));
    p.stylePrice = st.decimal(QStringLiteral("현판매가"));
    return p;
}

std::optional<PriceRow> StockLookups::price(const QString& store, const QString& style, const QString& colour,
                                            const QString& date, QString* error, const TraceTarget& trace)
{
    setError(error, QString());
    Statement& st = m_price;
    st.bindText(QStringLiteral("p_Code"), store);
    st.bindText(QStringLiteral("p_Style"), style);
    st.bindText(QStringLiteral("p_Color"), colour);
    st.bindText(QStringLiteral("p_Date"), date);
    // Written before the open, so the statement text is kept even when the open then fails.
    // Without a trace or a file name nothing is written.
    if (trace.trace && !trace.fileName.isEmpty())
        trace.trace->write(trace.fileName, st.sql());
    if (!st.open()) {
        setError(error, st.lastError());
        return std::nullopt;
    }
    if (st.eof())
        return std::nullopt;
    PriceRow p;
    p.saleKind = st.text(QStringLiteral("판매구분"));
    p.saleKindLabel = st.text(QStringLiteral("판매구분명"));
    p.storeRate = st.decimal(QStringLiteral("매장수수료율"));
    p.middleRate = st.decimal(QStringLiteral("중간수수료율"));
    p.discountRate = st.decimal(QStringLiteral("할인율"));
    p.firstPrice = st.decimal(QStringLiteral("최초판매단가"));
    p.currentPrice = st.decimal(QStringLiteral("현판매단가"));
    p.uniformStyle = st.text(QStringLiteral("균일품번"));
    p.uniformColour = st.text(QStringLiteral("균일색상"));
    return p;
}

std::optional<ProductRow> LookupProductByCode(Session& session, StockScreen screen, const QString& style,
                                              const QString& colour, const QString& size, QString* error)
{
    return StockLookups(session, screen).product(style, colour, size, error);
}

std::optional<PriceRow> LookupPriceRow(Session& session, const QString& store, const QString& style,
                                       const QString& colour, const QString& date, QString* error,
                                       const TraceTarget& trace)
{
    // The screen affects only the product statement, which is not opened here, so any value would
    // give the same price.
    return StockLookups(session, StockScreen::Returns).price(store, style, colour, date, error, trace);
}

std::optional<PriceRow> LookupReceiverPriceRow(Session& session, const QString& store, const QString& style,
                                               const QString& colour, const QString& date, QString* error,
                                               const TraceTarget& trace)
{
    return StockLookups(session, StockScreen::Returns, true).price(store, style, colour, date, error, trace);
}

QString CandidateSet::value(int row, const QString& column) const
{
    // An unknown column gives -1 and, like a row out of range, an empty string. The value(c) call
    // below also returns an empty string if the row has fewer cells.
    const qsizetype c = columns.indexOf(column);
    if (row < 0 || row >= rows.size() || c < 0)
        return QString();
    return rows[row].value(c);
}

ChainOptions ChainOptionsFor(StockScreen screen)
{
    // Transfer out matches none of the tests, so it keeps all three options off.
    ChainOptions o;
    o.styleWithSizeGroup = screen == StockScreen::Returns;
    o.sizeWithSizeGroup = screen == StockScreen::Returns;
    o.trimBeforeSize = screen == StockScreen::StockTaking;
    return o;
}

bool QueryStyleCandidates(Session& session, const ChainOptions& options, const QString& typed,
                          CandidateSet* out, QString* error)
{
    setError(error, QString());
    // DISTINCT covers the selected columns. With 사이즈구분 included, a style stored under two size
    // groups is offered twice, once for each group; without it, once.
    Statement st(session, options.styleWithSizeGroup
                              ? QStringLiteral("SELECT DISTINCT 품번, 사이즈구분 FROM 영업작지마스터 "
                                               "WHERE 품번 LIKE :p_Code ESCAPE '!' ORDER BY 품번, 사이즈구분")
                              : QStringLiteral("SELECT DISTINCT 품번 FROM 영업작지마스터 "
                                               "WHERE 품번 LIKE :p_Code ESCAPE '!' ORDER BY 품번"));
    // The '%' is added after the escaping so that it stays a wildcard: "A_1" becomes "A!_1%". With
    // nothing typed the pattern is just "%", which lists every style.
    st.bindText(QStringLiteral("p_Code"), literalPattern(typed) + QLatin1Char('%'));
    return readCandidates(st, QStringLiteral("품번"), out, error);
}

bool QueryColourCandidates(Session& session, const QString& style, const QString& typed, CandidateSet* out,
                           QString* error)
{
    setError(error, QString());
    Statement st(session, QStringLiteral("SELECT DISTINCT 품번, 색상 FROM 영업작지디테일 "
                                         "WHERE 품번 = :p_Style AND 색상 LIKE :p_Color ESCAPE '!' "
                                         "ORDER BY 품번, 색상"));
    // The style must match exactly; only the colour is a prefix.
    st.bindText(QStringLiteral("p_Style"), style);
    st.bindText(QStringLiteral("p_Color"), literalPattern(typed) + QLatin1Char('%'));
    return readCandidates(st, QStringLiteral("색상"), out, error);
}

bool QuerySizeCandidates(Session& session, const ChainOptions& options, const QString& style,
                         const QString& colour, const QString& typed, CandidateSet* out, QString* error)
{
    setError(error, QString());
    // With trimming on, blanks around the values don't spoil the match: a typed " 9" searches for
    // "9%" instead of " 9%". The typed text is trimmed before the '%' is added.
    const bool trim = options.trimBeforeSize;
    Statement st(
        session,
        QStringLiteral("SELECT d.사이즈위치 AS 사이즈위치, d.사이즈 AS 사이즈%1 FROM 영업작지디테일 d "
                       "JOIN 영업작지마스터 m ON m.품번 = d.품번 AND m.차수 = d.차수 "
                       "WHERE m.품번 = :p_Style AND d.색상 = :p_Color AND d.사이즈 LIKE :p_Size ESCAPE '!' "
                       "ORDER BY d.사이즈위치, d.사이즈")
            .arg(options.sizeWithSizeGroup ? QStringLiteral(", m.사이즈구분 AS 사이즈구분") : QString()));
    st.bindText(QStringLiteral("p_Style"), trim ? style.trimmed() : style);
    st.bindText(QStringLiteral("p_Color"), trim ? colour.trimmed() : colour);
    st.bindText(QStringLiteral("p_Size"), literalPattern(trim ? typed.trimmed() : typed) + QLatin1Char('%'));
    // 사이즈 is the value that goes into the cell; 사이즈위치 stays in the row for the caller to read by
    // name.
    return readCandidates(st, QStringLiteral("사이즈"), out, error);
}

} // namespace pos::stock
