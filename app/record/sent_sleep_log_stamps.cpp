#include "app/record/sent_sleep_log_stamps.h"

#include "app/startup/startup_sequence.h"
#include "app/record/stamp_table.h"

namespace nocturna {
namespace {

constexpr const char* table = "SentSleepLogStamp";

}  // namespace

void createSentStampTable(SQLite::Database& database) { createStampTable(database, table); }

QHash<QString, SleepLogFileStamp> sentStamps() { return readStamps(InitSyncTool::database(), table); }

void keepSentStamps(const QList<std::pair<QString, SleepLogFileStamp>>& stamps) {
    if (stamps.isEmpty()) {
        return;
    }
    writeStamps(InitSyncTool::database(), table, stamps, false);
}

}  // namespace nocturna
