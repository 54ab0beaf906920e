/*
 * Prints a finished analysis's console lines, then throws its error or moves its results into a
 * turn.
 */
#include "app/tools/file_handler_csv_info.h"

#include "app/platform/console.h"

namespace nocturna {

SleepLogTurn takeSleepLogTurn(SleepLogAnalysis analysis) {
    for (const QString& line : analysis.consoleLines) {
        printConsoleLine(line);
    }
    // Thrown only now, so a failed analysis still shows its lines.
    if (analysis.error) {
        throw *analysis.error;
    }
    return SleepLogTurn{std::move(analysis.record), std::move(analysis.waitReason), std::move(analysis.stamp)};
}

}  // namespace nocturna
