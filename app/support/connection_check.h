#pragma once

#include <QPointer>
#include <QString>

#include <qcoro/qcorotask.h>

#include <chrono>

namespace nocturna {

class RequestsStop;

// How long the support file waits for the cloud's answer: long enough for
// a slow line, short enough that the user does not give up on the menu.
inline constexpr std::chrono::seconds connectionCheckLimit{5};

// Whether the cloud answers at the base URL, in lines for support: the URL,
// the system's proxy for it and the one Qt's requests take, and how one
// plain GET of the base URL ended (its status, or the network error with
// each TLS error the server's certificate raised). No redirect is followed
// and nothing is sent but the request line and Qt's headers: no login, no
// token. Ends after `limit` at the latest, or at once when `stop` aborts
// the run's requests. Never throws.
QCoro::Task<QString> checkConnection(QString baseUrl, std::chrono::milliseconds limit, QPointer<RequestsStop> stop);

}  // namespace nocturna
