#pragma once

#include <nlohmann/json.hpp>

#include <chrono>
#include <string>
#include <utility>
#include <vector>

namespace nocturna::sim {

// One injected misbehaviour, written as JSON:
//   {"status":500,"body":...}  answer with that status and body (a JSON value, or a text)
//   {"status":200,"body":"<html>...","content_type":"text/html"}
//                              with the body under this content type
//   {"status":307,"headers":{"Location":"..."}}
//                              with these reply headers too (a redirect, "Retry-After")
//   {"delay_ms":N}             wait, then answer normally (combines with the others)
//   {"hang":true}              never answer until the service stops
//   {"drop":true}              close the connection without a reply
//   {"non_json":true}          200 with a body that is not JSON under a JSON content type
//   {}                         answer normally, so a queue can let a request through
struct FaultAction {
    enum class Kind { Normal, Status, Hang, Drop, NonJson };

    Kind kind = Kind::Normal;
    std::chrono::milliseconds delay{0};
    int status = 0;
    nlohmann::ordered_json body;
    // Empty: JSON for a JSON body, plain text for a text.
    std::string contentType;
    std::vector<std::pair<std::string, std::string>> headers;

    // Throws std::invalid_argument naming what is wrong with the action.
    static FaultAction fromJson(const nlohmann::ordered_json& action);
};

}  // namespace nocturna::sim
