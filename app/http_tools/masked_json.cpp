#include "app/http_tools/masked_json.h"

#include "app/http_tools/secrets_masked.h"

namespace nocturna {
namespace {

constexpr const char* mask = "******";

void maskSecretsWithin(QString& text, const nlohmann::ordered_json& value) {
    if (value.is_array()) {
        for (const nlohmann::ordered_json& element : value) {
            maskSecretsWithin(text, element);
        }
        return;
    }
    if (!value.is_object()) {
        return;
    }
    for (const auto& [key, member] : value.items()) {
        if (SecretsMasked::isSecretKey(key) && member.is_string()) {
            const QString secret = QString::fromStdString(member.get<std::string>());
            if (!secret.isEmpty()) {
                text.replace(secret, QLatin1String(mask));
            }
        } else {
            maskSecretsWithin(text, member);
        }
    }
}

}  // namespace

QString maskedJsonText(const nlohmann::ordered_json& value) {
    nlohmann::ordered_json copy = value;
    return maskedJsonTextInPlace(copy);
}

QString maskedJsonTextInPlace(nlohmann::ordered_json& value) {
    const SecretsMasked masked(value, mask);
    return QString::fromStdString(value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

QString maskSecretsIn(QString text, const nlohmann::ordered_json& value) {
    maskSecretsWithin(text, value);
    return text;
}

}  // namespace nocturna
