#pragma once

#include "app/http/http_reply.h"

#include <QString>

#include <optional>

namespace nocturna {

// Why a reply in 200 to 299 is not the API's answer: it declares HTML, or
// its body is neither empty nor JSON. Such a reply comes from something in
// front of the API (a portal, a proxy, a maintenance page) and delivered
// nothing. The reason names the status, the content type and the start of
// the body. Nothing when the reply may be the API's.
std::optional<QString> whyNotTheApisAnswer(const HttpReply& reply);

}  // namespace nocturna
