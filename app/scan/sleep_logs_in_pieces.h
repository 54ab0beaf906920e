#pragma once

#include "app/outcome/failure_watch.h"
#include "app/scan/scan_services.h"
#include "app/scan/sleep_log_pass.h"
#include "app/sleep_log/sleep_log_analysis.h"
#include "app/uploads/delivery_count.h"

#include <QHash>
#include <QString>

#include <qcoro/qcorotask.h>

namespace nocturna {

// Analyses the files of a pass and uploads their records, and writes the
// pass's log entry: `text`, a line per file and what keeping the files' looks
// said. A pass whose records fit one upload writes its entry before that
// upload. A larger one analyses a piece of files, writes their lines, uploads
// and records their records, then takes the next piece, so it holds the
// records and lines of one upload at a time, not those of the whole backlog:
// its first entry begins with `text`, each later one says which piece it is,
// and what keeping the looks said, if anything, follows the last upload in an
// entry of its own. When an upload stops, the files after it are still
// analysed for the entries and the count, but not sent. Throws what the
// upload throws (RecordNotWritable before any upload), after the entries are
// written. `keptAheadLooks` are the looks of files dated ahead of the clock
// that the pass began with; the analyses must live until the task ends.
QCoro::Task<DeliveryCount> analyseAndUploadSleepLogs(ScanServices& services, SleepLogAnalyses& analyses, QString text,
                                                     QHash<QString, SleepLogFileStamp> keptAheadLooks,
                                                     HttpFailureWatch& cycleWatch);

}  // namespace nocturna
