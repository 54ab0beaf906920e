#pragma once

namespace nocturna::testing {

// Puts the state the program keeps for the whole process back as it is when
// the program starts: the seams, no log folder, no diagnostics block for
// error entries. Fixtures call it before and after each test, so no test sees
// what another left behind, whatever order they run in. What a run holds
// lives in the test's own Runtime.
void resetProcessState();

}  // namespace nocturna::testing
