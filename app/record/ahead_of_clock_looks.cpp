#include "app/record/ahead_of_clock_looks.h"

#include "app/record/stamp_table.h"

namespace nocturna {
namespace {

constexpr const char* table = "AheadOfClockSleepLogLook";

// Keeps exactly these looks, in place of those of the last pass: a file no
// longer seen ahead of the clock has nothing to compare.
void keepLooksAheadOfClock(SQLite::Database& database, const QList<std::pair<QString, SleepLogFileStamp>>& looks) {
    writeStamps(database, table, looks, true);
}

}  // namespace

void createAheadOfClockLookTable(SQLite::Database& database) { createStampTable(database, table); }

QHash<QString, SleepLogFileStamp> keptLooksAheadOfClock(SQLite::Database& database) {
    return readStamps(database, table);
}

QString keepLooksOfPass(SQLite::Database& database, const QHash<QString, SleepLogFileStamp>& before,
                        const QList<std::pair<QString, SleepLogFileStamp>>& looks) {
    if (before.isEmpty() && looks.isEmpty()) {
        return {};
    }
    try {
        keepLooksAheadOfClock(database, looks);
        return {};
    } catch (const std::exception& error) {
        return QStringLiteral("\nhow files dated ahead of the clock look is not kept: ") +
               QString::fromUtf8(error.what());
    }
}

}  // namespace nocturna
