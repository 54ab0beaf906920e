#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace nocturna {

// Runs the network diagnostic commands and logs each one's output.
QCoro::Task<> windowsCMD();

// The diagnostics block appended to "API_ERROR" entries, rate-limited by
// "cmdInfoInterval"; nothing when not on Windows.
QCoro::Task<std::optional<QString>> windowsCMDLogo();

// Forgets when the block last ran the commands, as at program start.
void resetWindowsCMDLogoForTests();

}  // namespace nocturna
