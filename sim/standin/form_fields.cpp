/*
 * Decodes a form body into a JSON object of texts. The body is cut at "&" and each piece at its
 * first "=" before any escape is decoded, so an encoded "%26" or "%3D" stays part of a name or
 * value and does not split it.
 */
#include "sim/standin/form_fields.h"

#include <optional>
#include <string>

namespace nocturna::sim {
namespace {

std::optional<int> hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return std::nullopt;
}

// "+" is a space and "%XX" a byte; a broken escape is kept as it was written.
std::string decodeComponent(std::string_view text) {
    std::string decoded;
    decoded.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '+') {
            decoded += ' ';
        } else if (c == '%' && i + 2 < text.size() && hexDigit(text[i + 1]) && hexDigit(text[i + 2])) {
            decoded += static_cast<char>(*hexDigit(text[i + 1]) * 16 + *hexDigit(text[i + 2]));
            i += 2;
        } else {
            decoded += c;
        }
    }
    return decoded;
}

}  // namespace

nlohmann::ordered_json parseFormFields(std::string_view body) {
    auto fields = nlohmann::ordered_json::object();
    while (!body.empty()) {
        const auto end = body.find('&');
        const auto pair = body.substr(0, end);
        body = end == std::string_view::npos ? std::string_view{} : body.substr(end + 1);
        // Skips the gaps left by doubled or outer separators: "a=1&&b" gives a as "1" and b as "".
        if (pair.empty()) continue;
        const auto equals = pair.find('=');
        const auto name = decodeComponent(pair.substr(0, equals));
        fields[name] = equals == std::string_view::npos ? std::string{} : decodeComponent(pair.substr(equals + 1));
    }
    return fields;
}

}  // namespace nocturna::sim
