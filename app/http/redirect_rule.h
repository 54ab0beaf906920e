#pragma once

#include "app/http/http_exchange.h"

#include <QUrl>

#include <optional>

class QNetworkReply;

namespace nocturna {

// What becomes of a request whose reply asks it to go elsewhere. Only 307
// and 308 promise to keep the method and the body: a POST answered 301, 302
// or 303 would go on as a GET without its body, whose answer (a maintenance
// page, a moved route) would then count as the upload's. And only within the
// origin (scheme, host and port) of the cloud's base URL: a redirect
// elsewhere (a captive portal, a mis-set proxy, a hijacked name) would carry
// the login form and the tokens with it. Every other redirect fails the
// request like an unreachable server, so its items stay new.
struct RedirectStep {
    // The same request, method and body, goes again to this address.
    std::optional<QUrl> follow;
    // The request fails so; it names the target without its user part or
    // query, which could carry credentials.
    std::optional<HttpFailure> refusal;
};

// How many redirects one try follows before it fails.
inline constexpr int redirectsFollowedAtMost = 5;

// Nothing when the finished reply is not a redirect. `redirectsMade` counts
// those the try followed before this reply.
std::optional<RedirectStep> redirectStep(const QNetworkReply& reply, const QUrl& baseUrl, int redirectsMade);

bool isSameOrigin(const QUrl& first, const QUrl& second);

}  // namespace nocturna
