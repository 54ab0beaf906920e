#pragma once

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <string>
#include <utility>
#include <vector>

namespace nocturna {

// Which values a mask hides. The program hides residents' names and notes
// too wherever it logs or prints a body; the stand-in cloud, which stands for
// the side that must know them, keeps them in its record.
enum class MaskedFields { secrets, secretsAndPersonalData };

// Puts a mask in place of the values of "pw", "token" and "accesstoken" (in any
// mix of cases), and with MaskedFields::secretsAndPersonalData also of
// "sensor_uname" and "sensor_rname", at any depth of a JSON value, and the
// values back when it ends, however it ends: a masked copy of a large request
// body would cost as much as the body itself. A null value stays null. Free of
// Qt, so the stand-in cloud shares it.
class SecretsMasked {
public:
    SecretsMasked(nlohmann::ordered_json& value, const char* mask, MaskedFields fields) : mask_(mask), fields_(fields) {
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

    // Without regard to case: a reply that spells a key "Token" still carries one.
    static bool isSecretKey(const std::string& key) {
        const std::string lower = lowerCase(key);
        return lower == "pw" || lower == "token" || lower == "accesstoken";
    }

    // A resident's name and the room's note, which may tell of their care.
    static bool isPersonalDataKey(const std::string& key) {
        const std::string lower = lowerCase(key);
        return lower == "sensor_uname" || lower == "sensor_rname";
    }

    static bool isMaskedKey(const std::string& key, MaskedFields fields) {
        return isSecretKey(key) || (fields == MaskedFields::secretsAndPersonalData && isPersonalDataKey(key));
    }

private:
    static std::string lowerCase(std::string text) {
        std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
        return text;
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
            if (isMaskedKey(member.key(), fields_) && !member.value().is_null()) {
                swapped_.emplace_back(&member.value(), nlohmann::ordered_json(mask_));
                swapped_.back().first->swap(swapped_.back().second);
            } else {
                maskWithin(member.value());
            }
        }
    }

    const char* mask_;
    MaskedFields fields_;
    std::vector<std::pair<nlohmann::ordered_json*, nlohmann::ordered_json>> swapped_;
};

}  // namespace nocturna
