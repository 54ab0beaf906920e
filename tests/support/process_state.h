#pragma once

namespace nocturna::testing {

// Puts every piece of process-wide state back as it is when the program
// starts: the seams, the start-up state (preferences, folders,
// configuration, database, timers), the cloud client's base URL, time-out
// and tokens, a fresh diagnostics source for error entries and the saved
// sensor parameters.
// Fixtures call it before and after each test, so no test sees what another
// left behind, whatever order they run in.
void resetProcessState();

// Forgets what a start-up set up (preferences, configuration, record, log
// folder, timers) and keeps the seams, so that a test can start again.
void forgetStartUp();

}  // namespace nocturna::testing
