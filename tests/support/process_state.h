#pragma once

namespace nocturna::testing {

// Puts every piece of process-wide state back as it is when the program
// starts: the seams, the start-up state (preferences, folders,
// configuration, database, timers), the cloud client's base URL, time-out
// and tokens, the diagnostics rate limit and the saved sensor parameters.
// Fixtures call it before and after each test, so no test sees what another
// left behind, whatever order they run in.
void resetProcessState();

}  // namespace nocturna::testing
