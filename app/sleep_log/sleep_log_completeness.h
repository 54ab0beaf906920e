#pragma once

#include "app/sleep_log/sleep_log.h"

#include <QString>

#include <optional>

namespace nocturna {

// What a sleep log still lacks of the period its first row declares: the
// sensor system writes one per-minute row for every minute of the period, in
// order, at the end of the file, so a file that is cut short or still being
// written ends before the period does, and the night it would give is wrong.
// Nothing when the rows reach the end of the period, or when the file
// declares no period that can be read (the analyses say what is wrong then).
std::optional<QString> missingPartOf(const SleepLog& log);

}  // namespace nocturna
