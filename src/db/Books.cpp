/*
 * Installs database triggers for store totals and sales copies, and can rebuild those tables from
 * the documents, check them or take the triggers out again. The SQL of each supported database is
 * one script, cut at a marker into definitions and triggers. Figures flow downwards: movement view
 * to day totals, day totals to year and running totals, running totals to the chain's stock, so
 * the rebuild keeps that order and the check compares neighbouring levels. Enabling expects one
 * transaction around locks, definitions, triggers and rebuild. Whether the books are on is read
 * from the database catalogue, not from a flag in the program.
 */
#include "db/Books.h"

#include "db/Fixed4.h"
#include "db/Schema.h"
#include "db/Security.h"
#include "db/Session.h"
#include "db/Statement.h"

#include <QRegularExpression>

namespace pos::db {

// Both scripts have to contain the marker line that bookStatements cuts at; this one also passes
// through ServerScript with the schema's name.
extern const char* const kPgBooksSql;
extern const char* const kSqliteBooksSql;

namespace {

// False covers SQLite and any other kind, so code that has SQL for SQLite alone must test for that
// kind as well.
bool isPostgres(const Session& session)
{
    return session.dialect().kind() == Dialect::Kind::PostgreSQL;
}

// The statements without the server's notices ("already there, skipped",
// "drop cascades to"), which are no news to the one who runs them.
bool execQuietly(Session& session, QStringList statements, QString* error)
{
    if (isPostgres(session)) {
        if (session.inTransaction()) {
            // LOCAL ends with the caller's transaction, so nothing has to be put back afterwards.
            statements.prepend(QStringLiteral("SET LOCAL client_min_messages TO WARNING"));
        } else {
            // Outside a transaction the setting would last for the whole session, hence the RESET
            // added as the last statement.
            statements.prepend(QStringLiteral("SET client_min_messages TO WARNING"));
            statements.append(QStringLiteral("RESET client_min_messages"));
        }
    }
    return ExecStatements(session, statements, error);
}

// The two halves of a script. Definitions go in first, because a PostgreSQL trigger can be created
// only when its function exists; the check and the refresh also use them without the triggers.
enum class Part
{
    Definitions,
    Triggers
};

// SQLite: a changed row is the old one taken out and the new one added; the
// trigger that takes a row out before its DELETE runs before an UPDATE too,
// the one that adds a row after its INSERT after an UPDATE.
QStringList withUpdateTriggers(const QStringList& statements)
{
    // The first capture is the name without its event, the second the event itself. A statement
    // gets an update twin only when it begins exactly like this, spacing included; all others pass
    // through unchanged.
    static const QRegularExpression trigger(
        QStringLiteral("^CREATE TRIGGER (pos_books_\\w+)_(insert AFTER INSERT|delete BEFORE DELETE) ON "));
    QStringList out;
    for (const QString& st : statements) {
        out << st;
        const QRegularExpressionMatch m = trigger.match(st);
        if (!m.hasMatch())
            continue;
        // For example, pos_books_x_delete BEFORE DELETE yields pos_books_x_update_old BEFORE
        // UPDATE, and pos_books_x_insert AFTER INSERT yields pos_books_x_update_new AFTER UPDATE.
        // The body is copied as it is, since both OLD and NEW can be read in an UPDATE trigger.
        const bool adds = m.captured(2).startsWith(QLatin1String("insert"));
        const QString name =
            m.captured(1) + (adds ? QStringLiteral("_update_new") : QStringLiteral("_update_old"));
        // The twin may be there from an earlier run, and CREATE TRIGGER fails on a name already in
        // use, so the drop goes before it.
        out << QStringLiteral("DROP TRIGGER IF EXISTS %1").arg(name)
            << QString(st).replace(m.capturedStart(), m.capturedLength(),
                                   QStringLiteral("CREATE TRIGGER %1 %2 UPDATE ON ")
                                       .arg(name, adds ? QStringLiteral("AFTER") : QStringLiteral("BEFORE")));
    }
    return out;
}

// The statements of the books' file for the session's database: the
// definitions (tables, functions, views) or the triggers.
bool bookStatements(Session& session, Part part, QStringList* out, QString* error)
{
    QString text;
    if (isPostgres(session)) {
        QString schema;
        if (!ServerSchema(session, &schema, error))
            return false;
        text = ServerScript(kPgBooksSql, schema);
    } else if (session.dialect().kind() == Dialect::Kind::SQLite) {
        text = QString::fromUtf8(kSqliteBooksSql);
    } else {
        *error = QStringLiteral("장부 기능은 SQLite 와 PostgreSQL 에서만 쓸 수 있습니다.");
        return false;
    }
    // The cut needs this exact line, plain newlines on both sides included, in both scripts. The
    // marker itself goes into neither half.
    static const QString marker = QStringLiteral("\n-- @@ triggers\n");
    const qsizetype at = text.indexOf(marker);
    *out = SplitSqlStatements(part == Part::Definitions ? text.left(at) : text.mid(at + marker.size()));
    // PostgreSQL's statements are run as written; the update twins are derived for SQLite alone.
    if (!isPostgres(session))
        *out = withUpdateTriggers(*out);
    return true;
}

// Runs for a first installation and again from RefreshBooks over objects already in place, so the
// statements of both scripts must bear being repeated.
bool applyPart(Session& session, Part part, QString* error)
{
    QStringList statements;
    if (!bookStatements(session, part, &statements, error))
        return false;
    return execQuietly(session, statements, error);
}

// Whether the definitions are there: the view every command reads.
bool definitionsExist(Session& session, bool* exists, QString* error)
{
    // This one view stands for the whole set of definitions.
    return RelationExists(session, QStringLiteral("장부이동"), exists, error);
}

// The query must yield a row with a number in its first column, as COUNT(*) does. On failure *n
// keeps its old value.
bool countOf(Session& session, const QString& sql, qint64* n, QString* error)
{
    Statement st(session, sql);
    if (!st.open()) {
        *error = st.lastError();
        return false;
    }
    *n = st.integer(0);
    return true;
}

// Binds the start date only when the text names it, so the same call serves a full rebuild, whose
// statements carry no date condition. `rows` is written on success only.
bool exec(Session& session, const QString& sql, const QString& from, QString* error, int* rows = nullptr)
{
    Statement st(session, sql);
    if (sql.contains(QLatin1String(":p_From")))
        st.bindText(QStringLiteral("p_From"), from);
    if (!st.exec()) {
        *error = st.lastError();
        return false;
    }
    if (rows)
        *rows = st.rowsAffected();
    return true;
}

// The store totals' columns: the key, the size position that rides along,
// and the figures summed.
const QString kDayKey = QStringLiteral("매장코드, 발생일자, 누계구분, 판매구분, 품번, 색상, 사이즈");
// These lists are pasted into SQL and also split at a comma plus one blank by the check and the
// merge, so that separator must be kept exactly.
const QString kDayFigures = QStringLiteral("수량, 판매금액, 공급금액, 부가세금액");
const QString kYearTail = QStringLiteral("누계구분, 판매구분, 품번, 색상, 사이즈");
// Built from kYearTail, which must stay defined above it: constants like these are initialised in
// the order they stand in the file.
const QString kYearKey = QStringLiteral("매장코드, 발생년, ") + kYearTail;
const QString kYearFigures = QStringLiteral("수량, 판매금액");
// ON CONFLICT needs a unique index over exactly these columns. They are those of kYearKey; their
// order does not matter.
const QString kYearConflict = QStringLiteral("(매장코드, 발생년, 품번, 색상, 사이즈, 누계구분, 판매구분)");
// The part of the chain's running stock a store's rows go to.
const QString kChainPart = QStringLiteral("SUBSTR(매장코드, LENGTH(매장코드), 1)");
// A movement class's sign in store stock.
const QString kStockSign =
    QStringLiteral("CASE WHEN 누계구분 IN ('A', 'B', 'C', 'D', 'E', 'F', 'G') THEN 1 "
                   "WHEN 누계구분 IN ('K', 'L', 'M', 'N', 'O', 'P', 'Q', '9') THEN -1 ELSE 0 END");

// Adds the day rows that `where` picks, `sign` times, to their year and running rows.
QString addDaysToYears(const QString& where, int sign)
{
    // The sign turns the same statement into an addition or a removal: day rows of 3 and 2 pieces
    // give 5 with sign 1 and -5 with sign -1. The size position is no amount and takes no sign.
    const QString sums = QStringLiteral("MAX(사이즈위치) AS 사이즈위치, %1 * SUM(수량) AS 수량, "
                                        "%1 * SUM(판매금액) AS 판매금액")
                             .arg(sign);
    // A day row counts twice, in its year and in the running row 'ZZZZ': 3 pieces in 2024 and 2 in
    // 2025 add 3, 2 and 5. Grouping leaves one row per key, as PostgreSQL refuses to update a row
    // twice in one such statement. WHERE 1 = 1 looks idle, but without a WHERE SQLite would read
    // ON CONFLICT as the ON of a join.
    return QStringLiteral("INSERT INTO 영업매장년계 (매장코드, 발생년, %1, 사이즈위치, 수량, 판매금액)\n"
                          "SELECT * FROM (\n"
                          "    SELECT 매장코드, SUBSTR(발생일자, 1, 4) AS 발생년, %1, %2\n"
                          "      FROM 영업매장일계 %3\n"
                          "     GROUP BY 매장코드, SUBSTR(발생일자, 1, 4), %1\n"
                          "    UNION ALL\n"
                          "    SELECT 매장코드, 'ZZZZ', %1, %2\n"
                          "      FROM 영업매장일계 %3\n"
                          "     GROUP BY 매장코드, %1\n"
                          ") y WHERE 1 = 1\n"
                          "ON CONFLICT %4 DO UPDATE\n"
                          "   SET 수량 = COALESCE(영업매장년계.수량, 0) + excluded.수량,\n"
                          "       판매금액 = COALESCE(영업매장년계.판매금액, 0) + excluded.판매금액,\n"
                          "       사이즈위치 = COALESCE(영업매장년계.사이즈위치, excluded.사이즈위치)")
        .arg(kYearTail, sums, where, kYearConflict);
}

// An empty `from` rebuilds everything; otherwise it is a date text starting with the year,
// compared as text. A partial rebuild corrects year and running rows by difference: with a running
// quantity of 10, of which 4 are dated from `from` on, the row falls to 6, and if the documents
// now give 5 it ends at 11. The removal reads the day rows, so it has to run before they are
// deleted.
bool rebuild(Session& session, const QString& from, const BooksProgress& progress, QString* error)
{
    const bool all = from.isEmpty();
    // Gives an empty text for a full rebuild, so the statement then covers the whole table and
    // exec finds no parameter to bind. The date column's name differs from table to table.
    auto since = [&](const QString& column) {
        return all ? QString() : QStringLiteral("WHERE %1 >= :p_From").arg(column);
    };
    auto say = [&](const QString& what, int rows) {
        if (progress)
            progress(QStringLiteral("%1: %2행").arg(what, formatThousands(rows)));
    };
    int rows = 0;
    // What is dated from `from` on leaves the year and running rows with its day rows.
    if (all) {
        // A full rebuild empties both tables instead of subtracting, so year amounts that no day
        // row accounts for go as well; a partial one leaves such amounts standing.
        if (!exec(session, QStringLiteral("DELETE FROM 영업매장일계"), from, error) ||
            !exec(session, QStringLiteral("DELETE FROM 영업매장년계"), from, error))
            return false;
    } else if (!exec(session, addDaysToYears(since(QStringLiteral("발생일자")), -1), from, error) ||
               !exec(session,
                     QStringLiteral("DELETE FROM 영업매장일계 %1").arg(since(QStringLiteral("발생일자"))),
                     from, error)) {
        return false;
    }
    if (progress)
        progress(QStringLiteral("영업매장일계: 문서에서 다시 계산합니다"));
    // Keys whose four figures all cancel out get no day row, such as a sale of 1 and a return of
    // -1 at the same price. The check agrees with this, because it counts an absent row as 0.
    if (!exec(session,
              QStringLiteral(
                  "INSERT INTO 영업매장일계 (%1, 사이즈위치, %2)\n"
                  "SELECT %1, MAX(사이즈위치), SUM(수량), SUM(판매금액), SUM(공급금액), SUM(부가세금액)\n"
                  "  FROM 장부이동 %3\n"
                  " GROUP BY %1\n"
                  "HAVING SUM(수량) <> 0 OR SUM(판매금액) <> 0 OR SUM(공급금액) <> 0 "
                  "OR SUM(부가세금액) <> 0")
                  .arg(kDayKey, kDayFigures, since(QStringLiteral("발생일자"))),
              from, error, &rows))
        return false;
    say(QStringLiteral("영업매장일계"), rows);
    // Reads the day rows just written, over the same dates that were subtracted above; a wider
    // range would count the earlier days twice. The number reported takes in year rows and running
    // rows together.
    if (!exec(session, addDaysToYears(since(QStringLiteral("발생일자")), 1), from, error, &rows))
        return false;
    say(QStringLiteral("영업매장년계"), rows);
    // Emptied even in a partial rebuild, since these rows carry no date and are derived entirely
    // from the running rows. The sign nets the movement classes: 5 pieces in class A and 2 in
    // class K leave 3. Stores whose codes end in the same character share one row per product key.
    if (!exec(session, QStringLiteral("DELETE FROM 영업전매장누계"), from, error) ||
        !exec(session,
              // Every product of the stores' running rows, its stock 0 or not,
              // as the stock status lists them.
              QStringLiteral(
                  "INSERT INTO 영업전매장누계 (품번, 색상, 사이즈, 판매구분, 분할, 사이즈위치, 수량)\n"
                  "SELECT 품번, 색상, 사이즈, 판매구분, %2, MAX(사이즈위치), SUM((%1) * 수량)\n"
                  "  FROM 영업매장년계 WHERE 발생년 = 'ZZZZ'\n"
                  " GROUP BY 품번, 색상, 사이즈, 판매구분, %2")
                  .arg(kStockSign, kChainPart),
              from, error, &rows))
        return false;
    say(QStringLiteral("영업전매장누계"), rows);
    // Copied row for row from the view without summing. Deletion and insertion use the same date
    // condition, so no row is doubled or lost at the border.
    if (!exec(session, QStringLiteral("DELETE FROM 판매자료 %1").arg(since(QStringLiteral("판매일자"))), from,
              error) ||
        !exec(session,
              QStringLiteral(
                  "INSERT INTO 판매자료 (매장코드, 판매일자, 판매전표, 판매연번, 고객번호, 품번, 색상, "
                  "사이즈, 판매수량, 판매금액)\n"
                  "SELECT 매장코드, 판매일자, 판매전표, 판매연번, 고객번호, 품번, 색상, 사이즈, "
                  "판매수량, 판매금액 FROM 장부판매자료 %1")
                  .arg(since(QStringLiteral("판매일자"))),
              from, error, &rows))
        return false;
    say(QStringLiteral("판매자료"), rows);
    // Purchase rows that came from no sale line (head office's own) stay.
    const QString points = all ? QStringLiteral("WHERE 판매연번 IS NOT NULL")
                               : QStringLiteral("WHERE 판매연번 IS NOT NULL AND 구매일자 >= :p_From");
    // The date condition matches that of the insertion below; the extra test on 판매연번 spares the
    // rows that stem from no sale line.
    if (!exec(session, QStringLiteral("DELETE FROM 고객포인트 %1").arg(points), from, error) ||
        !exec(session,
              QStringLiteral(
                  "INSERT INTO 고객포인트 (고객번호, 구매일자, 구매구분, 포인트1, 구매매장, 구매수량, "
                  "구매금액, 판매전표, 판매연번)\n"
                  "SELECT 고객번호, 구매일자, 구매구분, 포인트1, 구매매장, 구매수량, 구매금액, 판매전표, "
                  "판매연번 FROM 장부고객포인트 %1")
                  .arg(since(QStringLiteral("구매일자"))),
              from, error, &rows))
        return false;
    say(QStringLiteral("고객포인트"), rows);
    return true;
}

// Quoted for a statement: a name read from the catalogue.
QString quoted(const QString& name)
{
    // A quote inside the name is doubled, so a"b becomes "a""b" and still reads as one identifier.
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QStringLiteral("\"\"")) +
           QLatin1Char('"');
}

// Finds the triggers by their common prefix instead of a fixed list, so the update twins made by
// withUpdateTriggers go too.
bool dropTriggers(Session& session, QString* error)
{
    const bool postgres = isPostgres(session);
    // The underscore is a wildcard in LIKE, hence the backslashes in the PostgreSQL pattern. That
    // database also needs the table's name to drop a trigger, while SQLite takes the trigger's
    // name alone.
    Statement st(session,
                 postgres ? QStringLiteral("SELECT t.tgname, c.relname FROM pg_catalog.pg_trigger t\n"
                                           "  JOIN pg_catalog.pg_class c ON c.oid = t.tgrelid\n"
                                           " WHERE t.tgname LIKE 'pos\\_books\\_%' AND NOT t.tgisinternal\n"
                                           "   AND c.relnamespace = current_schema()::regnamespace")
                          : QStringLiteral("SELECT name, tbl_name FROM sqlite_master\n"
                                           " WHERE type = 'trigger' AND name LIKE 'pos_books_%'"));
    if (!st.open()) {
        *error = st.lastError();
        return false;
    }
    // All names are collected before the first drop, so the catalogue does not change under the
    // query that is reading it.
    QStringList drops;
    for (bool more = st.first(); more; more = st.next())
        drops << (postgres
                      ? QStringLiteral("DROP TRIGGER %1 ON %2").arg(quoted(st.text(0)), quoted(st.text(1)))
                      : QStringLiteral("DROP TRIGGER %1").arg(quoted(st.text(0))));
    return ExecStatements(session, drops, error);
}

// PostgreSQL: the documents' writers wait until the caller's transaction
// ends, and so (taken after them, as the books' own apply takes them) do
// those of the totals; readers go on. Without a transaction (a caller that
// fills a database nobody else uses yet) there is nothing to hold.
bool lockForRebuild(Session& session, QString* error)
{
    // PostgreSQL rejects LOCK TABLE outside a transaction block, so without one this succeeds and
    // takes no lock.
    if (!isPostgres(session) || !session.inTransaction())
        return true;
    // SHARE conflicts with the lock that INSERT, UPDATE and DELETE take, but not with the one of a
    // plain SELECT.
    return ExecStatements(
        session,
        {QStringLiteral("LOCK TABLE 영업판매, 영업수평이동, 영업출고반품, 영업재고실사누계 IN SHARE MODE")},
        error);
}

// Taken once the triggers are installed and before the first total is changed. Unlike SHARE, this
// mode can be held by one session at a time, so two rebuilds cannot work on the totals side by
// side.
bool lockTotals(Session& session, QString* error)
{
    if (!isPostgres(session) || !session.inTransaction())
        return true;
    return ExecStatements(
        session,
        {QStringLiteral("LOCK TABLE 영업매장일계, 영업매장년계, 영업전매장누계, 판매자료, 고객포인트 "
                        "IN SHARE ROW EXCLUSIVE MODE")},
        error);
}

// One comparison of the check: rows of `stored` and `computed` (subqueries
// with the columns `keys` and `figures`) summed per key; a key whose sums
// differ is a difference.
struct Comparison
{
    // Used in progress, error and difference texts; the SQL takes its tables from the two
    // subqueries.
    QString table;
    // These become the first result columns, in this order, and are joined with blanks to name a
    // difference.
    QStringList keys;
    // Plain column names, since each is also made into the aliases s_ and c_ plus the name.
    QStringList figures;
    // May contain :p_From, :p_Year and :p_Store, which compare binds where it finds them.
    QString stored;
    QString computed;
};

// Stacks both sides with UNION ALL, each giving 0 for the other's figures, and sums per key. A key
// found on one side only is thus compared with 0, and several rows under one key count as their
// sum. Stored 5 against computed 3 arrives as the pair 5 and 3 in one result row.
bool compare(Session& session, const Comparison& c, const QString& store, const QString& from,
             QList<BooksDifference>* out, QString* error)
{
    QStringList storedSide = c.keys;
    QStringList computedSide = c.keys;
    QStringList sums = c.keys;
    QStringList differ;
    for (const QString& f : c.figures) {
        storedSide << QStringLiteral("COALESCE(%1, 0) AS s_%1").arg(f) << QStringLiteral("0 AS c_%1").arg(f);
        computedSide << QStringLiteral("0 AS s_%1").arg(f)
                     << QStringLiteral("COALESCE(%1, 0) AS c_%1").arg(f);
        sums << QStringLiteral("SUM(s_%1)").arg(f) << QStringLiteral("SUM(c_%1)").arg(f);
        // Half a unit of the fourth decimal place, so that a tiny rest left by floating-point sums
        // does not count as a difference.
        differ << QStringLiteral("ABS(SUM(s_%1) - SUM(c_%1)) > 0.00005").arg(f);
    }
    const QString keys = c.keys.join(QStringLiteral(", "));
    Statement st(session, QStringLiteral("SELECT %1\n"
                                         "  FROM (SELECT %2 FROM (%3) s\n"
                                         "        UNION ALL\n"
                                         "        SELECT %4 FROM (%5) c) u\n"
                                         " GROUP BY %6\n"
                                         "HAVING %7\n"
                                         " ORDER BY %6")
                              .arg(sums.join(QStringLiteral(", ")), storedSide.join(QStringLiteral(", ")),
                                   c.stored, computedSide.join(QStringLiteral(", ")), c.computed, keys,
                                   differ.join(QStringLiteral(" OR "))));
    if (st.sql().contains(QLatin1String(":p_From")))
        st.bindText(QStringLiteral("p_From"), from);
    // Year rows cannot be split by day, so the year is cut from the start date: 20250601 gives
    // 2025.
    if (st.sql().contains(QLatin1String(":p_Year")))
        st.bindText(QStringLiteral("p_Year"), from.left(4));
    if (st.sql().contains(QLatin1String(":p_Store")))
        st.bindText(QStringLiteral("p_Store"), store);
    if (!st.open()) {
        *error = c.table + QStringLiteral(": ") + st.lastError();
        return false;
    }
    // Result columns are the keys, then a stored and computed pair per figure. With 7 keys the
    // first figure stands at 7 and 8, the second at 9 and 10.
    const int keyCount = static_cast<int>(c.keys.size());
    for (bool more = st.first(); more; more = st.next()) {
        QStringList key;
        for (int k = 0; k < keyCount; ++k)
            key << st.text(k);
        for (int f = 0; f < c.figures.size(); ++f) {
            const Fixed4 stored = st.decimal(keyCount + 2 * f);
            const Fixed4 computed = st.decimal(keyCount + 2 * f + 1);
            // One differing figure is enough for HAVING to let the key through, so the figures
            // that do agree are left out here.
            if (stored != computed)
                out->append({c.table, key.join(QLatin1Char(' ')), c.figures[f], stored.toPlainString(),
                             computed.toPlainString()});
        }
    }
    return true;
}

// Checks every level against the one it is derived from: day totals against the movement view,
// years against days, running rows against years. An error in the day totals therefore shows there
// and does not repeat further down. An empty store or start date drops that condition.
QList<Comparison> comparisons(const QString& store, const QString& from)
{
    // Conditions on the date column and the store column of one side.
    auto where = [&](const QString& date, const QString& storeColumn, const QString& extra = QString()) {
        // An empty column name switches its condition off, as for the year rows, which have no day
        // to compare and bring their own condition in `extra`.
        QStringList parts;
        if (!extra.isEmpty())
            parts << extra;
        if (!from.isEmpty() && !date.isEmpty())
            parts << QStringLiteral("%1 >= :p_From").arg(date);
        if (!store.isEmpty() && !storeColumn.isEmpty())
            parts << QStringLiteral("%1 = :p_Store").arg(storeColumn);
        return parts.isEmpty() ? QString() : QStringLiteral(" WHERE ") + parts.join(QStringLiteral(" AND "));
    };
    const QString dayColumns = kDayKey + QStringLiteral(", ") + kDayFigures;
    const QString& yearKey = kYearKey;
    const QString& yearFigures = kYearFigures;
    // 'ZZZZ' sorts after the digits of a year, so a lower bound alone would let the running rows
    // in; they are excluded by name.
    const QString years = from.isEmpty() ? QStringLiteral("발생년 <> 'ZZZZ'")
                                         : QStringLiteral("발생년 <> 'ZZZZ' AND 발생년 >= :p_Year");
    // The days are taken from the start of the year, not from `from`: a year's total set against
    // part of its days would always seem too large.
    const QString yearDays = from.isEmpty() ? QString() : QStringLiteral("SUBSTR(발생일자, 1, 4) >= :p_Year");
    // The constant 1 is summed as a row count, so a sale line copied twice or not at all shows
    // even when its quantity and amount are 0.
    const QString recordColumns = QStringLiteral("매장코드, 판매일자, 판매전표, 판매연번, 고객번호, 품번, "
                                                 "색상, 사이즈, 1 AS 행수, 판매수량, 판매금액");
    const QString pointColumns = QStringLiteral(
        "고객번호, 구매일자, 구매구분, 구매매장, 판매전표, 판매연번, 1 AS 행수, 구매수량, 구매금액");
    // Running rows are set against all years whatever the start date, since they have no
    // beginning. Stored purchase rows without 판매연번 are left out, just as the rebuild leaves them
    // in place.
    QList<Comparison> list = {
        {QStringLiteral("영업매장일계"), kDayKey.split(QStringLiteral(", ")),
         kDayFigures.split(QStringLiteral(", ")),
         QStringLiteral("SELECT %1 FROM 영업매장일계%2").arg(dayColumns, where("발생일자", "매장코드")),
         QStringLiteral("SELECT %1 FROM 장부이동%2").arg(dayColumns, where("발생일자", "매장코드"))},
        {QStringLiteral("영업매장년계"), yearKey.split(QStringLiteral(", ")),
         yearFigures.split(QStringLiteral(", ")),
         QStringLiteral("SELECT %1, %2 FROM 영업매장년계%3")
             .arg(yearKey, yearFigures, where({}, "매장코드", years)),
         QStringLiteral("SELECT 매장코드, SUBSTR(발생일자, 1, 4) AS 발생년, %1, %2 FROM 영업매장일계%3")
             .arg(kYearTail, yearFigures, where({}, "매장코드", yearDays))},
        {QStringLiteral("영업매장년계"), yearKey.split(QStringLiteral(", ")),
         yearFigures.split(QStringLiteral(", ")),
         QStringLiteral("SELECT %1, %2 FROM 영업매장년계%3")
             .arg(yearKey, yearFigures, where({}, "매장코드", QStringLiteral("발생년 = 'ZZZZ'"))),
         QStringLiteral("SELECT 매장코드, 'ZZZZ' AS 발생년, %1, %2 FROM 영업매장년계%3")
             .arg(kYearTail, yearFigures, where({}, "매장코드", QStringLiteral("발생년 <> 'ZZZZ'")))},
        {QStringLiteral("판매자료"),
         QStringLiteral("매장코드, 판매일자, 판매전표, 판매연번, 고객번호, 품번, 색상, 사이즈")
             .split(QStringLiteral(", ")),
         QStringLiteral("행수, 판매수량, 판매금액").split(QStringLiteral(", ")),
         QStringLiteral("SELECT %1 FROM 판매자료%2").arg(recordColumns, where("판매일자", "매장코드")),
         QStringLiteral("SELECT %1 FROM 장부판매자료%2").arg(recordColumns, where("판매일자", "매장코드"))},
        {QStringLiteral("고객포인트"),
         QStringLiteral("고객번호, 구매일자, 구매구분, 구매매장, 판매전표, 판매연번")
             .split(QStringLiteral(", ")),
         QStringLiteral("행수, 구매수량, 구매금액").split(QStringLiteral(", ")),
         QStringLiteral("SELECT %1 FROM 고객포인트%2")
             .arg(pointColumns, where("구매일자", "구매매장", QStringLiteral("판매연번 IS NOT NULL"))),
         QStringLiteral("SELECT %1 FROM 장부고객포인트%2").arg(pointColumns, where("구매일자", "구매매장"))},
    };
    // The chain's running stock is every store's: checked for the whole chain only.
    if (store.isEmpty())
        list << Comparison{
            QStringLiteral("영업전매장누계"),
            QStringLiteral("품번, 색상, 사이즈, 판매구분, 분할").split(QStringLiteral(", ")),
            {QStringLiteral("수량")},
            QStringLiteral("SELECT 품번, 색상, 사이즈, 판매구분, 분할, 수량 FROM 영업전매장누계"),
            QStringLiteral("SELECT 품번, 색상, 사이즈, 판매구분, %2 AS 분할, (%1) * 수량 AS 수량 "
                           "FROM 영업매장년계 WHERE 발생년 = 'ZZZZ'")
                .arg(kStockSign, kChainPart)};
    return list;
}

// One merge of rows written twice under one key (see MergeDuplicateTotals).
struct TotalsTable
{
    QString table;
    // Where this index exists the key cannot occur twice, so the table needs no merge.
    QString uniqueIndex;
    QString key;
    QString figures;
};

} // namespace

