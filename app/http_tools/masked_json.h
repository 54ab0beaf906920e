#pragma once

#include <nlohmann/json.hpp>

#include <QString>

namespace nocturna {

// The JSON text of a value with the values of "pw", "token" and
// "accesstoken" masked at any depth: the only form in which request and reply
// bodies reach the console or the log files.
QString maskedJsonText(const nlohmann::ordered_json& value);

}  // namespace nocturna
