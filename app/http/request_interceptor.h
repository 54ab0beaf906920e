#pragma once

#include "app/http/http_exchange.h"

namespace nocturna {

// Hands every request on as it is; the place where request-wide headers
// would be added.
class RequestInterceptor final : public Interceptor {};

}  // namespace nocturna
