#pragma once

#include "app/outcome/failure_watch.h"
#include "app/scan/scan_services.h"
#include "app/scan/sleep_log_pass.h"
#include "app/uploads/delivery_count.h"
#include "app/uploads/upload_in_pieces.h"

#include <qcoro/qcorotask.h>

namespace nocturna {

// How the log names the sleep-log uploads.
UploadWords sleepLogUploadWords();

// Uploads the records of a pass, in one request unless they exceed the run's
// upload bound, and records the files of each request as sent, with how each
// looked when it was read, once that request got a reply; files without a
// reply stay new for the next cycle. Yields the pass's count with the sent
// and failed files added. Throws RecordNotWritable before any upload when
// the record could not keep the keys.
QCoro::Task<DeliveryCount> uploadSleepLogRecords(ScanServices& services, AnalysedSleepLogs analysed,
                                                 HttpFailureWatch& cycleWatch);

// Sends records as uploadSleepLogRecords does, for a caller that proved the
// record writable and read the office code already, and that logs the stop
// itself. Yields the sent and failed files alone.
QCoro::Task<PiecesSent> sendSleepLogRecords(ScanServices& services, QString officeCode, AnalysedSleepLogs analysed,
                                            HttpFailureWatch& cycleWatch);

}  // namespace nocturna
