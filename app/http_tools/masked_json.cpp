#include "app/http_tools/masked_json.h"

#include "app/http_tools/secrets_masked.h"

namespace nocturna {

QString maskedJsonText(const nlohmann::ordered_json& value) {
    nlohmann::ordered_json copy = value;
    return maskedJsonTextInPlace(copy);
}

QString maskedJsonTextInPlace(nlohmann::ordered_json& value) {
    const SecretsMasked masked(value, "******");
    return QString::fromStdString(value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

}  // namespace nocturna
