#include "http_tools/masked_json.h"

#include <utility>
#include <vector>

namespace nocturna {
namespace {

using Json = nlohmann::ordered_json;

bool isSecretKey(const std::string& key) {
    return key == "pw" || key == "token" || key == "accesstoken";
}

// Puts the mask in place of every secret of a value and the secrets back when
// it ends, however it ends: a masked copy of a request body would cost as much
// as the body itself.
class SecretsMasked {
public:
    explicit SecretsMasked(Json& value) {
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
    void restore() {
        for (auto& [place, secret] : swapped_) {
            place->swap(secret);
        }
        swapped_.clear();
    }

    void maskWithin(Json& value) {
        if (value.is_array()) {
            for (Json& element : value) {
                maskWithin(element);
            }
            return;
        }
        if (!value.is_object()) {
            return;
        }
        for (auto member = value.begin(); member != value.end(); ++member) {
            if (isSecretKey(member.key()) && !member.value().is_null()) {
                swapped_.emplace_back(&member.value(), Json("******"));
                swapped_.back().first->swap(swapped_.back().second);
            } else {
                maskWithin(member.value());
            }
        }
    }

    std::vector<std::pair<Json*, Json>> swapped_;
};

}  // namespace

QString maskedJsonText(const nlohmann::ordered_json& value) {
    Json copy = value;
    return maskedJsonTextInPlace(copy);
}

QString maskedJsonTextInPlace(nlohmann::ordered_json& value) {
    const SecretsMasked masked(value);
    return QString::fromStdString(value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

}  // namespace nocturna
