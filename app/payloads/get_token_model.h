#pragma once

#include <nlohmann/json.hpp>

#include <QString>

namespace nocturna {

// The login reply.
class GetTokenModel {
public:
    GetTokenModel(QString token, QString accesstoken)
        : token_(std::move(token)), accesstoken_(std::move(accesstoken)) {}

    // Both "accesstoken" and "token" must be texts; throws otherwise.
    static GetTokenModel fromJson(const nlohmann::ordered_json& json);
    nlohmann::ordered_json toJson() const;

    const QString& token() const { return token_; }
    const QString& refreshAccessToken() const { return accesstoken_; }

private:
    QString token_;
    QString accesstoken_;
};

}  // namespace nocturna
