#pragma once

#include <QString>
#include <QUrl>

namespace nocturna {

// The proxy the system's settings name for `url` (on Windows its Internet
// settings), as "http://host:port", "socks5://host:port" or "no proxy".
QString systemProxyText(const QUrl& url);
// The proxy Qt's own requests take for `url`: the system's when the program
// lets Qt use it, else the application's (by default none).
QString requestProxyText(const QUrl& url);

// Where the program talks to the cloud, in lines for the day's log and for
// support: the base URL and the two proxies above.
QString cloudRouteText(const QString& baseUrl);

}  // namespace nocturna
