#pragma once

#include <nlohmann/json.hpp>

#include <QString>

namespace nocturna {

// A reply with a status in 200 to 299: its status and its body, decoded from
// JSON when the reply declared JSON, else held as a JSON string of the text.
struct HttpReply {
    int statusCode = 0;
    nlohmann::ordered_json body;
    QString finalUrl;
    // As the reply declared it; empty when it declared none.
    QString contentType;
};

}  // namespace nocturna