// One trigger name stands for the whole set, looked for in the current schema on PostgreSQL. A
// database kind without books gives false and still succeeds, so the return value tells only
// whether the question could be answered.
bool BooksEnabled(Session& session, bool* enabled, QString* error)
{
    *enabled = false;
    if (!isPostgres(session) && session.dialect().kind() != Dialect::Kind::SQLite)
        return true;
    qint64 n = 0;
    if (!countOf(session,
                 isPostgres(session)
                     ? QStringLiteral("SELECT COUNT(*) FROM pg_catalog.pg_trigger t\n"
                                      "  JOIN pg_catalog.pg_class c ON c.oid = t.tgrelid\n"
                                      " WHERE t.tgname = 'pos_books_apply'\n"
                                      "   AND c.relnamespace = current_schema()::regnamespace")
                     : QStringLiteral("SELECT COUNT(*) FROM sqlite_master "
                                      "WHERE type = 'trigger' AND name = 'pos_books_apply'"),
                 &n, error))
        return false;
    *enabled = n > 0;
    return true;
}

// A failed query also reads as not enabled and its error text is dropped; the longer form tells
// the two apart.
bool BooksEnabled(Session& session)
{
    bool enabled = false;
    QString error;
    return BooksEnabled(session, &enabled, &error) && enabled;
}

