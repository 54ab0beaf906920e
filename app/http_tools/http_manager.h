#pragma once

#include "app/http_tools/http_exchange.h"
#include "app/http_tools/http_reply.h"
#include "app/http_tools/model/access_token_model.h"
#include "app/http_tools/model/get_token_model.h"

#include <nlohmann/json.hpp>

#include <QString>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <memory>
#include <optional>
#include <vector>

class QNetworkAccessManager;

namespace nocturna {

inline const QString formContentType = QStringLiteral("application/x-www-form-urlencoded; charset=utf-8");
inline const QString jsonContentType = QStringLiteral("application/json; charset=utf-8");

// Per-request options. A caller that already wrote the params' masked text
// (see maskedJsonText) hands it over so it is not written again.
struct RequestOptions {
    std::optional<QString> contentType;
    std::optional<QString> paramsText;
};

// The one client of the cloud API and the two tokens it obtained. Lives on
// the event-loop thread for the whole run.
class HttpManager {
public:
    static HttpManager& shared();

    // The cloud service's base URL, ending with "/"; set before the first request.
    static void setBaseUrl(QString baseUrl);
    static QString baseUrl();
    // How long one request may take from start to end before it fails.
    static void setTransferTimeout(std::chrono::milliseconds timeout);
    // Back to the built-in base URL and time-out, with neither token, as at
    // program start.
    static void resetForTests();

    // POSTs `params` (a JSON object, or null for no body) to the base URL
    // followed by `path`. Yields the reply when its status lies in 200 to 299
    // and nothing on every failure, which the interceptors have traced,
    // logged and shown by then. Never throws.
    QCoro::Task<std::optional<HttpReply>> post(QString path, nlohmann::ordered_json params, bool hasLoading = true,
                                               RequestOptions options = {});

    std::optional<GetTokenModel> tokenModel;
    std::optional<AccessTokenModel> accessTokenModel;

private:
    HttpManager();
    void internal();
    QCoro::Task<std::optional<HttpReply>> send(HttpRequestInfo request);

    std::unique_ptr<QNetworkAccessManager> client;
    std::vector<std::unique_ptr<Interceptor>> interceptors;
};

}  // namespace nocturna
