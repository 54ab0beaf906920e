/*
 * Remembers for each sleep-log file its last look and its state, in the one table SleepLogJournal.
 * Writes turn their entries into one JSON array and pass through upsertEntries, whose conflict
 * clause keeps a sent row from being overwritten by another state. Reads turn rows back into
 * entries, journalRowOf dropping those it cannot interpret. The public writers each open their own
 * transaction, so they cannot be called inside another; createSleepLogJournal opens none and
 * relies on its caller's.
 */
#include "app/record/sleep_log_journal.h"

#include "app/record/key_set.h"
#include "app/record/sent_keys.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include <nlohmann/json.hpp>

namespace nocturna {
namespace {

// The states as the table keeps them, in words an integrator reading the
// record can follow.
const char* stateWord(SleepLogState state) {
    // These words are stored data and also stand as literals in the SQL below. Changing one here
    // alone would make existing rows unreadable and break the state conditions.
    switch (state) {
        case SleepLogState::sent:
            return "sent";
        case SleepLogState::withoutRecord:
            return "noRecord";
        case SleepLogState::aheadOfClock:
            return "aheadOfClock";
    }
    return "sent";
}

std::optional<SleepLogState> stateOf(const std::string& word) {
    // Compares against stateWord, so both directions share one spelling. A new state must join
    // this list as well, or its rows would read as unknown.
    for (SleepLogState state : {SleepLogState::sent, SleepLogState::withoutRecord, SleepLogState::aheadOfClock}) {
        if (word == stateWord(state)) {
            return state;
        }
    }
    return std::nullopt;
}

SleepLogFileStamp journalStampOf(const SQLite::Column& size, const SQLite::Column& modifiedMs) {
    // The time is stored as milliseconds since the epoch and rebuilt in UTC, so the local time
    // zone plays no part: 0 becomes 1970-01-01 00:00 UTC.
    return {size.getInt64(), QDateTime::fromMSecsSinceEpoch(modifiedMs.getInt64(), Qt::UTC)};
}

// The looks earlier versions kept in a table of their own each, with the
// state their rows stand for, the sent ones first: a file found in two of
// them keeps what was delivered.
struct EarlierLooks {
    const char* table;
    const char* rowsAsJournal;
};

// Each SELECT must yield six values in the column order of SleepLogJournal, because the INSERT
// that uses it names no columns. The order of the rows here decides which look wins.
const EarlierLooks earlierLooks[] = {
    {"SentSleepLogStamp", "SELECT fileName, size, modifiedMs, 'sent', NULL, NULL FROM SentSleepLogStamp"},
    {"NoRecordSleepLog", "SELECT fileName, size, modifiedMs, 'noRecord', sensorId, analysisKind FROM NoRecordSleepLog"},
    {"AheadOfClockSleepLogLook",
     "SELECT fileName, size, modifiedMs, 'aheadOfClock', NULL, NULL FROM AheadOfClockSleepLogLook"},
};

void carryOverEarlierLooks(SQLite::Database& database) {
    for (const EarlierLooks& earlier : earlierLooks) {
        // A table is dropped once its rows are copied, so a later start finds nothing to do. For a
        // file in both SentSleepLogStamp and NoRecordSleepLog, the sent row goes in first and OR
        // IGNORE passes over the second; a row already in the journal also stays. The caller's
        // transaction keeps the copy and the drop together.
        if (database.tableExists(earlier.table)) {
            database.exec(std::string("INSERT OR IGNORE INTO SleepLogJournal ") + earlier.rowsAsJournal);
            database.exec(std::string("DROP TABLE ") + earlier.table);
        }
    }
}

std::string entriesParameter(const JournalEntries& entries) {
    nlohmann::json rows = nlohmann::json::array();
    for (const auto& [key, entry] : entries) {
        nlohmann::json row = {key.toStdString(), entry.stamp.size, entry.stamp.modified.toMSecsSinceEpoch(),
                              stateWord(entry.state)};
        // Rows in the other states stop after four values, such as ["a", 120, 5000, "sent"].
        // json_extract gives NULL for the absent fifth and sixth, so an update also clears a cause
        // left from an earlier state.
        if (entry.state == SleepLogState::withoutRecord) {
            row.push_back(entry.cause.sensor.toStdString());
            row.push_back(entry.cause.kind.toStdString());
        }
        rows.push_back(std::move(row));
    }
    return rows.dump();
}

// Within the caller's transaction.
void upsertEntries(SQLite::Database& database, const JournalEntries& entries) {
    if (entries.isEmpty()) {
        return;
    }
    // "WHERE true" keeps SQLite from reading the conflict clause as a join's.
    SQLite::Statement upsert(
        database,
        "INSERT INTO SleepLogJournal (fileName, size, modifiedMs, state, sensorId, analysisKind) "
        "SELECT json_extract(value, '$[0]'), json_extract(value, '$[1]'), json_extract(value, '$[2]'), "
        "json_extract(value, '$[3]'), json_extract(value, '$[4]'), json_extract(value, '$[5]') "
        "FROM json_each(?) WHERE true "
        "ON CONFLICT (fileName) DO UPDATE SET size = excluded.size, modifiedMs = excluded.modifiedMs, "
        "state = excluded.state, sensorId = excluded.sensorId, analysisKind = excluded.analysisKind "
        "WHERE SleepLogJournal.state <> 'sent' OR excluded.state = 'sent'");
    // Rows are applied one by one. A noRecord entry meeting a held sent row fails the final WHERE
    // and changes nothing, without an error; a sent entry meeting a noRecord row replaces all its
    // values. A key given twice in the batch follows the same rule against its own first row.
    upsert.bind(1, entriesParameter(entries));
    upsert.exec();
}

// Leaves the cause empty, so it suits only the states that have none.
JournalEntries asEntries(SleepLogState state, const QList<std::pair<QString, SleepLogFileStamp>>& looks) {
    JournalEntries entries;
    entries.reserve(looks.size());
    for (const auto& [key, stamp] : looks) {
        entries.append({key, JournalEntry{.state = state, .stamp = stamp, .cause = {}}});
    }
    return entries;
}

}  // namespace

std::optional<std::pair<QString, JournalEntry>> journalRowOf(SQLite::Statement& row) {
    const std::optional<SleepLogState> state = stateOf(row.getColumn(3).getString());
    // A TEXT key column in SQLite can still hold a blob or NULL, hence the check on the key as
    // well as on the state.
    if (!row.getColumn(0).isText() || !state) {
        return std::nullopt;
    }
    return std::pair{QString::fromStdString(row.getColumn(0).getString()),
                     JournalEntry{.state = *state,
                                  .stamp = journalStampOf(row.getColumn(1), row.getColumn(2)),
                                  .cause = {QString::fromStdString(row.getColumn(4).getString()),
                                            QString::fromStdString(row.getColumn(5).getString())}}};
}

void createSleepLogJournal(SQLite::Database& database) {
    // The cause columns allow NULL because only noRecord rows fill them.
    database.exec(
        "CREATE TABLE IF NOT EXISTS SleepLogJournal (fileName TEXT PRIMARY KEY, size INTEGER NOT NULL, "
        "modifiedMs INTEGER NOT NULL, state TEXT NOT NULL, sensorId TEXT, analysisKind TEXT)");
    // Lets the queries and the delete by state find their rows without reading the whole journal.
    database.exec("CREATE INDEX IF NOT EXISTS SleepLogJournalByState ON SleepLogJournal (state)");
    // Must follow the CREATE TABLE, since it inserts into the journal.
    carryOverEarlierLooks(database);
}

QHash<QString, JournalEntry> journalEntriesAmong(SQLite::Database& database, const QStringList& keys) {
    QHash<QString, JournalEntry> entries;
    if (keys.isEmpty()) {
        return entries;
    }
    // CROSS JOIN makes SQLite walk the asked keys in the outer loop and find each through the
    // primary key.
    SQLite::Statement select(database, std::string("SELECT ") + journalColumns +
                                           " FROM json_each(?) AS asked CROSS JOIN SleepLogJournal "
                                           "ON fileName = asked.value");
    select.bind(1, keySetParameter(keys));
    while (select.executeStep()) {
        // A row in a state this version does not know is left as if missing:
        // the file is looked at afresh.
        if (std::optional<std::pair<QString, JournalEntry>> row = journalRowOf(select)) {
            entries.insert(row->first, row->second);
        }
    }
    return entries;
}

QHash<QString, SleepLogFileStamp> looksAheadOfClock(SQLite::Database& database) {
    QHash<QString, SleepLogFileStamp> looks;
    SQLite::Statement select(database,
                             "SELECT fileName, size, modifiedMs FROM SleepLogJournal WHERE state = 'aheadOfClock'");
    while (select.executeStep()) {
        looks.insert(QString::fromStdString(select.getColumn(0).getString()),
                     journalStampOf(select.getColumn(1), select.getColumn(2)));
    }
    return looks;
}

void keepJournalEntries(SQLite::Database& database, const JournalEntries& entries) {
    if (entries.isEmpty()) {
        return;
    }
    SQLite::Transaction transaction(database);
    upsertEntries(database, entries);
    transaction.commit();
}

void keepOnlyLooksAheadOfClock(SQLite::Database& database, const QList<std::pair<QString, SleepLogFileStamp>>& looks) {
    SQLite::Transaction transaction(database);
    // Clearing first removes files no longer ahead; an empty list therefore still has work to do
    // and is not returned early. Sent rows survive both steps, and a failed write brings the old
    // looks back.
    database.exec("DELETE FROM SleepLogJournal WHERE state = 'aheadOfClock'");
    upsertEntries(database, asEntries(SleepLogState::aheadOfClock, looks));
    transaction.commit();
}

void recordSentSleepLogs(SQLite::Database& database, const QStringList& keys,
                         const QList<std::pair<QString, SleepLogFileStamp>>& looks) {
    SQLite::Transaction transaction(database);
    // Uses insertKeys because recordFileNames would open a second transaction. A key already held
    // throws here, before any look is written, and the rollback leaves neither keys nor looks.
    insertKeys(database, KeyTable::fileNames, keys);
    upsertEntries(database, asEntries(SleepLogState::sent, looks));
    transaction.commit();
}

}  // namespace nocturna
