#pragma once

#include "app/outcome/failure_watch.h"
#include "app/scan/scan_services.h"

#include <QString>

#include <qcoro/qcorotask.h>

namespace nocturna {

// Registers the sensors of one state-info file and keeps the parameters the
// cloud service returns for them. False when the file is not well-formed XML
// or has another root; throws when the file cannot be read, the office code is
// missing or the registration fails.
QCoro::Task<bool> registerSensorsOf(ScanServices& services, QString path, HttpFailureWatch& passWatch);

}  // namespace nocturna
