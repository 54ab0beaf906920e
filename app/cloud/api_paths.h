#pragma once

#include <QString>

namespace nocturna::api {

// The cloud service's paths, relative to its base URL.
inline const QString tokenPath = QStringLiteral("velmoraapi/token");
inline const QString accessTokenPath = QStringLiteral("velmoraapi/accesstoken");
inline const QString parameterPath = QStringLiteral("velmoraapi/iot/sensor01/parameter");
inline const QString analysisPath = QStringLiteral("velmoraapi/iot/sensor01/analysis");
inline const QString alartPath = QStringLiteral("velmoraapi/iot/sensor01/alart");

}  // namespace nocturna::api
