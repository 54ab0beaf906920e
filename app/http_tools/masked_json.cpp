/*
 * Writes JSON values as log text with their secrets masked. Masking goes by key and cannot see
 * into a string, so the reply functions first look for JSON inside a text body. What they find,
 * like the other values to be masked, ends up in maskedJsonTextInPlace.
 */
#include "app/http_tools/masked_json.h"

#include "app/http_tools/api_paths.h"
#include "app/http_tools/secrets_masked.h"

#include <optional>

namespace nocturna {
namespace {

// The JSON a text body holds, if it holds an object or a list.
std::optional<nlohmann::ordered_json> jsonInText(const nlohmann::ordered_json& body) {
    // With exceptions off, text that does not parse gives a discarded value, which fails both
    // checks below.
    nlohmann::ordered_json parsed = nlohmann::ordered_json::parse(body.get_ref<const std::string&>(), nullptr, false);
    if (parsed.is_object() || parsed.is_array()) {
        return parsed;
    }
    return std::nullopt;
}

bool carriesTokens(const QString& path) { return path == api::tokenPath || path == api::accessTokenPath; }

QString lengthOnly(const nlohmann::ordered_json& body) {
    return QStringLiteral("(a reply of %1 bytes that is not JSON)").arg(body.get_ref<const std::string&>().size());
}

}  // namespace

QString maskedJsonText(const nlohmann::ordered_json& value) {
    nlohmann::ordered_json copy = value;
    return maskedJsonTextInPlace(copy);
}

QString maskedJsonTextInPlace(nlohmann::ordered_json& value) {
    // Lives until the return value is built, so dump sees the masks and the caller gets the
    // secrets back.
    const SecretsMasked masked(value, "******");
    return QString::fromStdString(value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

QString maskedReplyText(const QString& path, const nlohmann::ordered_json& body) {
    if (!body.is_string()) {
        return maskedJsonText(body);
    }
    if (std::optional<nlohmann::ordered_json> held = jsonInText(body)) {
        return maskedJsonTextInPlace(*held);
    }
    // Plain text from a token path could hold the token with no key to mark it, so only its size
    // is told.
    return carriesTokens(path) ? lengthOnly(body) : maskedJsonText(body);
}

QString maskedReplyPlainText(const QString& path, const nlohmann::ordered_json& body) {
    if (body.is_string() && !jsonInText(body) && !carriesTokens(path)) {
        return QString::fromStdString(body.get<std::string>());
    }
    return maskedReplyText(path, body);
}

}  // namespace nocturna
