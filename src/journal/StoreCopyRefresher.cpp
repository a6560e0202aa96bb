/*
 * Keeps the periodic copy off the caller's thread by splitting it between an owner object and a
 * worker. The owner posts start and refresh requests as queued calls; the worker connects, copies,
 * disconnects and emits the result, which comes back queued to the owner. The counters and the
 * last error change only on the owner's thread and the sessions are used only on the worker's, so
 * neither side needs a lock.
 */
#include "journal/StoreCopyRefresher.h"

#include "journal/StoreCopy.h"

#include "db/Session.h"

#include <QThread>
#include <QTimer>

using namespace pos::db;

namespace pos::journal {

// Runs on the refresher's thread: its server session, its copy connection
// and its timer are made there and die there, as Qt SQL connections must.
class StoreCopyWorker : public QObject
{
    Q_OBJECT
public:
    StoreCopyWorker(const DbConfig& server, const QString& copyPath) : m_config(server), m_copyPath(copyPath)
    {}

public slots:
    void begin(const QString& store, const QString& fromDate, int intervalMs)
    {
        // The constructor still runs on the caller's thread, so the timer waits for this first
        // call. Later calls reuse it, and starting it again restarts the interval.
        if (!m_timer) {
            m_timer = new QTimer(this);
            connect(m_timer, &QTimer::timeout, this, &StoreCopyWorker::refresh);
        }
        m_store = store;
        m_fromDate = fromDate;
        m_timer->start(intervalMs);
        refresh();
    }

    void refresh()
    {
        if (m_store.isEmpty())
            return;
        if (!m_server)
            m_server = std::make_unique<Session>(m_config);
        if (!m_copy)
            m_copy = std::make_unique<StoreCopy>(m_copyPath);
        QString error;
        bool ok = m_server->connect(m_config);
        if (!ok)
            error = m_server->lastError();
        else
            ok = m_copy->refresh(*m_server, m_store, m_fromDate, &error);
        // Runs after success and failure alike; the connection's error text has been read by then.
        m_server->disconnect();
        emit refreshed(ok, error);
    }

    void finish()
    {
        if (m_timer)
            m_timer->stop();
        m_server.reset();
        m_copy.reset();
    }

signals:
    void refreshed(bool ok, const QString& error);

private:
    DbConfig m_config;
    QString m_copyPath;
    QString m_store;
    QString m_fromDate;
    QTimer* m_timer = nullptr;
    std::unique_ptr<Session> m_server;
    std::unique_ptr<StoreCopy> m_copy;
};

StoreCopyRefresher::StoreCopyRefresher(const DbConfig& server, const QString& copyPath, QObject* parent)
    : QObject(parent), m_server(server), m_copyPath(copyPath)
{}

StoreCopyRefresher::~StoreCopyRefresher()
{
    stop();
}

void StoreCopyRefresher::start(const QString& store, const QString& fromDate, int intervalMs)
{
    if (!m_thread) {
        m_thread = new QThread(this);
        m_thread->setObjectName(QStringLiteral("store-copy"));
        m_worker = new StoreCopyWorker(m_server, m_copyPath);
        m_worker->moveToThread(m_thread);
        connect(m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
        // With `this` as context, the lambda runs on the owner's thread although the worker emits
        // on its own.
        connect(m_worker, &StoreCopyWorker::refreshed, this, [this](bool ok, const QString& error) {
            ++m_refreshes;
            if (ok) {
                m_lastSuccess = QDateTime::currentDateTime();
                m_lastError.clear();
            } else {
                ++m_failures;
                m_lastError = error;
            }
            emit refreshed(ok, error);
        });
        m_thread->start();
    }
    QMetaObject::invokeMethod(
        m_worker, [w = m_worker, store, fromDate, intervalMs] { w->begin(store, fromDate, intervalMs); },
        Qt::QueuedConnection);
}

void StoreCopyRefresher::refreshNow()
{
    if (m_worker)
        QMetaObject::invokeMethod(m_worker, &StoreCopyWorker::refresh, Qt::QueuedConnection);
}

void StoreCopyRefresher::stop()
{
    // Makes a second call harmless, such as an explicit stop followed by the destructor's.
    if (!m_thread)
        return;
    // The connections are closed on their own thread before it ends.
    QMetaObject::invokeMethod(m_worker, &StoreCopyWorker::finish, Qt::BlockingQueuedConnection);
    m_thread->quit();
    // A QThread must not be deleted while it still runs. The worker goes through deleteLater as
    // the thread finishes, so only its pointer is cleared below.
    m_thread->wait();
    delete m_thread;
    m_thread = nullptr;
    m_worker = nullptr;
}

} // namespace pos::journal

#include "StoreCopyRefresher.moc"
