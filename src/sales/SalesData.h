#pragma once

#include "sales/SaleSlip.h"

#include "db/Statement.h"
#include "journal/JournalSlip.h"
#include "journal/SlipPoster.h"

#include <QList>
#include <QString>

#include <memory>

namespace pos::db {
class Messages;
class Session;
class StatementTrace;
} // namespace pos::db
namespace pos::app {
struct SessionContext;
}

namespace pos::sales {

// The two selects of product entry, prepared once and reused for every scan.
class ItemLookup
{
public:
    ItemLookup(db::Session& session, const db::StatementTrace& trace);

    struct Detail
    {
        bool found = false;
        QString sizePosition;
        QString brand;
    };
    // The first product-detail row of a style, colour and size. *ok is false on a database error.
    Detail detail(const QString& style, const QString& colour, const QString& size, bool* ok);
    // The store's price rows valid on a date, highest sale category first.
    QList<SalePriceRow> prices(const QString& store, const QString& style, const QString& colour,
                               const QString& date, bool* ok);
    QString lastError() const { return m_error; }
    // The two statements as sent to the driver (for benchmarks).
    const QString& detailSql() const { return m_detail.positionalSql(); }
    const QString& priceSql() const { return m_prices.positionalSql(); }

private:
    const db::StatementTrace& m_trace;
    db::Statement m_detail;
    db::Statement m_prices;
    QString m_error;
};

// The next slip number of a store and day: the highest stored plus one, "0000".
QString NextSlipNumber(db::Session& session, const QString& store, const QString& date, bool* ok,
                       QString* error = nullptr);

struct CustomerRow
{
    QString number, name, phone, address, birthDate;
};
// The store's customers whose name begins with `prefix` (blanks trimmed), by name then code.
QList<CustomerRow> SearchCustomers(db::Session& session, const QString& store, const QString& prefix,
                                   bool* ok, QString* error = nullptr);
// Points earned ('0' rows) minus points used ('1' rows) up to and including `date`.
db::Fixed4 CustomerPoints(db::Session& session, const QString& customer, const QString& date, bool* ok,
                          QString* error = nullptr);

// The slip as posting writes it: one 영업판매 row per line with its supply
// figures, in SaleInsertColumns() order, every line carrying `key` as 전표키.
// 판매번호 stays empty: the number is given when the slip posts.
journal::JournalSlip MakeJournalSlip(const SaleSlip& slip, const QString& customerCode,
                                     const app::SessionContext& context, const QString& key);

// Posting a slip: one 영업판매 row per line, all in one transaction.
class SalePosting
{
public:
    enum class Result
    {
        Posted,
        Refused,
        NothingToPost,
        Failed
    };

    SalePosting(db::Session& session, const app::SessionContext& context, db::Messages& messages);

    // The checks before anything is written: the registration limit (its
    // message first, even for an empty slip), an empty slip, a line of
    // quantity 0. Returns Posted when the slip may be written; otherwise the
    // clerk was told (Refused) or there is nothing to post.
    Result check(const SaleSlip& slip);

    // Posts the slip under *slipNumber. When another counter took that number
    // meanwhile, the next free number is read into *slipNumber and the slip is
    // posted under it; the other counter's slip is never touched. On any other
    // failure the transaction is rolled back, the session reconnected and the
    // clerk told; nothing of the slip is stored.
    Result post(const SaleSlip& slip, const QString& customerCode, QString* slipNumber);
    int rowsWritten() const { return m_poster.rowsWritten(); }
    // The database's text of the last failed write, for support.
    const QString& lastError() const { return m_lastError; }
    // The poster the slip goes through (shared with the journal's F10 path).
    journal::SlipPoster& poster() { return m_poster; }

private:
    db::Session& m_session;
    const app::SessionContext& m_context;
    db::Messages& m_messages;
    journal::SlipPoster m_poster;
    QString m_lastError;
};

// The columns of a stored sales line, in the order they are written; `입력일`
// is not among them: the database's clock fills it.
const QStringList& SaleInsertColumns();
// The single-row INSERT of one sales line, with its P_ parameters (the
// benchmark's floor; posting writes all lines in one statement).
QString SaleInsertSql(const QString& nowExpr);

} // namespace pos::sales
