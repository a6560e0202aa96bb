/*
 * Reads and writes a store's records of other brands' sales and converts between grid text and
 * amounts. CollectPeerAmounts turns grid rows into one record per brand and sale type, and
 * PeerSalesStore replaces the stored set with them. LoadPeerAmounts goes the other way and sums
 * the records into one row per brand with a column per sale type. Each save deletes the old rows
 * and inserts the new ones in one transaction under a lock for the store. The load functions clear
 * and fill their list only once the query has opened.
 */
#include "peers/PeerSales.h"

#include "db/Messages.h"
#include "db/Security.h"
#include "db/Session.h"
#include "db/Statement.h"
#include "db/TableInserter.h"
#include "db/WriteRecovery.h"

#include <QRegularExpression>
#include <QSet>

using namespace pos::db;

namespace pos::peers {

namespace {

// The position is the sale type's index and the character its stored code. The order has to match
// the names in sumsByType() and the cells of a PeerSalesRow.
const QLatin1String kSaleTypeCodes("01234");

// The sums of one brand's day (or period) by sale type, as the screen and the
// report read them.
QString sumsByType()
{
    QString sql;
    const char* names[] = {"정상", "할인", "가격인하", "균일", "기타"};
    // For t = 1 this adds the sum of the rows with 판매구분 '1' under the name 할인. The query that uses
    // this text must call the sales table s.
    for (int t = 0; t < kSaleTypes; ++t)
        sql +=
            QStringLiteral("COALESCE(SUM(CASE WHEN s.판매구분 = '%1' THEN s.매출금액 ELSE 0 END), 0) AS %2, ")
                .arg(QChar(kSaleTypeCodes[t]), QString::fromUtf8(names[t]));
    // The total has no condition on the type, so it also counts rows whose code is not one of the
    // five.
    return sql + QStringLiteral("COALESCE(SUM(s.매출금액), 0) AS 합계");
}

// A whole number of at least 0 written with or without thousands commas.
bool readStoredAmount(const QString& text, Fixed4* out)
{
    // Commas go wherever they stand, so "1,2,3" reads as 123. A minus sign or a decimal point
    // fails in the loop below, and a text of commas alone fails as empty.
    QString plain = text.trimmed();
    plain.remove(QLatin1Char(','));
    if (plain.isEmpty())
        return false;
    for (const QChar c : plain)
        if (c < u'0' || c > u'9')
            return false;
    // NUMERIC(18, 4) keeps 14 whole digits.
    const QString digits =
        plain.size() > 1 ? QString(plain).remove(QRegularExpression(QStringLiteral("^0+"))) : plain;
    // Leading zeros do not count towards the limit, and "00" leaves an empty string that stands
    // for 0. With at most 14 digits toLongLong() cannot overflow.
    if (digits.size() > 14)
        return false;
    *out = Fixed4::fromInt(digits.isEmpty() ? 0 : digits.toLongLong());
    return true;
}

} // namespace

// Goes through the rows in order and stops at the first bad cell. The amounts gathered so far are
// dropped, so the caller gets either the complete list or an empty one with the position of the
// bad cell.
PeerAmountRows CollectPeerAmounts(const QList<PeerSalesRow>& rows)
{
    PeerAmountRows out;
    for (int r = 0; r < rows.size(); ++r) {
        const PeerSalesRow& row = rows[r];
        for (int t = 0; t < kSaleTypes; ++t) {
            const QString text = row.cells[t].trimmed();
            if (text.isEmpty() || text == QLatin1String("0"))
                continue;
            Fixed4 amount;
            // This check comes before the one for a missing brand code, so unreadable text stops
            // the save even in a row without a brand.
            if (!readStoredAmount(text, &amount)) {
                out.badRow = r;
                out.badType = t;
                out.amounts.clear();
                return out;
            }
            // A brand row without a code is an empty line the grid kept; it has nothing to store.
            if (amount.isZero() || row.brandCode.isEmpty())
                continue;
            // "1,500" in the second cell of brand A becomes {A, '1', 1500}.
            out.amounts.append({row.brandCode, QChar(kSaleTypeCodes[t]), amount});
        }
    }
    return out;
}

// More lenient than readStoredAmount(): a negative number is taken, and unreadable text gives 0.
// So does a number beyond 32 bits, such as 3,000,000,000, because toInt() then reports failure.
qint32 ReadAmountCell(const QString& text)
{
    QString plain = text.trimmed();
    plain.remove(QLatin1Char(','));
    bool ok = false;
    const qint32 value = plain.toInt(&ok);
    return ok ? value : 0;
}

// Takes 64 bits because the total of five 32-bit cells can exceed 32 bits. 1234567 becomes
// "1,234,567", which both readers above accept again, as they remove the commas.
QString FormatAmount(qint64 value)
{
    return Fixed4::fromInt(value).format(QStringLiteral("#,##0"));
}

// The order by code given here becomes the row order of the entry grid.
bool LoadFollowedBrands(Session& session, const QString& store, QList<PeerBrand>* brands, QString* error)
{
    Statement st(session, QStringLiteral("SELECT 동업계코드, 동업계명 FROM 동업계코드 "
                                         "WHERE 매장코드 = :p_Code ORDER BY 동업계코드"));
    st.bindText(QStringLiteral("p_Code"), store);
    if (!st.open()) {
        *error = st.lastError();
        return false;
    }
    brands->clear();
    for (bool more = st.first(); more; more = st.next())
        brands->append({st.text(0), st.text(1)});
    return true;
}

// A brand with no records on the date gives no row at all, so the caller has to supply the zeros.
bool LoadPeerAmounts(Session& session, const QString& store, const QString& date,
                     QList<PeerDayAmounts>* amounts, QString* error)
{
    Statement st(session, QStringLiteral("SELECT s.동업계브랜드 AS 코드, c.코드명, %1\n"
                                         "  FROM 공통기초코드 c\n"
                                         "  JOIN 영업타사일매출 s ON c.코드 = s.동업계브랜드\n"
                                         " WHERE s.판매일자 = :판매일자\n"
                                         "   AND s.매장코드 = :매장코드\n"
                                         "   AND c.구분 = 'OB'\n"
                                         " GROUP BY s.동업계브랜드, c.코드명")
                              .arg(sumsByType()));
    st.bindText(QStringLiteral("판매일자"), date);
    st.bindText(QStringLiteral("매장코드"), store);
    if (!st.open()) {
        *error = st.lastError();
        return false;
    }
    amounts->clear();
    for (bool more = st.first(); more; more = st.next()) {
        PeerDayAmounts a;
        a.code = st.text(0);
        a.name = st.text(1);
        // Columns are read by position: code and name are 0 and 1, the types 2 to 6 and the total
        // 7. A change to the order in sumsByType() has to be followed here.
        for (int t = 0; t < kSaleTypes; ++t)
            a.amounts[t] = st.decimal(2 + t).truncated();
        a.total = st.decimal(2 + kSaleTypes).truncated();
        amounts->append(a);
    }
    return true;
}

// Basic codes enter the union with 0 and followed brands with 1, so a sum other than 0 means
// followed. A brand in both lists under the same code and name becomes one row with 0 + 1 = 1.
// RTRIM keeps trailing blanks from splitting one code into two rows.
bool LoadPeerChoices(Session& session, const QString& store, QList<PeerChoice>* choices, QString* error)
{
    // A followed brand whose stored name differs from the basic code's, or
    // that is no longer a basic code, stays a row of its own.
    Statement st(session, QStringLiteral("SELECT 코드, 코드명, SUM(설정) AS 설정\n"
                                         "  FROM (SELECT RTRIM(코드) AS 코드, 코드명, 0 AS 설정\n"
                                         "          FROM 공통기초코드\n"
                                         "         WHERE 구분 = 'OB'\n"
                                         "        UNION ALL\n"
                                         "        SELECT RTRIM(동업계코드), 동업계명, 1\n"
                                         "          FROM 동업계코드\n"
                                         "         WHERE 매장코드 = :p_매장코드) t\n"
                                         " GROUP BY 코드, 코드명\n"
                                         " ORDER BY 코드, 코드명"));
    st.bindText(QStringLiteral("p_매장코드"), store);
    if (!st.open()) {
        *error = st.lastError();
        return false;
    }
    choices->clear();
    for (bool more = st.first(); more; more = st.next())
        choices->append({st.text(0), st.text(1), st.integer(2) != 0});
    return true;
}

// The session and the messages are held by reference and must outlive this object; the store code
// is copied.
PeerSalesStore::PeerSalesStore(Session& session, Messages& messages, const QString& store)
    : m_session(session), m_messages(messages), m_store(store)
{}

// The common end of both saves when a step fails, begin() and commit() included. replaceDate()
// does not call it, because there the transaction belongs to the caller.
SaveOutcome PeerSalesStore::fail()
{
    RecoverFromWriteError(m_session, m_messages, kSaveCancelled);
    return SaveOutcome::Failed;
}

// Both kinds of save use the same lock name, so saving amounts and saving the followed brands of
// one store also wait for each other.
bool PeerSalesStore::lockStore(QString* error)
{
    // A second counter's save of the same store waits here and then reads
    // what the first one committed.
    return LockStore(m_session, QStringLiteral("peer-sales"), m_store, error);
}

// Locks, deletes and then inserts, without beginning or ending the transaction. After false the
// delete may already have run, so the caller has to roll back.
bool PeerSalesStore::replaceDate(const QString& date, const QList<PeerAmount>& amounts, QString* error)
{
    if (!lockStore(error))
        return false;
    Statement remove(m_session, QStringLiteral("DELETE FROM 영업타사일매출 "
                                               "WHERE 판매일자 = :판매일자 AND 매장코드 = :매장코드"));
    remove.bindText(QStringLiteral("판매일자"), date);
    remove.bindText(QStringLiteral("매장코드"), m_store);
    if (!remove.exec()) {
        *error = remove.lastError();
        return false;
    }
    // An empty list is a valid save: it leaves the date without amounts.
    if (amounts.isEmpty())
        return true;
    // The whole date in as few statements as the database allows.
    MultiRowInserter insert(m_session, QStringLiteral("영업타사일매출"),
                            {"판매일자", "매장코드", "동업계브랜드", "판매구분", "매출금액", "입력사번"},
                            {"입력일"});
    // The values follow the order of the column list above. The store code is written twice, as
    // 매장코드 and as 입력사번.
    for (const PeerAmount& a : amounts)
        insert.add({date, m_store, a.brandCode, QString(a.saleType), a.amount, m_store});
    if (!insert.flush()) {
        *error = insert.lastError();
        return false;
    }
    return true;
}

SaveOutcome PeerSalesStore::saveDate(const QString& date, const QList<PeerAmount>& amounts)
{
    QString error;
    // The chain stops at the first step that fails, so commit() is reached only after all the
    // writes have succeeded.
    if (!m_session.begin() || !replaceDate(date, amounts, &error) || !m_session.commit())
        return fail();
    return SaveOutcome::Done;
}

// Replaces the whole list, so an empty one leaves the store following no brand. Recorded sales
// amounts are not touched.
SaveOutcome PeerSalesStore::saveFollowed(const QList<PeerBrand>& brands)
{
    QString error;
    if (!m_session.begin() || !lockStore(&error))
        return fail();
    Statement remove(m_session, QStringLiteral("DELETE FROM 동업계코드 WHERE 매장코드 = :p_매장코드"));
    remove.bindText(QStringLiteral("p_매장코드"), m_store);
    if (!remove.exec())
        return fail();
    if (!brands.isEmpty()) {
        MultiRowInserter insert(m_session, QStringLiteral("동업계코드"),
                                {"매장코드", "동업계코드", "동업계명"});
        // A brand listed twice (its stored name differs from the basic code's)
        // is stored once, under the first marked name.
        QSet<QString> codes;
        for (const PeerBrand& b : brands) {
            if (codes.contains(b.code))
                continue;
            codes.insert(b.code);
            insert.add({m_store, b.code, b.name});
        }
        if (!insert.flush())
            return fail();
    }
    if (!m_session.commit())
        return fail();
    return SaveOutcome::Done;
}

} // namespace pos::peers
