#pragma once

#include "app/tools/delivery_count.h"

#include <qcoro/qcorotask.h>

namespace nocturna {

// Processes every alarm-info file of the alarm folder. Throws when the folder
// or a file cannot be read or the database cannot be queried.
QCoro::Task<DeliveryCount> toProcessAlarmFolder();

}  // namespace nocturna
