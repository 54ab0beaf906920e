#pragma once

#include <qcoro/qcorotask.h>

#include <QString>
#include <functional>
#include <optional>

#include "app/cloud/login_ending.h"

namespace nocturna {

struct Runtime;

// What the main page starts in the rest of the program. The defaults are the
// real calls; tests replace them to watch the page without a network.
struct MainPageActions {
    std::function<QCoro::Task<LoginEnding>(QString id, QString pw)> getToken;
    // Run in the page's own task group: nobody waits for their result.
    std::function<QCoro::Task<>()> diagnostics;
    std::function<QCoro::Task<>()> unattendedStatePass;
    std::function<QCoro::Task<bool>()> processStateInfo;
    // Ends the program; `reason` is how its last log line names the cause.
    std::function<void(int exitCode, QString reason)> exitProgram;

    // The real calls of `runtime` for every hook left empty.
    MainPageActions withDefaults(Runtime& runtime) const;
};

}  // namespace nocturna
