#pragma once

#include <nlohmann/json.hpp>

#include <string_view>

namespace nocturna::sim {

// Decodes an "application/x-www-form-urlencoded" body into an object of text
// fields in the order they were sent. A field without "=" gets the value "";
// a repeated field keeps its first place and its last value.
nlohmann::ordered_json parseFormFields(std::string_view body);

}  // namespace nocturna::sim