// For a caller that already has a transaction open; without one, no locks are taken. The documents
// are locked first, so none can be written between the triggers' arrival and the rebuild's
// reading. The steps stop at the first that fails, whose error text is passed on.
bool EnableBooksStatements(Session& session, const QString& from, const BooksProgress& progress,
                           QString* error)
{
    if (progress)
        progress(QStringLiteral("장부 트리거를 설치합니다"));
    return lockForRebuild(session, error) && applyPart(session, Part::Definitions, error) &&
           applyPart(session, Part::Triggers, error) && lockTotals(session, error) &&
           rebuild(session, from, progress, error);
}

// With everything in one transaction, a rebuild that fails leaves neither triggers nor
// half-computed totals behind.
bool EnableBooks(Session& session, const QString& from, const BooksProgress& progress, QString* error)
{
    return session.runInTransaction(
        [&](QString* e) { return EnableBooksStatements(session, from, progress, e); }, error);
}

// Takes out the triggers alone. Views and totals stay, but the totals stop following the documents
// until the books are enabled and rebuilt again.
bool DisableBooks(Session& session, QString* error)
{
    return session.runInTransaction([&](QString* e) { return dropTriggers(session, e); }, error);
}

// Reapplies only the halves already present, so it never switches the books on, and it recomputes
// no totals.
bool RefreshBooks(Session& session, QString* error)
{
    if (!isPostgres(session) && session.dialect().kind() != Dialect::Kind::SQLite)
        return true;
    bool defined = false;
    bool enabled = false;
    if (!definitionsExist(session, &defined, error) || !BooksEnabled(session, &enabled, error))
        return false;
    return (!defined || applyPart(session, Part::Definitions, error)) &&
           (!enabled || applyPart(session, Part::Triggers, error));
}

