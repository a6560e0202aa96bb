#pragma once

#include <QString>

namespace pos::app {

struct AppServices;

// What a screen that needs head office's server says while the counter works
// from its local copy.
inline constexpr const char* kServerUnreachableText = "본사 서버에 연결할 수 없습니다.";

// Whether the driver's text of a failed connection or statement means that
// the server cannot be reached (refused or timed out, the host unknown or out
// of reach, the connection lost or ended by the server, the server starting
// up or shutting down) rather than a refusal that another try would meet
// again (a wrong password, a missing database, a TLS failure, a statement the
// server rejects). Only then does the counter go on from its local copy.
bool IsServerUnreachable(const QString& driverText);

// Whether head office's server can be reached for a screen about to read or
// write its data. With a journal state that says offline, or a connection
// lost that cannot be made again now (the state then turns offline), the
// clerk is told "본사 서버에 연결할 수 없습니다." (caption "오프라인") and
// false is returned.
bool ServerReachable(AppServices& services);

} // namespace pos::app
