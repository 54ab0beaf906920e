#pragma once

#include "app/sleep_log/sleep_log_analysis.h"

namespace nocturna {

// What the analysis of one file (see analyseSleepLogFile), made on a worker,
// comes to on the loop thread: prints its console lines in the order they
// were written, then throws its failure (a SleepLogError naming the file, the
// row and field where that applies, and the reason), if it has one.
void takeSleepLogOutput(const SleepLogAnalysis& analysis);

}  // namespace nocturna
