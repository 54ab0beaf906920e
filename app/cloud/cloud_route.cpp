#include "app/cloud/cloud_route.h"

#include <QNetworkProxy>
#include <QNetworkProxyFactory>
#include <QNetworkProxyQuery>

namespace nocturna {
namespace {

QString proxyText(const QNetworkProxy& proxy) {
    switch (proxy.type()) {
        case QNetworkProxy::NoProxy:
        case QNetworkProxy::DefaultProxy:
            return QStringLiteral("no proxy");
        case QNetworkProxy::Socks5Proxy:
            return QStringLiteral("socks5://%1:%2").arg(proxy.hostName()).arg(proxy.port());
        case QNetworkProxy::HttpProxy:
        case QNetworkProxy::HttpCachingProxy:
        case QNetworkProxy::FtpCachingProxy:
            break;
    }
    // The user name and password of a proxy stay out: only where it is.
    return QStringLiteral("http://%1:%2").arg(proxy.hostName()).arg(proxy.port());
}

// The first proxy of the list is the one a request takes.
QString firstProxyText(const QList<QNetworkProxy>& proxies) {
    return proxies.isEmpty() ? QStringLiteral("no proxy") : proxyText(proxies.constFirst());
}

}  // namespace

QString systemProxyText(const QUrl& url) {
    return firstProxyText(QNetworkProxyFactory::systemProxyForQuery(QNetworkProxyQuery(url)));
}

QString requestProxyText(const QUrl& url) {
    return firstProxyText(QNetworkProxyFactory::proxyForQuery(QNetworkProxyQuery(url)));
}

QString cloudRouteText(const QString& baseUrl) {
    const QUrl url(baseUrl);
    return QStringLiteral("base URL -> %1\nsystem proxy -> %2\nproxy of the requests -> %3")
        .arg(baseUrl, systemProxyText(url), requestProxyText(url));
}

}  // namespace nocturna
