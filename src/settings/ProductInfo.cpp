/*
 * Reads products and a store's code layout from the database, and joins or cuts product codes by
 * column positions. loadLayout turns setting rows into positions, which a caller hands to
 * CutProductCode to split a typed code; the style found there can then go to listStyle. listRange
 * and listStyle differ only in their condition and share the one query in run. A failed query is
 * shown through Messages and reported as false.
 */
#include "settings/ProductInfo.h"

#include "db/Messages.h"
#include "db/Session.h"
#include "db/Statement.h"

using namespace pos::db;
using namespace pos::app;

namespace pos::settings {

namespace {

// Positions count from 1, while mid counts from 0. A start past the end gives an empty string, and
// a piece that runs past the end gives what is left: cut("ABCDE", 4, 3) is "DE".
QString cut(const QString& text, int start, int length)
{
    if (start < 1 || length <= 0 || start > text.size())
        return QString();
    return text.mid(start - 1, length);
}

} // namespace

BarcodeLayout DefaultInquiryLayout()
{
    return BarcodeLayout{1, 8, 9, 3, 12, 3};
}

// A colour longer than `colourLength` is kept whole. With length 3, style "AB123456", colour "BK"
// and size "095" give "AB123456BK 095".
QString ComposeProductCode(const ProductInfoRow& row, int colourLength)
{
    return row.style + row.colour.leftJustified(colourLength, QLatin1Char(' ')) + row.size;
}

ProductCodeParts CutProductCode(const QString& code, const BarcodeLayout& layout)
{
    ProductCodeParts p;
    p.normalized = code;
    p.style = cut(code, layout.styleStart, layout.styleLength).trimmed();
    p.colour = cut(code, layout.colourStart, layout.colourLength).trimmed();
    p.size = cut(code, layout.sizeStart, layout.sizeLength).trimmed();
    return p;
}

ProductInfo::ProductInfo(Session& session, Messages& messages) : m_session(session), m_messages(messages) {}

// The defaults go in first and a valid row replaces one piece, so a store with only a '08' row
// keeps style 1-8 and size 12-14. After a failed query the layout still holds the defaults.
bool ProductInfo::loadLayout(const QString& store, BarcodeLayout* layout)
{
    *layout = DefaultInquiryLayout();
    // The signed-on store's own rows: in a database shared by every store the
    // rows of all stores together would give whichever store came last.
    Statement st(m_session, QStringLiteral("SELECT * FROM 환경설정 WHERE 매장코드 = :p_매장코드 "
                                           "AND 구분 BETWEEN '07' AND '09'"));
    st.bindText(QStringLiteral("p_매장코드"), store);
    if (!st.open()) {
        m_messages.error(st.lastError(), QStringLiteral("오류"));
        return false;
    }
    for (; !st.eof(); st.next()) {
        const QString kind = st.text(QStringLiteral("구분"));
        const QString value = st.text(QStringLiteral("설정값1"));
        int start = 0;
        int length = 0;
        if (value.trimmed().isEmpty() || !ParseLayoutSetting(value, &start, &length))
            continue;
        if (kind == QLatin1String("07")) {
            layout->styleStart = start;
            layout->styleLength = length;
        } else if (kind == QLatin1String("08")) {
            layout->colourStart = start;
            layout->colourLength = length;
        } else if (kind == QLatin1String("09")) {
            layout->sizeStart = start;
            layout->sizeLength = length;
        }
    }
    return true;
}

// `where` becomes part of the SQL text, so it has to be fixed text, as both callers pass; the
// style bounds go in only as parameters. `rows` is emptied first and stays empty when the query
// fails.
bool ProductInfo::run(const QString& where, const QString& from, const QString& to,
                      QList<ProductInfoRow>* rows)
{
    rows->clear();
    // A style whose item code has no name is still listed, with an empty name.
    Statement st(m_session,
                 QStringLiteral("SELECT m.품번, d.품번색상, d.실제사이즈, m.현판매가, c.코드명 "
                                "FROM 영업작지마스터 m "
                                "JOIN 영업작지디테일 d ON d.품번 = m.품번 AND d.품번차수 = m.품번차수 "
                                "LEFT JOIN 공통기초코드 c ON c.구분 = 'PM' AND c.코드 = m.품목 "
                                "WHERE ") +
                     where +
                     QStringLiteral(" AND m.품번차수 = '1' "
                                    "ORDER BY m.품번, d.품번색상, d.사이즈위치, d.실제사이즈"));
    st.bindText(QStringLiteral("p_FSty"), from);
    if (st.parameterNames().contains(QStringLiteral("p_TSty")))
        st.bindText(QStringLiteral("p_TSty"), to);
    if (!st.open()) {
        m_messages.error(st.lastError(), QStringLiteral("오류"));
        return false;
    }
    // The columns are read by position, so this order has to follow the SELECT list.
    for (; !st.eof(); st.next())
        rows->append({st.text(0), st.text(1), st.text(2), st.decimal(3), st.text(4)});
    return true;
}

bool ProductInfo::listRange(const QString& from, const QString& to, QList<ProductInfoRow>* rows)
{
    return run(QStringLiteral("m.품번 BETWEEN :p_FSty AND :p_TSty"), from, to, rows);
}

bool ProductInfo::listStyle(const QString& style, QList<ProductInfoRow>* rows)
{
    return run(QStringLiteral("m.품번 = :p_FSty"), style, QString(), rows);
}

} // namespace pos::settings
