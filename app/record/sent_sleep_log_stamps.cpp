#include "app/record/sent_sleep_log_stamps.h"

#include "app/context/app_context.h"
#include "app/record/stamp_table.h"

namespace nocturna {
namespace {

constexpr const char* table = "SentSleepLogStamp";

}  // namespace

void createSentStampTable(SQLite::Database& database) { createStampTable(database, table); }

QHash<QString, SleepLogFileStamp> sentStamps() { return readStamps(AppContext::database(), table); }

void keepSentStamps(const QList<std::pair<QString, SleepLogFileStamp>>& stamps) {
    if (stamps.isEmpty()) {
        return;
    }
    writeStamps(AppContext::database(), table, stamps, false);
}

}  // namespace nocturna
