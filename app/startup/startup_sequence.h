#pragma once

#include "app/cloud/login_renewal.h"
#include "app/startup/runtime.h"
#include "app/startup/scan_timers.h"

namespace nocturna {

// The start-up sequence: preferences, local log folder, configuration, sync
// file, database, timers (the disk-space check runs once either way). Throws
// StartupError when a step fails.
void runStartup(Runtime& runtime, Scheduling scheduling = Scheduling::periodic);

// Chooses, creates and tidies the local log folder, then logs it. Done at
// once, so that a change of folder can be undone when it throws.
void chooseLocalLogsFolder(Runtime& runtime);
// Creates the folder of the log files when it is missing (its last level
// only) and prepares its log files, without an entry. Throws StartupError.
void prepareLocalLogsFolder(LogFiles& logs);

// The id and password for a login, read afresh from the configuration file
// so that a password the integrator corrected is used without a restart;
// the values read at start when the file cannot be used now (said in the
// log). Throws when neither holds them.
LoginCredentials loginCredentials(const AppContext& context, LogFiles& logs);

}  // namespace nocturna
