#pragma once

#include <QString>

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// A TCP proxy between a counter's sessions and a PostgreSQL server on
// loopback, that plays the faults of the line to head office: down (every
// connection dropped, new ones refused), and a connection dropped at an
// exact moment of a COMMIT. It reads the wire protocol (a type byte and an
// int32 length per message; the start-up message has no type byte), so the
// sessions must not use TLS through it (sslmode=disable).
class PgProxy
{
public:
    enum class Fault
    {
        None,
        // The client's Query "COMMIT" is never forwarded: both sides are
        // dropped, the server rolls back.
        DropBeforeCommit,
        // The server's CommandComplete "COMMIT" (the server has committed)
        // is never forwarded: both sides are dropped before the client reads it.
        DropAfterCommit,
        // The client's Query "COMMIT" is held, neither forwarded nor
        // answered, until the proxy is told to drop everything.
        HoldCommit
    };

    explicit PgProxy(int serverPort);
    ~PgProxy();
    PgProxy(const PgProxy&) = delete;
    PgProxy& operator=(const PgProxy&) = delete;

    bool start(QString* error);
    int port() const { return m_port; }

    // The line is down: every connection is dropped and new ones are closed at once.
    void goDown();
    void comeUp();
    // The next COMMIT that passes meets `fault` (once).
    void arm(Fault fault)
    {
        m_fault = fault;
        m_fired = false;
    }
    bool fired() const { return m_fired; }
    // Drops every connection now (a held COMMIT with them).
    void dropAll();
    int accepted() const { return m_accepted; }

private:
    void acceptLoop();
    void relay(int client, int server, unsigned generation);

    int m_serverPort;
    int m_port = 0;
    int m_listen = -1;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_down{false};
    std::atomic<unsigned> m_generation{0};
    std::atomic<Fault> m_fault{Fault::None};
    std::atomic<bool> m_fired{false};
    std::atomic<int> m_accepted{0};
    std::thread m_acceptor;
    std::mutex m_mutex;
    std::vector<std::thread> m_relays;
};
