/*
 * Reads the two token replies from JSON and writes them back. The login reply needs both of its
 * texts, while the access-token reply may lack its one text or hold null there. In both, a value
 * of another type throws std::runtime_error.
 */
#include "app/payloads/access_token_model.h"
#include "app/payloads/get_token_model.h"

#include <stdexcept>

namespace nocturna {
namespace {

// Missing, null and non-text values all end in the same error, which names the key but does not
// quote the value. An empty text passes.
QString requiredText(const nlohmann::ordered_json& json, const char* key) {
    const auto it = json.find(key);
    if (it == json.end() || !it->is_string()) {
        throw std::runtime_error(std::string("the reply has no text \"") + key + "\"");
    }
    return QString::fromStdString(it->get<std::string>());
}

}  // namespace

GetTokenModel GetTokenModel::fromJson(const nlohmann::ordered_json& json) {
    if (!json.is_object()) {
        // type_name() gives only the kind of value, such as "array", so the content of the reply
        // does not enter the message.
        throw std::runtime_error(std::string("the login reply is not a JSON object but ") + json.type_name());
    }
    QString accesstoken = requiredText(json, "accesstoken");
    QString token = requiredText(json, "token");
    // The constructor takes token first and accesstoken second. Both are QString, so swapping them
    // would compile unnoticed.
    return GetTokenModel(std::move(token), std::move(accesstoken));
}

nlohmann::ordered_json GetTokenModel::toJson() const {
    // A braced list whose items are all pairs starting with a text becomes an object, here with
    // "accesstoken" as its first key.
    return {{"accesstoken", accesstoken_.toStdString()}, {"token", token_.toStdString()}};
}

AccessTokenModel AccessTokenModel::fromJson(const nlohmann::ordered_json& json) {
    if (!json.is_object()) {
        throw std::runtime_error(std::string("the access-token reply is not a JSON object but ") + json.type_name());
    }
    AccessTokenModel model;
    const auto it = json.find("accesstoken");
    // A missing key and null are both accepted and leave the model's field as it was created.
    if (it != json.end() && !it->is_null()) {
        if (!it->is_string()) {
            throw std::runtime_error("the access-token reply's \"accesstoken\" is not a text");
        }
        model.accesstoken = QString::fromStdString(it->get<std::string>());
    }
    return model;
}

nlohmann::ordered_json AccessTokenModel::toJson() const {
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    // A default-made JSON value is null, so a reply without the key is written back with the key
    // set to null.
    json["accesstoken"] = accesstoken ? nlohmann::ordered_json(accesstoken->toStdString()) : nlohmann::ordered_json();
    return json;
}

}  // namespace nocturna
