#pragma once

#include "app/logs/log_files.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace nocturna {

// Runs the network diagnostic commands and logs each one's output.
QCoro::Task<> runNetworkDiagnostics();

// A source of the diagnostics block appended to "API_ERROR" entries,
// rate-limited by "cmdInfoInterval": it remembers when it last ran the
// commands, and a new one starts as at program start. Its block is nothing
// when not on Windows.
ErrorAppendix rateLimitedDiagnostics();

}  // namespace nocturna
