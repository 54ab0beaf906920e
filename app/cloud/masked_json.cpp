#include "app/cloud/masked_json.h"

#include "app/cloud/api_paths.h"
#include "app/cloud/secrets_masked.h"

#include <optional>

namespace nocturna {
namespace {

// The JSON a text body holds, if it holds an object or a list.
std::optional<nlohmann::ordered_json> jsonInText(const nlohmann::ordered_json& body) {
    nlohmann::ordered_json parsed = nlohmann::ordered_json::parse(body.get_ref<const std::string&>(), nullptr, false);
    if (parsed.is_object() || parsed.is_array()) {
        return parsed;
    }
    return std::nullopt;
}

// The masked text of a body that is JSON or text holding JSON structure;
// none for any other text, which each caller shows in its own way.
std::optional<QString> maskedStructure(const nlohmann::ordered_json& body) {
    if (!body.is_string()) {
        return maskedJsonText(body);
    }
    if (std::optional<nlohmann::ordered_json> held = jsonInText(body)) {
        return maskedJsonTextInPlace(*held);
    }
    return std::nullopt;
}

bool carriesTokens(const QString& path) { return path == api::tokenPath || path == api::accessTokenPath; }

QString lengthOnly(const nlohmann::ordered_json& body) {
    return QStringLiteral("(a reply of %1 bytes that is not JSON)").arg(body.get_ref<const std::string&>().size());
}

constexpr const char* mask = "******";

// Whatever the program logs or prints keeps residents' names and notes out
// along with the secrets.
constexpr MaskedFields maskedFields = MaskedFields::secretsAndPersonalData;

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
        if (SecretsMasked::isMaskedKey(key, maskedFields) && member.is_string()) {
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
    const SecretsMasked masked(value, mask, maskedFields);
    return QString::fromStdString(value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

QString maskedReplyText(const QString& path, const nlohmann::ordered_json& body) {
    if (std::optional<QString> masked = maskedStructure(body)) {
        return *masked;
    }
    return carriesTokens(path) ? lengthOnly(body) : maskedJsonText(body);
}

QString maskedReplyPlainText(const QString& path, const nlohmann::ordered_json& body) {
    if (std::optional<QString> masked = maskedStructure(body)) {
        return *masked;
    }
    return carriesTokens(path) ? lengthOnly(body) : QString::fromStdString(body.get<std::string>());
}

QString maskSecretsIn(QString text, const nlohmann::ordered_json& value) {
    maskSecretsWithin(text, value);
    return text;
}

}  // namespace nocturna
