#pragma once

#include <QObject>
#include <QSet>
#include <QString>

#include <functional>

namespace pos::journal {

class SaleJournal;

// The journal as the screens see it, on the user-interface thread: whether
// the counter reaches head office's server, how many of the signed-on
// store's slips wait to be sent, and the slips the server refused.
//
// - online(): true while the server is believed reachable: after sign-on on
//   the server, after a slip posted, after the sender reached the server;
//   false once F10's own posting lost the connection or the sender could not
//   connect. onlineChanged() on every change.
// - unsentCount(): the store's slips taken but not yet stored at the server,
//   every day (states Unsent and Sending; refused slips are counted apart by
//   refusedCount()). unsentCountChanged() on every change.
// - refusedNotice(key, text): once per refused slip that the clerk was not
//   told of yet; the screen that shows it calls acknowledgeRefusal(key),
//   which the journal remembers, so the clerk is told once, across restarts
//   too.
// - changed(): after any of the above.
//
// The sales screen takes slips and calls slipTaken(); the sender thread's
// signals reach refresh() (queued). wakeSender is called whenever a slip
// waits for the sender (the program wires it to the sender thread).
class JournalState : public QObject
{
    Q_OBJECT
public:
    explicit JournalState(SaleJournal* journal, QObject* parent = nullptr);

    // The signed-on store, whose slips count.
    void setStore(const QString& store);
    const QString& store() const { return m_store; }
    SaleJournal* journal() const { return m_journal; }

    bool online() const { return m_online; }
    int unsentCount() const { return m_unsent; }
    int refusedCount() const { return m_refused; }

    void setOnline(bool online);
    // A slip was taken into the journal for the sender: one more unsent,
    // and the sender is woken. (F10 tells it; no count is read.)
    void slipTaken();
    // Reads the counts again and tells of refused slips not yet told.
    void refresh();
    // The clerk saw the refusal of `key`.
    void acknowledgeRefusal(const QString& key);

    // Called when a slip waits for the sender (the program sets it).
    void setWakeSender(std::function<void()> wake) { m_wake = std::move(wake); }
    // Something else waits for the sender (rows of the customer access log).
    void wakeSender()
    {
        if (m_wake)
            m_wake();
    }

signals:
    void onlineChanged(bool online);
    void unsentCountChanged(int count);
    void refusedNotice(const QString& key, const QString& text);
    void changed();

private:
    SaleJournal* m_journal;
    QString m_store;
    bool m_online = false;
    int m_unsent = 0;
    int m_refused = 0;
    QSet<QString> m_noticed;
    std::function<void()> m_wake;
};

// The message a refused slip is told with.
QString RefusalNoticeText(const QString& date, const QString& provisional, const QString& serverText);

} // namespace pos::journal
