#pragma once

#include "db/DbConfig.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

// A PostgreSQL server that cannot be reached: a loopback port nothing listens
// on (the system hands out a free one, which is closed again at once). A
// connection to it is refused at once, as when head office's server is down.
inline int UnusedLoopbackPort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    socklen_t len = sizeof addr;
    int port = 0;
    if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0)
        port = ntohs(addr.sin_port);
    if (fd >= 0)
        ::close(fd);
    return port;
}

inline pos::db::DbConfig UnreachableServer(const QString& user = QStringLiteral("store_a1001"))
{
    pos::db::DbConfig c;
    c.driver = QStringLiteral("QPSQL");
    c.host = QStringLiteral("127.0.0.1");
    c.port = UnusedLoopbackPort();
    c.name = QStringLiteral("pos");
    c.user = user;
    c.password = QStringLiteral("unused");
    return c;
}
