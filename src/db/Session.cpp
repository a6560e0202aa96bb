#include "db/Session.h"

#include "db/Statement.h"

#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>
#include <atomic>
#include <iterator>

namespace pos::db {

namespace {
std::atomic<int> g_sessionCounter{0};
}

bool IsTlsFailure(const QString& driverText)
{
    // libpq's own words for a refused TLS connection: a certificate not trusted,
    // not for this host or missing, a handshake or TLS library error, TLS
    // required of a server without it, a mistyped sslmode. "SSL encryption" in a
    // pg_hba.conf refusal names only the kind of connection and does not count.
    static const char* const kPhrases[] = {
        "certificate", "ssl error",   "ssl syscall", "does not support ssl",
        "sslmode",     "private key", "ssl library", "ssl negotiation",
    };
    return std::any_of(std::begin(kPhrases), std::end(kPhrases), [&](const char* phrase) {
        return driverText.contains(QLatin1String(phrase), Qt::CaseInsensitive);
    });
}

bool IsReadOnlyRefusal(const QString& driverText)
{
    // libpq's words when target_session_attrs=read-write passes a server over.
    return driverText.contains(QLatin1String("session is read-only")) ||
           driverText.contains(QLatin1String("server is in hot standby mode"));
}

QString ConnectFailureText(const QString& driverText)
{
    if (IsReadOnlyRefusal(driverText) && !IsTlsFailure(driverText))
        return QStringLiteral("쓰기가 가능한 데이터베이스 서버를 찾지 못했습니다. 응답한 서버는 읽기 "
                              "전용(대기 서버)입니다. 아래 내용을 본사에 알려 주십시오.\n\n") +
               driverText.trimmed();
    if (!IsTlsFailure(driverText))
        return driverText;
    return QStringLiteral(
               "데이터베이스 서버와 TLS 보안 연결을 맺지 못했습니다. 서버 인증서를 확인할 수 없거나 "
               "TLS 설정(pos.ini [database] options)이 맞지 않습니다. 아래 내용을 본사에 "
               "알려 주십시오.\n\n") +
           driverText.trimmed();
}

Session::Session(const DbConfig& config)
    : m_name(QStringLiteral("pos-session-%1").arg(++g_sessionCounter)), m_config(config),
      m_dialect(Dialect::forDriver(config.driver.isEmpty() ? QStringLiteral("QSQLITE") : config.driver))
{}

bool Session::connect()
{
    return connect(m_config);
}

Session::~Session()
{
    disconnect();
    for (Statement* st : m_statements)
        st->m_session = nullptr;
    m_statements.clear();
    if (QSqlDatabase::contains(m_name))
        QSqlDatabase::removeDatabase(m_name);
}

void Session::attach(Statement* st)
{
    m_statements.push_back(st);
}

void Session::detach(Statement* st)
{
    m_statements.erase(std::remove(m_statements.begin(), m_statements.end(), st), m_statements.end());
}

void Session::releaseStatements()
{
    for (Statement* st : m_statements)
        st->release();
}

bool Session::connect(const DbConfig& config)
{
    disconnect();
    if (QSqlDatabase::contains(m_name))
        QSqlDatabase::removeDatabase(m_name);
    m_config = config;
    m_dialect = Dialect::forDriver(config.driver);
    if (!QSqlDatabase::isDriverAvailable(config.driver)) {
        m_lastError =
            QStringLiteral("데이터베이스 드라이버 %1 이(가) 설치되어 있지 않습니다.").arg(config.driver);
        return false;
    }
    if (config.driver == QLatin1String("QSQLITE") && !config.createIfMissing &&
        config.name != QLatin1String(":memory:") && !QFileInfo::exists(config.name)) {
        // Opening would create an empty file in its place and fail later with "no such table".
        m_lastError = QStringLiteral("데이터베이스 파일이 없습니다: %1").arg(config.name);
        return false;
    }
    QString options = config.options;
    QString host = config.host;
    int port = config.port;
    if (config.driver == QLatin1String("QSQLITE")) {
        if (!options.contains(QLatin1String("QSQLITE_BUSY_TIMEOUT")))
            options = QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000;") + options;
    } else if (config.driver == QLatin1String("QPSQL")) {
        // Written entry by entry, so a path with blanks reaches libpq quoted;
        // several servers as libpq's host and port lists.
        PostgresConnect p;
        if (!postgresConnectParameters(config, &p, &m_lastError))
            return false;
        host = p.host;
        port = p.port;
        options = p.options;
    }
    QSqlDatabase db = QSqlDatabase::addDatabase(config.driver, m_name);
    db.setDatabaseName(config.name);
    if (!host.isEmpty())
        db.setHostName(host);
    if (port > 0)
        db.setPort(port);
    if (!config.user.isEmpty())
        db.setUserName(config.user);
    if (!config.password.isEmpty())
        db.setPassword(config.password);
    db.setConnectOptions(options);
    return open();
}

bool Session::open()
{
    QSqlDatabase db = database();
    if (!db.isValid()) {
        m_lastError = QStringLiteral("데이터베이스 연결 설정이 없습니다.");
        return false;
    }
    if (!db.open()) {
        m_lastError = ConnectFailureText(db.lastError().text());
        return false;
    }
    ++m_generation;
    m_inTransaction = false;
    m_keepOpen = true;
    m_lastError.clear();
    if (m_dialect.kind() == Dialect::Kind::PostgreSQL) {
        // Korean text in and out, whatever the server's default.
        QSqlQuery q(db);
        q.exec(QStringLiteral("SET client_encoding TO 'UTF8'"));
        // The client's statements are short: JIT compilation (a second and
        // more on a large plan) would cost more than it saves.
        q.exec(QStringLiteral("SET jit = off"));
    }
    return true;
}

bool Session::runInTransaction(const std::function<bool(QString*)>& work, QString* error)
{
    if (!begin()) {
        *error = m_lastError;
        return false;
    }
    if (!work(error)) {
        rollback();
        return false;
    }
    if (!commit()) {
        *error = m_lastError;
        return false;
    }
    return true;
}

bool Session::serverToday(QString* today, QString* error)
{
    Statement st(*this, m_dialect.serverDateSelect(QStringLiteral("오늘")));
    if (!st.open() || st.eof()) {
        *error = st.lastError();
        return false;
    }
    *today = st.text(0);
    return true;
}

QString Session::loginStore(bool* known)
{
    if (m_dialect.kind() != Dialect::Kind::PostgreSQL) {
        if (known)
            *known = true;
        return QString();
    }
    if (m_loginGeneration != m_generation || !m_loginKnown) {
        m_loginGeneration = m_generation;
        m_loginStore.clear();
        m_loginKnown = false;
        if (isConnected()) {
            // Read outside any transaction of the caller's: a failure here
            // must not spoil one.
            QSqlQuery q(database());
            if (!m_inTransaction && q.exec(QStringLiteral("SELECT pos_current_store()")) && q.next()) {
                m_loginStore = q.value(0).toString();
                m_loginKnown = true;
            }
        }
    }
    if (known)
        *known = m_loginKnown;
    return m_loginStore;
}

void Session::close()
{
    releaseStatements();
    if (QSqlDatabase::contains(m_name)) {
        // Closed also when the driver already lost it: libpq frees the connection.
        QSqlDatabase db = database();
        db.close();
    }
    m_inTransaction = false;
}

void Session::disconnect()
{
    close();
    m_keepOpen = false;
}

bool Session::reconnect()
{
    close();
    if (!m_config.isValid()) {
        m_lastError = QStringLiteral("데이터베이스 연결 설정이 없습니다.");
        return false;
    }
    return open();
}

namespace {
bool EndsTheSession(const QString& sqlState)
{
    return sqlState.startsWith(QLatin1String("57P0")) || sqlState.startsWith(QLatin1String("08"));
}
} // namespace

bool Session::lostBy(const QString& sqlState) const
{
    if (!m_keepOpen)
        return false;
    return !isConnected() || EndsTheSession(sqlState);
}

void Session::noteFailure(const QString& sqlState)
{
    // The server said it ends the session, and libpq may not have seen the
    // close yet: close it here, so that whoever asks next (isConnected, the
    // driver's own state) knows the connection is gone. A transaction stays
    // marked open until the caller rolls it back: nothing of it may run on a
    // new connection behind the caller's back.
    if (!m_keepOpen || !EndsTheSession(sqlState) || !QSqlDatabase::contains(m_name))
        return;
    const bool inTransaction = m_inTransaction;
    close();
    m_inTransaction = inTransaction;
}

bool Session::reconnectAfterLoss()
{
    if (m_inTransaction || !m_keepOpen)
        return false;
    // When the server is still out of reach this fails within the connect
    // time-out, and a later statement tries again.
    return reconnect();
}

bool Session::isConnected() const
{
    return QSqlDatabase::contains(m_name) && database().isOpen();
}

bool Session::begin()
{
    // A connection lost while idle is noticed here, at the first command of a
    // write, before anything of it ran: connect again and begin there.
    if (!m_inTransaction && connectionLost() && !reconnectAfterLoss())
        return false;
    QString sqlState;
    if (beginOnce(&sqlState))
        return true;
    // BEGIN changes nothing: when the connection turns out lost, begin on a new one.
    if (m_inTransaction || !lostBy(sqlState))
        return false;
    const QString failed = m_lastError;
    if (!reconnectAfterLoss()) {
        m_lastError = failed + QLatin1Char('\n') + m_lastError;
        return false;
    }
    return beginOnce(&sqlState);
}

bool Session::beginOnce(QString* sqlState)
{
    QSqlDatabase db = database();
    if (!db.transaction()) {
        const QSqlError e = db.lastError();
        m_lastError = e.text();
        *sqlState = e.nativeErrorCode();
        noteFailure(*sqlState);
        return false;
    }
    m_inTransaction = true;
    return true;
}

bool Session::commit()
{
    // Every statement frees its driver result as soon as it has run, so no
    // open result keeps a lock here.
    QSqlDatabase db = database();
    const bool ok = db.commit();
    if (!ok) {
        m_lastError = db.lastError().text();
        noteFailure(db.lastError().nativeErrorCode());
    }
    m_inTransaction = false;
    return ok;
}

bool Session::rollback()
{
    QSqlDatabase db = database();
    const bool ok = db.isOpen() && db.rollback();
    if (!ok && db.isOpen())
        m_lastError = db.lastError().text();
    m_inTransaction = false;
    return ok;
}

} // namespace pos::db
