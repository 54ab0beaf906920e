#pragma once

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <string>
#include <utility>
#include <vector>

namespace nocturna {

// Puts a mask in place of the values of "pw", "token" and "accesstoken" (in any
// mix of cases) at any depth of a JSON value, and the secrets back when it ends, however it ends: a
// masked copy of a large request body would cost as much as the body itself.
// A null secret stays null. Free of Qt, so the stand-in cloud shares it.
class SecretsMasked {
public:
    SecretsMasked(nlohmann::ordered_json& value, const char* mask) : mask_(mask) {
        try {
            maskWithin(value);
        } catch (...) {
            restore();
            throw;
        }
    }
    ~SecretsMasked() { restore(); }
    SecretsMasked(const SecretsMasked&) = delete;
    SecretsMasked& operator=(const SecretsMasked&) = delete;

private:
    // Without regard to case: a reply that spells a key "Token" still carries one.
    static bool isSecretKey(const std::string& key) {
        std::string lower = key;
        std::transform(lower.begin(), lower.end(), lower.begin(),
                       [](unsigned char c) { return char(std::tolower(c)); });
        return lower == "pw" || lower == "token" || lower == "accesstoken";
    }

    void restore() {
        for (auto& [place, secret] : swapped_) {
            place->swap(secret);
        }
        swapped_.clear();
    }

    void maskWithin(nlohmann::ordered_json& value) {
        if (value.is_array()) {
            for (nlohmann::ordered_json& element : value) {
                maskWithin(element);
            }
            return;
        }
        if (!value.is_object()) {
            return;
        }
        for (auto member = value.begin(); member != value.end(); ++member) {
            if (isSecretKey(member.key()) && !member.value().is_null()) {
                swapped_.emplace_back(&member.value(), nlohmann::ordered_json(mask_));
                swapped_.back().first->swap(swapped_.back().second);
            } else {
                maskWithin(member.value());
            }
        }
    }

    const char* mask_;
    std::vector<std::pair<nlohmann::ordered_json*, nlohmann::ordered_json>> swapped_;
};

}  // namespace nocturna
