#pragma once

#include "app/http/http_exchange.h"

#include <QString>

#include <chrono>

namespace nocturna {

// One line on a try that failed and is made again: "try 1 of velmoraapi/...
// failed (503), trying again in 2 s". It carries no body and no token.
QString failedTryLine(const HttpFailure& failure, int triesMade, std::chrono::milliseconds delay);

}  // namespace nocturna
