#include "http_tools/masked_json.h"

namespace nocturna {
namespace {

bool isSecretKey(const std::string& key) {
    return key == "pw" || key == "token" || key == "accesstoken";
}

nlohmann::ordered_json masked(const nlohmann::ordered_json& value) {
    if (value.is_object()) {
        nlohmann::ordered_json copy = nlohmann::ordered_json::object();
        for (const auto& [key, member] : value.items()) {
            copy[key] = isSecretKey(key) && !member.is_null() ? nlohmann::ordered_json("******") : masked(member);
        }
        return copy;
    }
    if (value.is_array()) {
        nlohmann::ordered_json copy = nlohmann::ordered_json::array();
        for (const auto& element : value) {
            copy.push_back(masked(element));
        }
        return copy;
    }
    return value;
}

}  // namespace

QString maskedJsonText(const nlohmann::ordered_json& value) {
    return QString::fromStdString(masked(value).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

}  // namespace nocturna