// Removes the books' helper objects; the totals tables and the sales and point rows stay with
// their contents.
bool DropBooksObjects(Session& session, QString* error)
{
    if (isPostgres(session)) {
        // Dropping the functions drops the triggers and views made of them.
        Statement st(session, QStringLiteral("SELECT p.oid::regprocedure::text FROM pg_catalog.pg_proc p\n"
                                             " WHERE p.proname LIKE 'pos\\_books\\_%'\n"
                                             "   AND p.pronamespace = current_schema()::regnamespace"));
        if (!st.open()) {
            *error = st.lastError();
            return false;
        }
        // The regprocedure text includes the argument types, so functions sharing a name are told
        // apart in DROP FUNCTION.
        QStringList drops;
        for (bool more = st.first(); more; more = st.next())
            drops << QStringLiteral("DROP FUNCTION %1 CASCADE").arg(st.text(0));
        // The drop of the two staging tables has no IF EXISTS, so it is added only after the first
        // of them has been found.
        bool staged = false;
        if (!RelationExists(session, QStringLiteral("장부대기"), &staged, error))
            return false;
        if (staged)
            drops << QStringLiteral("DROP TABLE 장부대기, 장부대기거래");
        // Comes after the functions, because a type cannot be dropped without CASCADE while
        // something still uses it.
        drops << QStringLiteral("DROP TYPE IF EXISTS pos_books_move");
        return execQuietly(session, drops, error);
    }
    if (session.dialect().kind() != Dialect::Kind::SQLite)
        return true;
    // SQLite has no cascade from views to triggers, so the triggers are dropped by themselves
    // first.
    if (!dropTriggers(session, error))
        return false;
    QStringList drops;
    // A fixed list, unlike the search by prefix on PostgreSQL: a view added to the SQLite script
    // has to be added here too.
    for (const char* view : {"장부이동", "장부이동판매", "장부이동수평", "장부이동출고", "장부이동실사",
                             "장부판매자료", "장부고객포인트"})
        drops << QStringLiteral("DROP VIEW IF EXISTS %1").arg(QString::fromUtf8(view));
    drops << QStringLiteral("DROP TABLE IF EXISTS 장부대기");
    return ExecStatements(session, drops, error);
}

