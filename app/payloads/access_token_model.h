#pragma once

#include <nlohmann/json.hpp>

#include <QString>

#include <optional>

namespace nocturna {

// The access-token refresh reply.
struct AccessTokenModel {
    std::optional<QString> accesstoken;

    // Throws when the reply is not an object or "accesstoken" is neither a text nor null.
    static AccessTokenModel fromJson(const nlohmann::ordered_json& json);
    nlohmann::ordered_json toJson() const;
};

}  // namespace nocturna
