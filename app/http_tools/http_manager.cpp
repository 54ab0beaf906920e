#include "http_tools/http_manager.h"

namespace nocturna {
namespace {

QString& configuredBaseUrl() {
    static QString url = QStringLiteral(NOCTURNA_DEFAULT_BASE_URL);
    return url;
}

}  // namespace

void HttpManager::setBaseUrl(QString baseUrl) { configuredBaseUrl() = std::move(baseUrl); }

QString HttpManager::baseUrl() { return configuredBaseUrl(); }

HttpManager& HttpManager::shared() {
    static HttpManager instance;
    return instance;
}

}  // namespace nocturna
