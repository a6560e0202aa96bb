/*
 * Keeps a local SQLite copy of the server tables a store needs: prices, style details, settings,
 * the store's partner row and the entry limits. open() prepares the file and its layout, and the
 * methods that read or write the copy call it first, so no separate opening step is needed.
 * refresh() reads the server's rows into memory and then swaps them in within one transaction, so
 * a failed refresh leaves the previous rows in place. The password row has its own path:
 * keepPasswordHash() writes it, refresh() spares it unless the server delivers a hash, and
 * passwordHash() reads it back. A small table holds the time of each store's last refresh and last
 * kept hash.
 */
#include "journal/StoreCopy.h"

#include "db/Schema.h"
#include "db/Statement.h"
#include "db/TableInserter.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace pos::db;

namespace pos::journal {

namespace {

// The copy's own bookkeeping: the layout it was made with, and per store
// when its rows were copied and when its password hash was kept.
const char* const kInfoTable =
    "CREATE TABLE 사본정보 (항목 VARCHAR(20) NOT NULL PRIMARY KEY, 값 VARCHAR(100))";
// Both time columns may be NULL because markStore() fills one at a time: a store whose hash was
// kept before its first refresh has 암호일시 but no 갱신일시.
const char* const kStoreTable = "CREATE TABLE 사본매장 (매장코드 VARCHAR(10) NOT NULL PRIMARY KEY, "
                                "갱신일시 VARCHAR(19), 암호일시 VARCHAR(19))";

// A stored password hash (libsodium's encoded Argon2id). Anything else in
// the 'PS' row is a password head office wrote in the clear.
bool isPasswordHash(const QString& value)
{
    // The closing dollar sign is part of the test, so a value starting with $argon2i$ does not
    // count as a hash.
    return value.startsWith(QLatin1String("$argon2id$"));
}

// Local time to the second, 19 characters, which is the width of the VARCHAR(19) columns.
// refreshedAt() parses the same pattern, so the two formats must change together.
QString nowText()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// The statements of schema.sql that make the copy's tables and their indexes.
QStringList copyStatements()
{
    // Group 1 is the table name in both forms: "CREATE TABLE 환경설정 (" and "CREATE INDEX ix ON 환경설정
    // (" both give 환경설정. The name ends at the first white space, so a statement with the
    // parenthesis written directly after the name would not be recognised as one of the copy's
    // tables. CREATE UNIQUE INDEX does not match and is left out.
    static const QRegularExpression re(QStringLiteral("^CREATE (?:TABLE|INDEX \\S+ ON) (\\S+)"));
    QStringList out;
    for (const QString& st : SchemaStatements()) {
        const auto m = re.match(st);
        if (m.hasMatch() && StoreCopy::tables().contains(m.captured(1)))
            out << st;
    }
    // Whether any store of the copy still sells a style, asked at every refresh.
    out << QStringLiteral("CREATE INDEX ix_copy_price_style ON 영업제품단가 (품번, 색상)");
    out << QString::fromUtf8(kInfoTable) << QString::fromUtf8(kStoreTable);
    return out;
}

// Any change in the text of the statements, even in spacing or in the bookkeeping tables, gives
// another fingerprint and makes makeLayout() rebuild the copy. The first 32 of the 64 hex digits
// are kept.
QString layoutFingerprint()
{
    const QByteArray text = copyStatements().join(QLatin1Char('\n')).toUtf8();
    return QString::fromLatin1(QCryptographicHash::hash(text, QCryptographicHash::Sha256).toHex().left(32));
}

// Creates the file owner-only before SQLite opens it; an existing file is
// made owner-only too. SQLite gives its -wal and -shm files the same mode.
bool makePrivateFile(const QString& path, QString* error)
{
    const QFileInfo info(path);
    if (!QDir().mkpath(info.absolutePath())) {
        *error = QStringLiteral("로컬 사본의 폴더를 만들 수 없습니다: %1").arg(info.absolutePath());
        return false;
    }
    const QByteArray native = QFile::encodeName(path);
    const int fd = ::open(native.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        *error = QStringLiteral("로컬 사본 파일을 열 수 없습니다: %1").arg(path);
        return false;
    }
    // The mode passed to open() counts only when the call creates the file, so one that already
    // existed as 0644 is brought to 0600 here. Going through the descriptor changes the very file
    // that was opened.
    const bool ok = ::fchmod(fd, 0600) == 0;
    ::close(fd);
    if (!ok) {
        *error = QStringLiteral("로컬 사본 파일의 권한을 바꿀 수 없습니다: %1").arg(path);
        return false;
    }
    return true;
}

} // namespace

// This list picks the statements taken from the schema and the tables makeLayout() drops.
// refresh() names its tables itself, so a table added here stays empty until refresh() reads and
// inserts it too.
const QStringList& StoreCopy::tables()
{
    static const QStringList names = {QStringLiteral("영업제품단가"), QStringLiteral("영업작지디테일"),
                                      QStringLiteral("환경설정"), QStringLiteral("공통거래처마스터"),
                                      QStringLiteral("등록제한")};
    return names;
}

// The copy sits in the journal's own folder: /a/b/x.db gives /a/b/store-copy.db.
QString StoreCopy::pathBeside(const QString& journalPath)
{
    return QFileInfo(journalPath).absoluteDir().filePath(QStringLiteral("store-copy.db"));
}

// Only remembers the path; the file is created or touched at the first open().
StoreCopy::StoreCopy(const QString& path) : m_path(path) {}

StoreCopy::~StoreCopy() = default;

bool StoreCopy::open(QString* error)
{
    if (isOpen())
        return true;
    if (!makePrivateFile(m_path, error))
        return false;
    DbConfig config;
    config.driver = QStringLiteral("QSQLITE");
    config.name = m_path;
    if (!m_session.connect(config)) {
        *error = m_session.lastError();
        return false;
    }
    // A reader keeps seeing the last whole refresh while the next one is
    // written. A refresh lost with the power is copied again at the next one.
    QSqlQuery q(m_session.database());
    // WAL mode is stored in the database file, but synchronous belongs to the connection and has
    // to be set at every open.
    if (!q.exec(QStringLiteral("PRAGMA journal_mode=WAL")) ||
        !q.exec(QStringLiteral("PRAGMA synchronous=NORMAL"))) {
        *error = q.lastError().text();
        m_session.disconnect();
        return false;
    }
    if (!makeLayout(error)) {
        m_session.disconnect();
        return false;
    }
    return true;
}

// Compares the stored fingerprint with the program's own and rebuilds on a difference. In a new
// file the SELECT fails because its table does not exist, which counts as a difference and not as
// an error. A rebuild also discards the kept password hashes and refresh times, so each store
// needs a new refresh and sign-on afterwards.
bool StoreCopy::makeLayout(QString* error)
{
    const QString fingerprint = layoutFingerprint();
    {
        // The inner block ends this statement before the rebuild starts, because SQLite refuses to
        // drop a table while a SELECT on the same connection is still open.
        Statement st(m_session, QStringLiteral("SELECT 값 FROM 사본정보 WHERE 항목 = 'layout'"));
        if (st.open() && !st.eof() && st.text(0) == fingerprint)
            return true;
    }
    // A new file, or one another version of the program made: its tables are
    // made anew as this version reads them.
    return m_session.runInTransaction(
        [&](QString* e) {
            QSqlQuery q(m_session.database());
            QStringList drop = tables();
            drop << QStringLiteral("사본정보") << QStringLiteral("사본매장");
            for (const QString& t : drop) {
                // Dropping a table drops its indexes as well, so the CREATE INDEX statements below
                // meet no leftover of the same name.
                if (!q.exec(QStringLiteral("DROP TABLE IF EXISTS %1").arg(t))) {
                    *e = q.lastError().text();
                    return false;
                }
            }
            for (const QString& st : copyStatements()) {
                if (!q.exec(st)) {
                    *e = q.lastError().text();
                    return false;
                }
            }
            // Written last and in the same transaction as the tables, so a matching fingerprint
            // means the whole layout was made.
            Statement put(m_session,
                          QStringLiteral("INSERT INTO 사본정보 (항목, 값) VALUES ('layout', :p_값)"));
            put.bindText(QStringLiteral("p_값"), fingerprint);
            if (!put.exec()) {
                *e = put.lastError();
                return false;
            }
            return true;
        },
        error);
}

// Lists the columns in declared order, or nothing when the table is missing or the query fails,
// which refresh() reports as an error. The copy's columns decide what is asked of the server:
// extra server columns are ignored, while a column the server lacks makes its SELECT fail. The
// table name goes into the SQL text, so pass fixed names only.
QStringList StoreCopy::columnsOf(const QString& table)
{
    QStringList columns;
    QSqlQuery q(m_session.database());
    if (q.exec(QStringLiteral("SELECT name FROM pragma_table_info('%1') ORDER BY cid").arg(table)))
        while (q.next())
            columns << q.value(0).toString();
    return columns;
}

namespace {

// The rows of one table as the server returned them, column by column as text
// (NULL as empty text, which binds as NULL again).
struct TableRows
{
    QString table;
    // Set before readRows() and used again by insertRows(), so the value at position i of a row
    // belongs to column i on both sides.
    QStringList columns;
    QList<QStringList> rows;
};

using Binds = QList<std::pair<QString, QString>>;

// Columns 품번 and 색상 become "SELECT t.품번, t.색상 FROM 영업작지디테일 t" followed by `where` as given. The
// condition must therefore use the alias t and bring its own WHERE; an empty one reads the whole
// table.
bool readRows(Session& server, TableRows* out, const QString& where, const Binds& binds, QString* error)
{
    QStringList qualified;
    for (const QString& c : out->columns)
        qualified << QStringLiteral("t.") + c;
    Statement st(server, QStringLiteral("SELECT %1 FROM %2 t %3")
                             .arg(qualified.join(QStringLiteral(", ")), out->table, where));
    for (const auto& [name, value] : binds)
        st.bindText(name, value);
    if (!st.open()) {
        *error = st.lastError();
        return false;
    }
    const int n = static_cast<int>(out->columns.size());
    for (; !st.eof(); st.next()) {
        QStringList row;
        row.reserve(n);
        for (int c = 0; c < n; ++c)
            row.append(st.text(c));
        out->rows.append(std::move(row));
    }
    return true;
}

// Binds the store only when the statement names it, so deletes that span all stores can go through
// the same helper.
bool execFor(Session& session, const QString& sql, const QString& store, QString* error)
{
    Statement st(session, sql);
    if (sql.contains(QStringLiteral(":p_매장코드")))
        st.bindText(QStringLiteral("p_매장코드"), store);
    if (!st.exec()) {
        *error = st.lastError();
        return false;
    }
    return true;
}

// Each value goes in as text; SQLite's column affinity turns numeric text into numbers where the
// column is declared numeric.
bool insertRows(Session& session, const TableRows& rows, QString* error)
{
    MultiRowInserter ins(session, rows.table, rows.columns);
    for (const QStringList& row : rows.rows) {
        QList<SqlValue> values;
        values.reserve(row.size());
        for (const QString& v : row)
            values.append(SqlValue(v));
        ins.add(std::move(values));
    }
    if (!ins.flush()) {
        *error = ins.lastError();
        return false;
    }
    return true;
}

} // namespace

bool StoreCopy::refresh(Session& server, const QString& store, const QString& fromDate, QString* error)
{
    if (!open(error))
        return false;
    TableRows prices{QStringLiteral("영업제품단가"), columnsOf(QStringLiteral("영업제품단가")), {}};
    TableRows details{QStringLiteral("영업작지디테일"), columnsOf(QStringLiteral("영업작지디테일")), {}};
    TableRows settings{QStringLiteral("환경설정"), columnsOf(QStringLiteral("환경설정")), {}};
    TableRows partner{QStringLiteral("공통거래처마스터"), columnsOf(QStringLiteral("공통거래처마스터")), {}};
    // Read and replaced whole, without a store filter, so refreshing one store renews these rows
    // for every store in the copy.
    TableRows period{QStringLiteral("등록제한"), columnsOf(QStringLiteral("등록제한")), {}};
    for (const TableRows* t : {&prices, &details, &settings, &partner, &period}) {
        if (t->columns.isEmpty()) {
            *error = QStringLiteral("로컬 사본에 %1 표가 없습니다.").arg(t->table);
            return false;
        }
    }

    // Everything is read from the server before the copy is touched, each
    // table with the store's own filter (the server's row security filters
    // a store's login the same way).
    const Binds storeFrom = {
        {QStringLiteral("p_매장코드"), store},
        {QStringLiteral("p_From"), fromDate.isEmpty() ? QStringLiteral("00000000") : fromDate}};
    const Binds storeOnly = {{QStringLiteral("p_매장코드"), store}};
    // A price ending on fromDate itself is kept, one ending the day before is not, and one without
    // an end date is kept. An empty fromDate became 00000000, which sorts before any date. The
    // details repeat the price condition in their subquery; the two must change together, or
    // prices would arrive without their style rows. The chain stops at the first failed read.
    if (!readRows(server, &prices,
                  QStringLiteral("WHERE t.매장코드 = :p_매장코드 AND (t.가격적용종료일 >= :p_From OR "
                                 "t.가격적용종료일 IS NULL)"),
                  storeFrom, error) ||
        !readRows(
            server, &details,
            QStringLiteral("WHERE EXISTS (SELECT 1 FROM 영업제품단가 p WHERE p.매장코드 = :p_매장코드 "
                           "AND p.품번 = t.품번 AND p.색상 = t.색상 AND (p.가격적용종료일 >= :p_From OR "
                           "p.가격적용종료일 IS NULL))"),
            storeFrom, error) ||
        !readRows(server, &settings, QStringLiteral("WHERE t.매장코드 = :p_매장코드"), storeOnly, error) ||
        !readRows(server, &partner, QStringLiteral("WHERE t.거래처구분 = 'M' AND t.거래처코드 = :p_매장코드"),
                  storeOnly, error) ||
        !readRows(server, &period, QString(), {}, error))
        return false;

    // A password the server keeps in the clear stays off the counter; the
    // hash kept at the last sign-on stays instead.
    const qsizetype kind = settings.columns.indexOf(QStringLiteral("구분"));
    const qsizetype value = settings.columns.indexOf(QStringLiteral("설정값1"));
    // Stays false both when the server's password is in the clear and when it has no 'PS' row; in
    // either case the DELETE below spares the local one.
    bool hashFromServer = false;
    // Runs backwards so that a removal shifts only rows already looked at: removing row 2 of 4
    // moves row 3 to place 2, which a forward loop would then skip.
    for (qsizetype i = settings.rows.size() - 1; i >= 0; --i) {
        const QStringList& row = settings.rows[i];
        if (row.value(kind) != QLatin1String("PS"))
            continue;
        if (isPasswordHash(row.value(value)))
            hashFromServer = true;
        else
            settings.rows.removeAt(i);
    }

    return m_session.runInTransaction(
        [&](QString* e) {
            // The order matters. New prices go in first because both deletes on the details test
            // against them. If the store sold styles A and B and now sells B and C, the first
            // delete clears B, and C if another store had brought it, so the insert makes no
            // duplicates; the last delete removes A unless another store still has a price for it.
            // The time mark comes last, and any failed step ends the chain and undoes the whole
            // refresh.
            return execFor(m_session, QStringLiteral("DELETE FROM 영업제품단가 WHERE 매장코드 = :p_매장코드"),
                           store, e) &&
                   insertRows(m_session, prices, e) &&
                   // The styles the store's prices name are taken anew; those no
                   // store of the copy sells any more go.
                   execFor(
                       m_session,
                       QStringLiteral("DELETE FROM 영업작지디테일 WHERE EXISTS (SELECT 1 FROM 영업제품단가 p "
                                      "WHERE p.매장코드 = :p_매장코드 AND p.품번 = 영업작지디테일.품번 AND "
                                      "p.색상 = 영업작지디테일.색상)"),
                       store, e) &&
                   insertRows(m_session, details, e) &&
                   execFor(m_session,
                           QStringLiteral(
                               "DELETE FROM 영업작지디테일 WHERE NOT EXISTS (SELECT 1 FROM 영업제품단가 p "
                               "WHERE p.품번 = 영업작지디테일.품번 AND p.색상 = 영업작지디테일.색상)"),
                           store, e) &&
                   execFor(m_session,
                           hashFromServer
                               ? QStringLiteral("DELETE FROM 환경설정 WHERE 매장코드 = :p_매장코드")
                               : QStringLiteral(
                                     "DELETE FROM 환경설정 WHERE 매장코드 = :p_매장코드 AND 구분 <> 'PS'"),
                           store, e) &&
                   insertRows(m_session, settings, e) &&
                   execFor(m_session,
                           QStringLiteral("DELETE FROM 공통거래처마스터 WHERE 거래처구분 = 'M' AND "
                                          "거래처코드 = :p_매장코드"),
                           store, e) &&
                   insertRows(m_session, partner, e) &&
                   execFor(m_session, QStringLiteral("DELETE FROM 등록제한"), store, e) &&
                   insertRows(m_session, period, e) && markStore(store, QStringLiteral("갱신일시"), e);
        },
        error);
}

// Updates first and inserts only when the store has no row yet, so the other time column keeps its
// value; replacing the row would clear it. `column` goes into the SQL text, so pass fixed names
// only. Both callers run this inside their own transaction.
bool StoreCopy::markStore(const QString& store, const QString& column, QString* error)
{
    Statement up(m_session,
                 QStringLiteral("UPDATE 사본매장 SET %1 = :p_일시 WHERE 매장코드 = :p_매장코드").arg(column));
    up.bindText(QStringLiteral("p_일시"), nowText());
    up.bindText(QStringLiteral("p_매장코드"), store);
    if (!up.exec()) {
        *error = up.lastError();
        return false;
    }
    // SQLite counts matched rows even when the value stays the same, so a second mark within the
    // same second does not fall through to the insert and hit the primary key.
    if (up.rowsAffected() > 0)
        return true;
    Statement in(
        m_session,
        QStringLiteral("INSERT INTO 사본매장 (매장코드, %1) VALUES (:p_매장코드, :p_일시)").arg(column));
    in.bindText(QStringLiteral("p_일시"), nowText());
    in.bindText(QStringLiteral("p_매장코드"), store);
    if (!in.exec()) {
        *error = in.lastError();
        return false;
    }
    return true;
}

// Replaces the store's 'PS' row, so at most one is left, and works before the first refresh too.
// The check comes before the copy is opened: a refused value touches no file.
bool StoreCopy::keepPasswordHash(const QString& store, const QString& hash, QString* error)
{
    if (!isPasswordHash(hash)) {
        *error = QStringLiteral("비밀번호는 암호화된 값만 로컬 사본에 보관합니다.");
        return false;
    }
    if (!open(error))
        return false;
    return m_session.runInTransaction(
        [&](QString* e) {
            Statement del(
                m_session,
                QStringLiteral("DELETE FROM 환경설정 WHERE 매장코드 = :p_매장코드 AND 구분 = 'PS'"));
            del.bindText(QStringLiteral("p_매장코드"), store);
            Statement in(m_session, QStringLiteral("INSERT INTO 환경설정 (매장코드, 구분, 설정값1) "
                                                   "VALUES (:p_매장코드, 'PS', :p_Hash)"));
            in.bindText(QStringLiteral("p_매장코드"), store);
            in.bindText(QStringLiteral("p_Hash"), hash);
            // A failed delete skips the insert. The message is the delete's when it has one,
            // otherwise the insert's.
            if (!del.exec() || !in.exec()) {
                *e = del.lastError().isEmpty() ? in.lastError() : del.lastError();
                return false;
            }
            return markStore(store, QStringLiteral("암호일시"), e);
        },
        error);
}

// Empty when the copy cannot be opened, the store has no kept hash, or the stored value is not a
// hash; the caller cannot tell these apart. Though it only reads, the call may create the file and
// its layout through open().
QString StoreCopy::passwordHash(const QString& store)
{
    QString error;
    if (!open(&error))
        return QString();
    Statement st(m_session,
                 QStringLiteral("SELECT 설정값1 FROM 환경설정 WHERE 매장코드 = :p_매장코드 AND 구분 = 'PS'"));
    st.bindText(QStringLiteral("p_매장코드"), store);
    if (!st.open() || st.eof())
        return QString();
    const QString hash = st.text(0);
    return isPasswordHash(hash) ? hash : QString();
}

// Gives an invalid QDateTime when the copy cannot be opened, when the store is not in it, and when
// only a password hash was kept for the store: the NULL time then reads as empty text, which does
// not parse.
QDateTime StoreCopy::refreshedAt(const QString& store)
{
    QString error;
    if (!open(&error))
        return QDateTime();
    Statement st(m_session, QStringLiteral("SELECT 갱신일시 FROM 사본매장 WHERE 매장코드 = :p_매장코드"));
    st.bindText(QStringLiteral("p_매장코드"), store);
    if (!st.open() || st.eof())
        return QDateTime();
    return QDateTime::fromString(st.text(0), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

} // namespace pos::journal
