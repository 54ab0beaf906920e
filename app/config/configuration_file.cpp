/*
 * Turns the raw bytes of a configuration file into a Configuration, and a Configuration into one
 * line of text for the log. Failures of the JSON library become ConfigNotJson, worded here, while
 * errors in the values come out of Configuration::fromJson untouched.
 */
#include "app/config/configuration_file.h"

namespace nocturna {
namespace {

std::string notJsonMessage(std::optional<std::size_t> syntaxErrorByte) {
    if (syntaxErrorByte) {
        return "is not valid JSON (syntax error at byte " + std::to_string(*syntaxErrorByte) + ")";
    }
    return "is not valid JSON (a number out of range)";
}

}  // namespace

ConfigNotJson::ConfigNotJson(std::optional<std::size_t> syntaxErrorByte)
    : std::runtime_error(notJsonMessage(syntaxErrorByte)), syntaxErrorByte_(syntaxErrorByte) {}

Configuration readConfiguration(QByteArrayView bytes) {
    nlohmann::ordered_json json;
    try {
        json = nlohmann::ordered_json::parse(bytes.begin(), bytes.end());
    } catch (const nlohmann::json::parse_error& error) {
        // The reader's own messages quote the text around the fault, which may be the password.
        throw ConfigNotJson(error.byte);
    } catch (const nlohmann::json::exception&) {
        // Reached for library errors other than syntax errors, such as a number like 1e999 that
        // overflows a double. These carry no byte position, hence the empty optional.
        throw ConfigNotJson(std::nullopt);
    }
    return Configuration::fromJson(json);
}

QString configurationLogText(const Configuration& config) {
    // Long enough for any real login name or office code.
    constexpr qsizetype longestText = 200;
    nlohmann::ordered_json json = config.toJson();
    for (auto& [key, value] : json.items()) {
        // A null password stays null, so the log still shows that none was given.
        if (key == "pw" && !value.is_null()) {
            value = "******";
        } else if (value.is_string()) {
            const QString whole = QString::fromStdString(value.get<std::string>());
            // A text of 250 UTF-16 units becomes its first 200 followed by "...(250 characters)".
            if (whole.size() > longestText) {
                value =
                    (whole.left(longestText) + QStringLiteral("...(%1 characters)").arg(whole.size())).toStdString();
            }
        }
    }
    // The replace handler substitutes invalid UTF-8, where the default one would throw.
    return QString::fromStdString(json.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

}  // namespace nocturna
