// Which failures turn the counter to its local copy: a server that cannot be
// reached or a connection lost, as libpq words them; never a refusal that
// the next try would meet again.
#include "app/Offline.h"

#include <gtest/gtest.h>

namespace {

// One row of the table below. The pointers refer to string literals, so copies of a row stay valid
// for the whole run.
struct Case
{
    // Becomes the last part of the test's name, as in
    // Texts/ServerUnreachable.IsToldFromARefusal/Refused, so it must be unique and hold only
    // letters, digits and underscores.
    const char* name;
    // UTF-8, since the test decodes it with fromUtf8; the MissingFile row has Korean text.
    const char* text;
    bool unreachable;
};

class ServerUnreachable : public ::testing::TestWithParam<Case>
{
};

TEST_P(ServerUnreachable, IsToldFromARefusal)
{
    // The text is streamed on failure because googletest would otherwise show only the two
    // booleans.
    EXPECT_EQ(pos::app::IsServerUnreachable(QString::fromUtf8(GetParam().text)), GetParam().unreachable)
        << GetParam().text;
}

// FATAL stands on both sides: "the database system is starting up" expects true, "password
// authentication failed" false, so the severity word alone cannot decide. Refused carries a hint
// and a QPSQL line after the server's words while RefusedOldWording is one bare line, so neither
// length nor ending can be relied on. Empty text must give false.
INSTANTIATE_TEST_SUITE_P(
    Texts, ServerUnreachable,
    ::testing::Values(
        Case{"Refused",
             "connection to server at \"127.0.0.1\", port 5 failed: Connection refused\n\tIs the server "
             "running on that host and accepting TCP/IP connections?\nQPSQL: Unable to connect",
             true},
        Case{"RefusedOldWording", "could not connect to server: Connection refused", true},
        Case{"TimedOut", "connection to server at \"10.0.0.5\", port 5432 failed: timeout expired", true},
        Case{"UnknownHost",
             "could not translate host name \"db.example\" to address: Name or service not known", true},
        Case{"NoRoute", "connection to server at \"10.0.0.5\", port 5432 failed: No route to host", true},
        Case{"Dropped",
             "server closed the connection unexpectedly\n\tThis probably means the server terminated "
             "abnormally\n\tbefore or while processing the request.",
             true},
        Case{"NoConnection", "no connection to the server\n(08006) QPSQL: Unable to create query", true},
        Case{"Terminated", "FATAL:  terminating connection due to administrator command", true},
        Case{"ShuttingDown", "FATAL:  the database system is shutting down", true},
        Case{"StartingUp", "FATAL:  the database system is starting up", true},
        Case{"WrongPassword", "FATAL:  password authentication failed for user \"store_a1002\"", false},
        Case{"NoDatabase", "FATAL:  database \"pos\" does not exist", false},
        Case{"Certificate", "SSL error: certificate verify failed", false},
        Case{"Refusal", "ERROR:  duplicate key value violates unique constraint \"ix_sales_key\"", false},
        Case{"MissingFile", "데이터베이스 파일이 없습니다: /var/lib/pos/demo.db", false},
        Case{"Empty", "", false}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

} // namespace
