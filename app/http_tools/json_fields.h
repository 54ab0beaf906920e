#pragma once

#include <nlohmann/json.hpp>

#include <QString>

#include <optional>

namespace nocturna {

// A text field of a record as JSON: the text, or null when absent.
nlohmann::ordered_json textOrNull(const std::optional<QString>& field);

// An optional text field read from a JSON object: absent for a missing key or
// null; throws std::runtime_error naming the key for any other non-text value.
std::optional<QString> optionalText(const nlohmann::ordered_json& object, const char* key);

}  // namespace nocturna
