#pragma once

#include "app/logs/log_files.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace nocturna {

class AppContext;
class CloudClient;

// Runs the network diagnostic commands through the client's seams and logs
// each one's output in the client's log files; the host looked up is that
// of the client's base URL.
QCoro::Task<> runNetworkDiagnostics(const CloudClient& cloud);

// A source of the diagnostics block appended to "API_ERROR" entries,
// rate-limited by "cmdInfoInterval": it remembers when it last ran the
// commands, and a new one starts as at program start. It reads the interval
// from the context's configuration and the host from the client, which must
// both outlive it. Its block is nothing when not on Windows.
ErrorAppendix rateLimitedDiagnostics(const AppContext& context, const CloudClient& cloud);

}  // namespace nocturna
