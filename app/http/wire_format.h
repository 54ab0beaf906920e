#pragma once

#include "app/http/http_exchange.h"

#include <nlohmann/json.hpp>

#include <QByteArray>
#include <QString>

#include <chrono>
#include <optional>

class QNetworkReply;

namespace nocturna {

// The request body for its content type: URL-encoded form fields, or the JSON
// object as it is.
QByteArray encodeBody(const nlohmann::ordered_json& params, const QString& contentType);

// A finished network reply, judged: a reply in 200 to 299, or a failure.
struct ReplyOutcome {
    std::optional<HttpReply> reply;
    HttpFailure failure;
};
ReplyOutcome readOutcome(QNetworkReply& reply, std::chrono::milliseconds transferTimeout);

}  // namespace nocturna
