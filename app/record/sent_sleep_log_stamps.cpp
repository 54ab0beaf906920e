#include "app/record/sent_sleep_log_stamps.h"

#include "app/record/stamp_table.h"

namespace nocturna {
namespace {

constexpr const char* table = "SentSleepLogStamp";

}  // namespace

void createSentStampTable(SQLite::Database& database) { createStampTable(database, table); }

QHash<QString, SleepLogFileStamp> sentStamps(SQLite::Database& database) { return readStamps(database, table); }

void keepSentStamps(SQLite::Database& database, const QList<std::pair<QString, SleepLogFileStamp>>& stamps) {
    if (stamps.isEmpty()) {
        return;
    }
    writeStamps(database, table, stamps, false);
}

}  // namespace nocturna
