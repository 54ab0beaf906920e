/*
 * Decides whether a finished reply sends its request elsewhere. redirectStep() checks the origin
 * first, then the status, then the number of redirects made, and yields either an address to
 * follow or a failure built by refused().
 */
#include "app/http/redirect_rule.h"

#include <QNetworkReply>

namespace nocturna {
namespace {

int effectivePort(const QUrl& url) {
    // A missing port counts as the scheme's default, so https without a port and https with 443
    // are the same origin.
    return url.port(url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 ? 443 : 80);
}

bool keepsMethodAndBody(int status) { return status == 307 || status == 308; }

QString shownTarget(const QUrl& target) {
    return target.toString(QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment);
}

RedirectStep refused(QString message) {
    HttpFailure failure;
    // No reply is set and transient stays false, so isLikelyShort() does not ask for another try.
    failure.socketError = true;
    failure.message = std::move(message);
    return {std::nullopt, std::move(failure)};
}

}  // namespace

std::optional<RedirectStep> redirectStep(const QNetworkReply& reply, const QUrl& baseUrl, int redirectsMade) {
    const int status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QUrl location = reply.attribute(QNetworkRequest::RedirectionTargetAttribute).toUrl();
    if (status < 300 || status > 399 || location.isEmpty()) {
        return std::nullopt;
    }
    // The location may be relative; it is resolved against the address that answered, not the base
    // URL.
    const QUrl target = reply.url().resolved(location);
    if (!isSameOrigin(baseUrl, target)) {
        return refused(QStringLiteral("redirect to another origin refused: ") + shownTarget(target));
    }
    if (!keepsMethodAndBody(status)) {
        return refused(QStringLiteral("redirect (%1) to %2 not followed: it would not keep the request's method "
                                      "and body")
                           .arg(status)
                           .arg(shownTarget(target)));
    }
    // With a limit of 5, counts 0 to 4 pass, so a sixth redirect is refused.
    if (redirectsMade >= redirectsFollowedAtMost) {
        return refused(QStringLiteral("redirect (%1) to %2 not followed: %3 redirects were followed already")
                           .arg(status)
                           .arg(shownTarget(target))
                           .arg(redirectsMade));
    }
    return RedirectStep{target, std::nullopt};
}

bool isSameOrigin(const QUrl& first, const QUrl& second) {
    return first.scheme().compare(second.scheme(), Qt::CaseInsensitive) == 0 &&
           first.host().compare(second.host(), Qt::CaseInsensitive) == 0 &&
           effectivePort(first) == effectivePort(second);
}

}  // namespace nocturna