// Leaves one row per key, which a unique index over the key requires. It opens no transaction of
// its own, and a table is named in `changes` only when rows were merged in it.
bool MergeDuplicateTotals(Session& session, QStringList* changes, QString* error)
{
    const TotalsTable tables[] = {
        {QStringLiteral("영업매장일계"), QStringLiteral("ux_store_day_key"), kDayKey, kDayFigures},
        {QStringLiteral("영업매장년계"), QStringLiteral("ux_store_year_key"), kYearKey, kYearFigures},
    };
    for (const TotalsTable& t : tables) {
        bool keyed = false;
        if (!RelationExists(session, t.uniqueIndex, &keyed, error))
            return false;
        if (keyed)
            continue;
        const QString& table = t.table;
        const QString& key = t.key;
        const QString& figures = t.figures;
        // Counts keys, not rows: a key written three times counts as 1.
        qint64 twice = 0;
        if (!countOf(session,
                     QStringLiteral(
                         "SELECT COUNT(*) FROM (SELECT 1 AS n FROM %1 GROUP BY %2 HAVING COUNT(*) > 1) d")
                         .arg(table, key),
                     &twice, error))
            return false;
        if (twice == 0)
            continue;
        // The merged rows wait in a table of their own while the originals go.
        QStringList match;
        // The table's name qualifies its own columns, because inside the subquery a bare name
        // would mean the column of the merged table.
        for (const QString& k : key.split(QStringLiteral(", ")))
            match << QStringLiteral("m.%1 = %2.%1").arg(k, table);
        QStringList sums;
        for (const QString& f : figures.split(QStringLiteral(", ")))
            sums << QStringLiteral("SUM(%1) AS %1").arg(f);
        // Rows of 3 and 2 pieces under one key are saved as a single 5, then both are deleted and
        // the 5 is put back. The order matters, as the sums must be stored before their sources
        // go. Keys that occur once are not touched.
        if (!ExecStatements(
                session,
                {QStringLiteral("CREATE TABLE 장부병합 AS SELECT %1, MAX(사이즈위치) AS 사이즈위치, %2 "
                                "FROM %3 GROUP BY %1 HAVING COUNT(*) > 1")
                     .arg(key, sums.join(QStringLiteral(", ")), table),
                 QStringLiteral("DELETE FROM %1 WHERE EXISTS (SELECT 1 FROM 장부병합 m WHERE %2)")
                     .arg(table, match.join(QStringLiteral(" AND "))),
                 QStringLiteral("INSERT INTO %1 (%2, 사이즈위치, %3) SELECT %2, 사이즈위치, %3 FROM 장부병합")
                     .arg(table, key, figures),
                 QStringLiteral("DROP TABLE 장부병합")},
                error))
            return false;
        changes->append(QStringLiteral("%1: 같은 키의 행 %2개를 합쳤습니다").arg(table).arg(twice));
    }
    return true;
}

