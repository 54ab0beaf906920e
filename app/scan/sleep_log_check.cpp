#include "app/scan/sleep_log_check.h"

#include "app/record/record_file.h"
#include "app/record/sent_keys.h"

#include <SQLiteCpp/SQLiteCpp.h>

namespace nocturna {
SleepLogLook lookAtSleepLogFolder(SleepLogCheckInputs inputs) {
    SleepLogLook look;
    look.memo = std::move(inputs.memo);
    try {
        look.listed = listSleepLogFiles(inputs.pathSeparator, inputs.logFolder, look.memo, inputs.now);
        const QStringList keys = sleepLogKeys(look.listed);
        const std::unique_ptr<SQLite::Database> record = openRecordReader(inputs.recordPath);
        look.sent = sentFileNames(*record, keys);
        for (const QString& key : inputs.fileKeysAside) {
            look.sent.insert(key);
        }
        look.journal = journalEntriesAmong(*record, keys);
    } catch (...) {
        SleepLogLook failed;
        failed.memo = std::move(look.memo);
        failed.failure = std::current_exception();
        return failed;
    }
    look.changes = changesAfterSending(look.listed, look.sent, look.journal);
    look.worth = sleepLogsWorthAnalysing(look.journal, sleepLogsNotSent(look.listed, look.sent), inputs.parameters);
    return look;
}

}  // namespace nocturna
