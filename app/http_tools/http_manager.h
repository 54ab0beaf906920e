#pragma once

#include "http_tools/model/access_token_model.h"
#include "http_tools/model/get_token_model.h"

#include <QString>

#include <optional>

namespace nocturna {

// The one client of the cloud API and the two tokens it obtained.
class HttpManager {
public:
    static HttpManager& shared();

    // The cloud service's base URL, ending with "/"; set before the first request.
    static void setBaseUrl(QString baseUrl);
    static QString baseUrl();

    std::optional<GetTokenModel> tokenModel;
    std::optional<AccessTokenModel> accessTokenModel;

private:
    HttpManager() = default;
};

}  // namespace nocturna
