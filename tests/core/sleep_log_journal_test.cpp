#include "app/record/sleep_log_journal.h"
#include "app/context/app_context.h"
#include "app/record/record_repair.h"
#include "app/record/sent_keys.h"
#include "tests/support/temp_home.h"

#include <SQLiteCpp/SQLiteCpp.h>

namespace nocturna::testing {
namespace {

SleepLogFileStamp stampAt(qint64 size, qint64 ms) { return {size, QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC)}; }

JournalEntry entry(SleepLogState state, SleepLogFileStamp stamp, SensorWithoutRecord cause = {}) {
    return {.state = state, .stamp = std::move(stamp), .cause = std::move(cause)};
}

class Journal : public TempHome {
protected:
    void SetUp() override {
        TempHome::SetUp();
        openDatabase();
    }
    SQLite::Database& record() const { return context().database(); }
    int rowsOf(const char* table) const {
        return record().execAndGet(std::string("SELECT COUNT(*) FROM ") + table).getInt();
    }
};

// Keys are file names: whatever they hold, a lookup as a set finds each
// exactly, and a sent entry is never lost to what a later pass sees.
TEST_F(Journal, EntriesAreFoundByTheirExactKeysAndASentOneGivesWayOnlyToASentOne) {
    const QString quoted = QStringLiteral("O'Brien_NemuriScan/x;\"DROP TABLE SleepLogJournal;--.csv");
    const QString japanese = QStringLiteral("居室_NemuriScan/夜.csv");
    keepJournalEntries(record(), {{quoted, entry(SleepLogState::sent, stampAt(10, 1000))},
                                  {japanese, entry(SleepLogState::withoutRecord, stampAt(20, 2000), {"S1", "00"})}});

    keepJournalEntries(record(), {{quoted, entry(SleepLogState::withoutRecord, stampAt(11, 1100), {"S2", "00"})},
                                  {japanese, entry(SleepLogState::sent, stampAt(21, 2100))}});
    keepOnlyLooksAheadOfClock(record(), {{quoted, stampAt(12, 1200)}});

    const QHash<QString, JournalEntry> found = journalEntriesAmong(
        record(), {quoted, japanese, quoted, QStringLiteral("o'brien_NemuriScan/x.csv"), QStringLiteral("absent")});
    EXPECT_EQ(found.size(), 2);
    EXPECT_EQ(found.value(quoted), entry(SleepLogState::sent, stampAt(10, 1000)));
    EXPECT_EQ(found.value(japanese), entry(SleepLogState::sent, stampAt(21, 2100)));
    EXPECT_TRUE(looksAheadOfClock(record()).isEmpty());
    EXPECT_TRUE(journalEntriesAmong(record(), {}).isEmpty());
}

TEST_F(Journal, OnlyThePassesLastLooksAheadOfClockAreKept) {
    keepOnlyLooksAheadOfClock(record(), {{"a", stampAt(1, 100)}, {"b", stampAt(2, 200)}});
    keepOnlyLooksAheadOfClock(record(), {{"b", stampAt(3, 300)}});
    EXPECT_EQ(looksAheadOfClock(record()), (QHash<QString, SleepLogFileStamp>{{"b", stampAt(3, 300)}}));
    keepOnlyLooksAheadOfClock(record(), {});
    EXPECT_EQ(rowsOf("SleepLogJournal"), 0);
}

// A delivery is recorded with the looks of its files, or not at all: a key
// recorded without its look would hide a later change, a look without its key
// would not be a delivery.
TEST_F(Journal, ADeliveryIsRecordedWithItsLooksWhollyOrNotAtAll) {
    recordSentSleepLogs(record(), {"a", "b"}, {{"a", stampAt(1, 100)}});
    EXPECT_EQ(sentFileNames(record(), {"a", "b"}).size(), 2);
    EXPECT_EQ(journalEntriesAmong(record(), {"a", "b"}).keys(), QList<QString>{"a"});

    EXPECT_THROW(recordSentSleepLogs(record(), {"c", "a"}, {{"c", stampAt(3, 300)}}), SQLite::Exception);
    EXPECT_TRUE(sentFileNames(record(), {"c"}).isEmpty());
    EXPECT_TRUE(journalEntriesAmong(record(), {"c"}).isEmpty());
}

// The looks an earlier version kept in three tables of their own become the
// journal's rows when the record is first opened, and those tables go.
TEST_F(Journal, TheLooksOfAnEarlierLayoutAreCarriedOverOnce) {
    record().exec("DROP TABLE SleepLogJournal");
    record().exec(
        "CREATE TABLE SentSleepLogStamp (fileName TEXT PRIMARY KEY, size INTEGER NOT NULL, modifiedMs INTEGER NOT "
        "NULL)");
    record().exec(
        "CREATE TABLE AheadOfClockSleepLogLook (fileName TEXT PRIMARY KEY, size INTEGER NOT NULL, modifiedMs "
        "INTEGER NOT NULL)");
    record().exec(
        "CREATE TABLE NoRecordSleepLog (fileName TEXT PRIMARY KEY, size INTEGER NOT NULL, modifiedMs INTEGER NOT "
        "NULL, sensorId TEXT NOT NULL, analysisKind TEXT NOT NULL)");
    record().exec("INSERT INTO SentSleepLogStamp VALUES ('sent', 1, 100), ('both', 2, 200)");
    record().exec("INSERT INTO NoRecordSleepLog VALUES ('none', 3, 300, 'S1', '00'), ('both', 4, 400, 'S2', '00')");
    record().exec("INSERT INTO AheadOfClockSleepLogLook VALUES ('ahead', 5, 500)");
    recordFileNames(record(), {"sent", "both"});

    openDatabase();
    openDatabase();

    EXPECT_EQ(
        journalEntriesAmong(record(), {"sent", "both", "none"}),
        (QHash<QString, JournalEntry>{{"sent", entry(SleepLogState::sent, stampAt(1, 100))},
                                      {"both", entry(SleepLogState::sent, stampAt(2, 200))},
                                      {"none", entry(SleepLogState::withoutRecord, stampAt(3, 300), {"S1", "00"})}}));
    EXPECT_EQ(looksAheadOfClock(record()), (QHash<QString, SleepLogFileStamp>{{"ahead", stampAt(5, 500)}}));
    EXPECT_EQ(sentFileNames(record(), {"sent", "both", "none"}).size(), 2);
    EXPECT_EQ(record()
                  .execAndGet("SELECT COUNT(*) FROM sqlite_master WHERE name IN ('SentSleepLogStamp', "
                              "'NoRecordSleepLog', 'AheadOfClockSleepLogLook')")
                  .getInt(),
              0);
}

// A repair saves the journal's entries with the keys, except a sent entry
// whose key is not among them: only a key says a night was delivered.
TEST_F(Journal, ARepairSavesTheEntriesThatTheSavedKeysBear) {
    recordSentSleepLogs(record(), {"sent"}, {{"sent", stampAt(1, 100)}});
    keepJournalEntries(record(), {{"lost", entry(SleepLogState::sent, stampAt(2, 200))},
                                  {"none", entry(SleepLogState::withoutRecord, stampAt(3, 300), {"S1", "00"})}});
    keepOnlyLooksAheadOfClock(record(), {{"ahead", stampAt(4, 400)}});

    // The repair runs with the program stopped: Windows moves no open file.
    context().setDatabase(nullptr);
    const RecordRepair repair = repairRecord(context(), *clock, path("test.db"));

    EXPECT_EQ(repair.fileLooks, 3);
    EXPECT_EQ(
        journalEntriesAmong(record(), {"sent", "lost", "none"}),
        (QHash<QString, JournalEntry>{{"sent", entry(SleepLogState::sent, stampAt(1, 100))},
                                      {"none", entry(SleepLogState::withoutRecord, stampAt(3, 300), {"S1", "00"})}}));
    EXPECT_EQ(looksAheadOfClock(record()), (QHash<QString, SleepLogFileStamp>{{"ahead", stampAt(4, 400)}}));
}

}  // namespace
}  // namespace nocturna::testing
