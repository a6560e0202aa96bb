#pragma once

#include "db/DbConfig.h"

#include <QDateTime>
#include <QObject>
#include <QString>

#include <memory>

class QThread;

namespace pos::journal {

class StoreCopyWorker; // lives on the refresher's thread

// Keeps the local copy (StoreCopy) of the signed-on store fresh: on a thread
// of its own, with its own connection to the server, it copies the store's
// rows once at start() and again every `interval` while the server answers,
// so the sales screen never waits for it. It connects for each refresh and
// disconnects after it, holding no server connection between refreshes; a
// refresh the server does not answer simply waits for the next turn.
//
// Lives on the thread that makes it (the UI thread); refreshed() arrives
// there.
class StoreCopyRefresher : public QObject
{
    Q_OBJECT
public:
    // How often the copy is refreshed while the counter runs.
    static constexpr int kDefaultIntervalMs = 5 * 60 * 1000;

    StoreCopyRefresher(const db::DbConfig& server, const QString& copyPath, QObject* parent = nullptr);
    ~StoreCopyRefresher() override;

    // Starts refreshing `store`'s rows: at once, then every `intervalMs`.
    // Price rows that ended before `fromDate` are left out (StoreCopy::refresh).
    // Calling it again switches to another store or date.
    void start(const QString& store, const QString& fromDate, int intervalMs = kDefaultIntervalMs);
    // Refreshes now (on the refresher's thread), without waiting for the turn.
    void refreshNow();
    // Stops the timer and ends the thread, after a refresh under way.
    void stop();

    bool running() const { return m_thread != nullptr; }
    int refreshes() const { return m_refreshes; }
    int failures() const { return m_failures; }
    const QDateTime& lastSuccess() const { return m_lastSuccess; }
    const QString& lastError() const { return m_lastError; }

signals:
    // After each refresh: whether it succeeded, and the reason when not.
    void refreshed(bool ok, const QString& error);

private:
    db::DbConfig m_server;
    QString m_copyPath;
    QThread* m_thread = nullptr;
    StoreCopyWorker* m_worker = nullptr;
    int m_refreshes = 0;
    int m_failures = 0;
    QDateTime m_lastSuccess;
    QString m_lastError;
};

} // namespace pos::journal
