#pragma once

#include <nlohmann/json.hpp>

#include <QString>

#include <optional>

namespace nocturna {

// An empty JSON object with room for `members` keys. An ordered object keeps
// its members in a vector of pairs with a const key, so every growth copies
// each member, nested values included: for an upload envelope that is the
// whole list of records.
nlohmann::ordered_json objectWithRoomFor(std::size_t members);

// A text field of a record as JSON: the text, or null when absent.
nlohmann::ordered_json textOrNull(const std::optional<QString>& field);

// An optional text field read from a JSON object: absent for a missing key or
// null; throws std::runtime_error naming the key for any other non-text value.
std::optional<QString> optionalText(const nlohmann::ordered_json& object, const char* key);

}  // namespace nocturna
