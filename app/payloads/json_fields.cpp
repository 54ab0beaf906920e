/*
 * Converts optional texts to JSON and back for the record classes: an absent text is written as
 * null, and null reads back as absent.
 */
#include "app/payloads/json_fields.h"

#include <stdexcept>

namespace nocturna {

nlohmann::ordered_json objectWithRoomFor(std::size_t members) {
    nlohmann::ordered_json object = nlohmann::ordered_json::object();
    // get_ref throws unless the value already is an object, hence the explicit object() above;
    // reserving adds no member.
    object.get_ref<nlohmann::ordered_json::object_t&>().reserve(members);
    return object;
}

nlohmann::ordered_json textOrNull(const std::optional<QString>& field) {
    // An empty text still counts as present and gives "", not null.
    return field ? nlohmann::ordered_json(field->toStdString()) : nlohmann::ordered_json(nullptr);
}

std::optional<QString> optionalText(const nlohmann::ordered_json& object, const char* key) {
    const auto it = object.find(key);
    if (it == object.end() || it->is_null()) {
        return std::nullopt;
    }
    if (!it->is_string()) {
        throw std::runtime_error(std::string("\"") + key + "\" must be a text, found " + it->dump());
    }
    return QString::fromStdString(it->get<std::string>());
}

}  // namespace nocturna
