#include "app/Offline.h"

#include "app/AppServices.h"
#include "journal/JournalState.h"
#include "journal/SlipPoster.h"

#include <algorithm>
#include <iterator>

namespace pos::app {

bool IsServerUnreachable(const QString& driverText)
{
    // A certificate the counter does not trust is met again on every try.
    if (driverText.contains(QLatin1String("certificate"), Qt::CaseInsensitive))
        return false;
    // libpq's words, in the forms its versions use ("could not connect to
    // server: Connection refused", "connection to server at ... failed:
    // Connection refused", "timeout expired", "server closed the connection
    // unexpectedly", "no connection to the server", "terminating connection
    // due to administrator command", "the database system is shutting down").
    static const char* const kPhrases[] = {
        "could not connect to server",
        "connection refused",
        "timeout expired",
        "timed out",
        "could not translate host name",
        "name or service not known",
        "temporary failure in name resolution",
        "no route to host",
        "network is unreachable",
        "host is unreachable",
        "server closed the connection unexpectedly",
        "no connection to the server",
        "connection to server was lost",
        "could not send data to server",
        "could not receive data from server",
        "connection reset by peer",
        "broken pipe",
        "terminating connection due to administrator command",
        "the database system is starting up",
        "the database system is shutting down",
        "the database system is in recovery mode",
        "ssl syscall error: eof detected",
    };
    return std::any_of(std::begin(kPhrases), std::end(kPhrases), [&](const char* phrase) {
        return driverText.contains(QLatin1String(phrase), Qt::CaseInsensitive);
    });
}

bool ServerReachable(AppServices& services)
{
    bool reachable = !services.journal || services.journal->online();
    if (reachable && journal::ConnectionLost(services.session)) {
        services.session.rollback();
        reachable = services.session.reconnect();
        if (!reachable && services.journal)
            services.journal->setOnline(false);
    }
    if (!reachable)
        services.messages.warning(QString::fromUtf8(kServerUnreachableText), QStringLiteral("오프라인"));
    return reachable;
}

} // namespace pos::app
