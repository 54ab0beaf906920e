/*
 * Replays on the calling thread what an analysis left as data, console lines before the error.
 */
#include "app/scan/sleep_log_output.h"

#include "app/platform/console.h"

namespace nocturna {

void takeSleepLogOutput(const SleepLogAnalysis& analysis) {
    for (const QString& line : analysis.consoleLines) {
        printConsoleLine(line);
    }
    if (analysis.error) {
        throw *analysis.error;
    }
}

}  // namespace nocturna
