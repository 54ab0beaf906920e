#pragma once

#include "app/outcome/failure_watch.h"
#include "app/record/sent_sleep_log_stamps.h"
#include "app/scan/scan_services.h"
#include "app/scan/sleep_log_pass.h"
#include "app/uploads/delivery_count.h"

#include <QHash>
#include <QString>

#include <qcoro/qcorotask.h>

namespace nocturna {

// Analyses the files of a pass and uploads their records, then writes the
// pass's log entry: `text`, a line per file and what keeping the files' looks
// said. A pass whose records fit one upload writes its entry before that
// upload. A larger one analyses a piece of files, uploads and records their
// records, then takes the next piece, so it holds the records of one upload
// at a time, not those of the whole backlog; its entry, with the same text,
// follows its uploads. When an upload stops, the files after it are still
// analysed for the entry and the count, but not sent. Throws what the upload
// throws (RecordNotWritable before any upload), after the entry is written.
// `keptAheadLooks` are the looks of files dated ahead of the clock that the
// pass began with; the analyses must live until the task ends.
QCoro::Task<DeliveryCount> analyseAndUploadSleepLogs(ScanServices& services, SleepLogAnalyses& analyses, QString text,
                                                     QHash<QString, SleepLogFileStamp> keptAheadLooks,
                                                     HttpFailureWatch& cycleWatch);

}  // namespace nocturna