// True means that the comparisons ran, not that the books agree; that is told by an empty list.
// After a failure the list may hold the differences found up to then.
bool CheckBooks(Session& session, const QString& store, const QString& from,
                QList<BooksDifference>* differences, const BooksProgress& progress, QString* error)
{
    differences->clear();
    if (!session.begin()) {
        *error = session.lastError();
        return false;
    }
    // One snapshot for every comparison, and nothing of this kept: the
    // definitions, when missing, are made for the check and rolled back.
    auto work = [&] {
        // PostgreSQL accepts this only before the transaction's first query, so it has to come
        // ahead of the look for the definitions.
        if (isPostgres(session) &&
            !ExecStatements(session, {QStringLiteral("SET TRANSACTION ISOLATION LEVEL REPEATABLE READ")},
                            error))
            return false;
        // Checking works with the books switched off too: the views alone are enough, and the
        // triggers are not installed for it.
        bool defined = false;
        if (!definitionsExist(session, &defined, error) ||
            (!defined && !applyPart(session, Part::Definitions, error)))
            return false;
        for (const Comparison& c : comparisons(store, from)) {
            if (progress)
                progress(QStringLiteral("%1 을(를) 비교합니다").arg(c.table));
            if (!compare(session, c, store, from, differences, error))
                return false;
        }
        return true;
    };
    // The work sits in a lambda so that its early returns, too, come to the rollback below.
    const bool ok = work();
    session.rollback();
    return ok;
}

} // namespace pos::db
