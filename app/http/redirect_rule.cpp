#include "app/http/redirect_guard.h"

#include <QNetworkReply>

namespace nocturna {
namespace {

int effectivePort(const QUrl& url) {
    return url.port(url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 ? 443 : 80);
}

}  // namespace

RedirectGuard::RedirectGuard(QNetworkReply& reply, QUrl baseUrl) {
    connection_ = QObject::connect(&reply, &QNetworkReply::redirected, &reply,
                                   [this, replyPointer = &reply, base = std::move(baseUrl)](const QUrl& target) {
                                       if (isSameOrigin(base, target)) {
                                           Q_EMIT replyPointer->redirectAllowed();
                                           return;
                                       }
                                       refused_ = target;
                                       replyPointer->abort();
                                   });
}

RedirectGuard::~RedirectGuard() { QObject::disconnect(connection_); }

bool isSameOrigin(const QUrl& first, const QUrl& second) {
    return first.scheme().compare(second.scheme(), Qt::CaseInsensitive) == 0 &&
           first.host().compare(second.host(), Qt::CaseInsensitive) == 0 &&
           effectivePort(first) == effectivePort(second);
}

HttpFailure redirectRefusal(const QUrl& target) {
    HttpFailure failure;
    failure.socketError = true;
    failure.message = QStringLiteral("redirect to another origin refused: ") +
                      target.toString(QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment);
    return failure;
}

}  // namespace nocturna
