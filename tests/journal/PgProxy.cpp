/*
 * Relays bytes between loopback clients and a server port, and cuts or holds a connection at a
 * chosen COMMIT. start() opens the listening socket and then runs acceptLoop() on its own thread,
 * which pairs a client with a new server connection and hands both to a relay() thread. The relays
 * share atomics with the caller: raising m_generation ends those begun under an older value, and
 * m_fault is the armed fault, cleared by the relay that meets it. Threads notice such changes
 * between polls of at most 50 ms, so a drop follows shortly after the call.
 */
#include "PgProxy.h"

#include <arpa/inet.h>
#include <cstring>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int connectTo(int port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        ::close(fd);
        return -1;
    }
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    return fd;
}

// send() may take only part of the data, so it repeats until nothing is left. MSG_NOSIGNAL turns a
// closed peer into a false return instead of a SIGPIPE that would end the process.
bool sendAll(int fd, const char* data, size_t n)
{
    while (n > 0) {
        const ssize_t w = ::send(fd, data, n, MSG_NOSIGNAL);
        if (w <= 0)
            return false;
        data += w;
        n -= static_cast<size_t>(w);
    }
    return true;
}

// The length of the first whole message in `buf`, or 0 while it is incomplete.
size_t wholeMessage(const std::string& buf, bool startup)
{
    const size_t head = startup ? 4 : 5;
    if (buf.size() < head)
        return 0;
    // The length is in network order and counts itself but not the type byte. A Query "COMMIT"
    // carries 4 + 6 + 1 (closing zero) = 11, so 12 bytes in all.
    uint32_t len = 0;
    std::memcpy(&len, buf.data() + (startup ? 0 : 1), 4);
    const size_t total = ntohl(len) + (startup ? 0 : 1);
    return buf.size() >= total ? total : 0;
}

bool isCommit(const std::string& buf, size_t len, char type)
{
    // 11 is the type byte, the 4 length bytes and the 6 letters, so the comparison stays inside
    // the message.
    return buf[0] == type && len >= 11 && std::strncmp(buf.data() + 5, "COMMIT", 6) == 0;
}

} // namespace

PgProxy::PgProxy(int serverPort) : m_serverPort(serverPort) {}

PgProxy::~PgProxy()
{
    // The acceptor is joined before the relays, so m_relays can no longer grow while it is walked.
    m_stop = true;
    ++m_generation;
    if (m_acceptor.joinable())
        m_acceptor.join();
    if (m_listen >= 0)
        ::close(m_listen);
    const std::lock_guard<std::mutex> lock(m_mutex);
    for (std::thread& t : m_relays)
        if (t.joinable())
            t.join();
}

bool PgProxy::start(QString* error)
{
    m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    // Port 0 lets the system pick a free port; getsockname() below reads which one.
    a.sin_port = 0;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const int one = 1;
    ::setsockopt(m_listen, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    if (m_listen < 0 || ::bind(m_listen, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        ::listen(m_listen, 64) != 0) {
        *error = QStringLiteral("proxy: %1").arg(QString::fromLocal8Bit(strerror(errno)));
        return false;
    }
    socklen_t len = sizeof a;
    ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&a), &len);
    m_port = ntohs(a.sin_port);
    m_acceptor = std::thread([this] { acceptLoop(); });
    return true;
}

void PgProxy::goDown()
{
    // Set before the generation is raised, so a client that reconnects as soon as it is dropped is
    // already turned away.
    m_down = true;
    ++m_generation;
}

void PgProxy::comeUp()
{
    m_down = false;
}

void PgProxy::dropAll()
{
    // m_down is untouched, so clients may connect again at once.
    ++m_generation;
}

void PgProxy::acceptLoop()
{
    while (!m_stop) {
        pollfd p{m_listen, POLLIN, 0};
        if (::poll(&p, 1, 50) <= 0)
            continue;
        const int client = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0)
            continue;
        if (m_down) {
            ::close(client);
            continue;
        }
        const int server = connectTo(m_serverPort);
        if (server < 0) {
            ::close(client);
            continue;
        }
        const int one = 1;
        ::setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        // Counts only clients that also got a server connection.
        ++m_accepted;
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_relays.emplace_back([this, client, server, g = m_generation.load()] { relay(client, server, g); });
    }
}

void PgProxy::relay(int client, int server, unsigned generation)
{
    std::string fromClient;
    std::string fromServer;
    bool startup = true;
    bool holding = false;
    char chunk[65536];
    for (;;) {
        if (m_stop || m_generation != generation)
            break;
        // While a COMMIT is held the client is not polled for input, but poll() still reports a
        // hang-up or error, so a client that gives up ends the relay.
        pollfd p[2] = {{client, static_cast<short>(holding ? 0 : POLLIN), 0}, {server, POLLIN, 0}};
        if (::poll(p, 2, 50) < 0)
            break;
        bool closed = false;
        if (p[0].revents & (POLLIN | POLLHUP | POLLERR)) {
            const ssize_t n = ::recv(client, chunk, sizeof chunk, 0);
            if (n <= 0)
                closed = true;
            else
                fromClient.append(chunk, static_cast<size_t>(n));
        }
        if (p[1].revents & (POLLIN | POLLHUP | POLLERR)) {
            const ssize_t n = ::recv(server, chunk, sizeof chunk, 0);
            if (n <= 0)
                closed = true;
            else
                fromServer.append(chunk, static_cast<size_t>(n));
        }
        bool drop = false;
        // Client to server, message by message.
        while (!holding) {
            const size_t len = wholeMessage(fromClient, startup);
            if (len == 0)
                break;
            if (startup) {
                // An SSL or GSS request is answered by the server with one byte; none is expected here.
                startup = false;
            } else if (isCommit(fromClient, len, 'Q')) {
                const Fault f = m_fault;
                // Leaving the loop before the erase keeps the COMMIT in fromClient, unsent.
                if (f == Fault::DropBeforeCommit) {
                    m_fault = Fault::None;
                    m_fired = true;
                    drop = true;
                    break;
                }
                if (f == Fault::HoldCommit) {
                    m_fault = Fault::None;
                    m_fired = true;
                    holding = true;
                    break;
                }
            }
            if (!sendAll(server, fromClient.data(), len)) {
                closed = true;
                break;
            }
            fromClient.erase(0, len);
        }
        // Server to client.
        while (!drop) {
            const size_t len = wholeMessage(fromServer, false);
            if (len == 0)
                break;
            // Messages ahead of this one in the buffer have already gone to the client.
            if (isCommit(fromServer, len, 'C') && m_fault == Fault::DropAfterCommit) {
                m_fault = Fault::None;
                m_fired = true;
                drop = true;
                break;
            }
            if (!sendAll(client, fromServer.data(), len)) {
                closed = true;
                break;
            }
            fromServer.erase(0, len);
        }
        // Tested only after both loops, so whole messages already buffered are still passed on
        // when one side closes.
        if (drop || closed)
            break;
    }
    ::shutdown(client, SHUT_RDWR);
    ::shutdown(server, SHUT_RDWR);
    ::close(client);
    ::close(server);
}
