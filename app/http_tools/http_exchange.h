#pragma once

#include "app/http_tools/http_reply.h"

#include <nlohmann/json.hpp>

#include <QString>

#include <optional>

namespace nocturna {

// What the interceptors see of one request.
struct HttpRequestInfo {
    QString path;
    QString baseUrl;
    nlohmann::ordered_json params;  // null when the request has no body
    QString contentType;
    // The params as the console and the log files show them, secrets masked;
    // written once per request, as the body of an upload can be large.
    QString paramsText;
};

// What the interceptors see of a failed request.
struct HttpFailure {
    HttpRequestInfo request;
    std::optional<HttpReply> reply;  // a reply whose status lies outside 200 to 299
    QString message;                 // the underlying error's text
    bool socketError = false;        // no connection could be made or kept
    bool unexpected = false;         // an exception inside the request path; nothing came back
    std::optional<QString> osErrorMessage;
};

// One link of the client's chain. Every hook hands the item on unchanged.
class Interceptor {
public:
    virtual ~Interceptor() = default;
    virtual void onRequest(const HttpRequestInfo&) {}
    virtual void onResponse(const HttpRequestInfo&, const HttpReply&) {}
    virtual void onError(const HttpFailure&) {}
};

}  // namespace nocturna
