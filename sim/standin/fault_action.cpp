/*
 * Turns the JSON form of one injected fault into a checked FaultAction. A single pass over the
 * keys fills the fields and counts how many kinds of answer were asked for. Rules that span
 * several keys wait until the pass is over, because the keys may come in any order. A failed check
 * throws with the whole action in the message, so the caller gets either a complete action or
 * none.
 */
#include "sim/standin/fault_action.h"

#include <map>
#include <stdexcept>
#include <string>

namespace nocturna::sim {
namespace {

[[noreturn]] void reject(const nlohmann::ordered_json& action, const std::string& why) {
    throw std::invalid_argument("fault action " + action.dump() + ": " + why);
}

// Keys that carry no data and just choose a kind; the parser looks here after the keys that hold
// values.
const std::map<std::string, FaultAction::Kind> flagKinds{
    {"hang", FaultAction::Kind::Hang}, {"drop", FaultAction::Kind::Drop}, {"non_json", FaultAction::Kind::NonJson}};

}  // namespace

FaultAction FaultAction::fromJson(const nlohmann::ordered_json& action) {
    if (!action.is_object()) reject(action, "not an object");
    FaultAction fault;
    int kinds = 0;
    for (const auto& [key, value] : action.items()) {
        if (key == "delay_ms") {
            if (!value.is_number_integer() || value.get<long long>() < 0)
                reject(action, "\"delay_ms\" must be a whole number of milliseconds");
            fault.delay = std::chrono::milliseconds(value.get<long long>());
        } else if (key == "status") {
            if (!value.is_number_integer() || value.get<long long>() < 100 || value.get<long long>() > 599)
                reject(action, "\"status\" must be an HTTP status from 100 to 599");
            fault.kind = Kind::Status;
            fault.status = value.get<int>();
            ++kinds;
        } else if (key == "body") {
            fault.body = value;
        } else if (key == "content_type") {
            if (!value.is_string()) reject(action, "\"content_type\" must be a text");
            fault.contentType = value.get<std::string>();
        } else if (key == "headers") {
            if (!value.is_object()) reject(action, "\"headers\" must be an object of texts");
            for (const auto& [name, text] : value.items()) {
                if (!text.is_string()) reject(action, "the header \"" + name + "\" must be a text");
                fault.headers.emplace_back(name, text.get<std::string>());
            }
        } else if (const auto flagKind = flagKinds.find(key); flagKind != flagKinds.end()) {
            // The value has to be the boolean itself: false, 1 and "true" are all refused.
            if (value != true) reject(action, "\"" + key + "\" must be true");
            fault.kind = flagKind->second;
            ++kinds;
        } else {
            reject(action, "unknown key \"" + key + "\"");
        }
    }
    // A delay is not counted, so {"delay_ms":50,"drop":true} passes with one kind, while
    // {"status":500,"drop":true} counts two and is refused.
    if (kinds > 1) reject(action, "holds more than one of status, hang, drop and non_json");
    // Without a status the kind is still Normal or one of the flags, so {"body":"x"} alone is
    // refused here.
    for (const char* key : {"body", "headers", "content_type"}) {
        if (action.contains(key) && fault.kind != Kind::Status)
            reject(action, "\"" + std::string(key) + "\" goes only with \"status\"");
    }
    return fault;
}

}  // namespace nocturna::sim
