#pragma once

#include "app/startup/runtime.h"

#include <QString>

#include <qcoro/qcorotask.h>

namespace nocturna::bench {

// Brings the run up in a private home as `nocturna --once` does before
// its cycle: the home's preference and support folders, the failure log,
// the base URL, the three input folders of the sample tree and the local
// log folder stored as the command-line options store them, the start-up
// sequence with the packaged configuration beside this executable and no
// timers armed, the login and one state-info pass. Throws when a step fails.
QCoro::Task<> startProgramAsOnce(Runtime& runtime, QString home, QString baseUrl, QString tree);

}  // namespace nocturna::bench
