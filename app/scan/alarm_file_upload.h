#pragma once

#include "app/outcome/failure_watch.h"
#include "app/scan/scan_services.h"
#include "app/uploads/delivery_count.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace nocturna {

// Uploads the new alarms of one alarm-info file, in one request unless they
// exceed the run's upload bound, and records each request's alarms once it
// got a reply. Nothing when the file is not well-formed
// XML or has another root; throws when the file cannot be read, the database
// cannot be queried or the office code is missing. Within a larger pass,
// `passWatch` watches its requests too.
QCoro::Task<std::optional<DeliveryCount>> uploadNewAlarmsOf(ScanServices& services, QString path,
                                                            HttpFailureWatch* passWatch);

}  // namespace nocturna
