#pragma once

#include <qcoro/qcorotask.h>

#include <QString>
#include <functional>
#include <optional>

#include "app/payloads/get_token_model.h"

namespace nocturna {

// What the main page starts in the rest of the program. The defaults are the
// real calls; tests replace them to watch the page without a network.
struct SensorPageActions {
    std::function<QCoro::Task<std::optional<GetTokenModel>>(QString id, QString pw)> getToken;
    // Started, never awaited.
    std::function<void()> startWindowsCMD;
    std::function<void()> startStateInfoPass;
    std::function<QCoro::Task<bool>()> processStateInfo;
    std::function<void(int exitCode)> exitProgram;

    // The real calls for every hook left empty.
    SensorPageActions withDefaults() const;
};

}  // namespace nocturna
