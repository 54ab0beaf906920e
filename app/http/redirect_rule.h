#pragma once

#include "app/http/http_exchange.h"

#include <QMetaObject>
#include <QUrl>

#include <optional>

class QNetworkReply;

namespace nocturna {

// Lets a reply follow a redirect only within the origin (scheme, host and
// port) of the cloud's base URL. A redirect elsewhere (a captive portal, a
// mis-set proxy, a hijacked name) would carry the login form and the tokens
// with it: the reply is ended instead, and the refused target kept. The
// reply must have been sent with the user-verified redirect policy.
class RedirectGuard {
public:
    RedirectGuard(QNetworkReply& reply, QUrl baseUrl);
    ~RedirectGuard();
    RedirectGuard(const RedirectGuard&) = delete;
    RedirectGuard& operator=(const RedirectGuard&) = delete;

    const std::optional<QUrl>& refusedTarget() const { return refused_; }

private:
    QMetaObject::Connection connection_;
    std::optional<QUrl> refused_;
};

bool isSameOrigin(const QUrl& first, const QUrl& second);

// The failure of a request whose redirect was refused, as the interceptors
// see it: like a server that cannot be reached. It names the target without
// its user part or query, which could carry credentials.
HttpFailure redirectRefusal(const QUrl& target);

}  // namespace nocturna
