#pragma once

#include "app/http/http_reply.h"

#include <nlohmann/json.hpp>

#include <QString>

#include <chrono>
#include <optional>

namespace nocturna {

class RequestObserver;

// What the interceptors see of one request.
struct HttpRequestInfo {
    QString path;
    QString baseUrl;
    nlohmann::ordered_json params;  // null when the request has no body
    QString contentType;
    // The params as the console and the log files show them, secrets masked;
    // written once per request, as the body of an upload can be large.
    QString paramsText;
    // Who hears of this request's failure and retries besides the
    // interceptors: the pass it was made for, if any.
    RequestObserver* observer = nullptr;
};

// What the interceptors see of a failed request.
struct HttpFailure {
    HttpRequestInfo request;
    std::optional<HttpReply> reply;  // a reply whose status lies outside 200 to 299
    QString message;                 // the underlying error's text
    bool socketError = false;        // no connection could be made or kept
    bool unexpected = false;         // an exception inside the request path; nothing came back
    // No reply for a reason that is likely short: the connection was refused
    // or dropped, or the time-out ended the request.
    bool transient = false;
    // No complete reply came within the transfer time-out.
    bool timedOut = false;
    std::optional<QString> osErrorMessage;
    // How long the server asked to be left alone (its "Retry-After").
    std::optional<std::chrono::seconds> retryAfter;
};

// Hears of the failures of the requests made for it, and of their retries,
// after the interceptors; it must outlive those requests.
class RequestObserver {
public:
    virtual ~RequestObserver() = default;
    virtual void requestFailed(const HttpFailure& failure) = 0;
    virtual void requestRetried() = 0;
};

// One link of the client's chain. Every hook hands the item on unchanged.
class Interceptor {
public:
    virtual ~Interceptor() = default;
    virtual void onRequest(const HttpRequestInfo&) {}
    virtual void onResponse(const HttpRequestInfo&, const HttpReply&) {}
    virtual void onError(const HttpFailure&) {}
    // The try numbered by the int failed for a reason that is likely short;
    // the next one follows after the delay. The failure is reported through
    // onError only if the last try fails too.
    virtual void onRetry(const HttpFailure&, int, std::chrono::milliseconds) {}
};

}  // namespace nocturna
