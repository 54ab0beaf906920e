#pragma once

#include "app/sleep_log/sleep_log_analysis.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

namespace SQLite {
class Database;
class Statement;
}  // namespace SQLite

namespace nocturna {

// The journal of the sleep-log files: one row per file the passes have
// something to remember about, kept across runs, with how the file looked
// (size and time) and what it is now. A file without a row is new to the
// passes; `SaveFileName` stays the truth of what was delivered, and its keys
// are written in the same transaction as their journal rows.
//
// Every routine looks up or writes a whole batch with one statement (the keys
// go in as one JSON array), and throws when the record cannot be read or
// written. It runs over the connection the caller holds and keeps no
// statement between calls.

enum class SleepLogState {
    // Delivered: how it looked when it was read for its upload, so that a later
    // change is noticed.
    sent,
    // Its analysis made no record for its sensor's kind: analysed again only
    // when it or that kind changes.
    withoutRecord,
    // Dated ahead of the clock at the last pass: settled once it looks the same
    // at the next one.
    aheadOfClock,
};

struct JournalEntry {
    SleepLogState state = SleepLogState::sent;
    SleepLogFileStamp stamp;
    // The sensor and the kind that made no record; empty in the other states.
    SensorWithoutRecord cause;

    bool operator==(const JournalEntry& other) const {
        return state == other.state && stamp == other.stamp && cause.sensor == other.cause.sensor &&
               cause.kind == other.cause.kind;
    }
};

using JournalEntries = QList<std::pair<QString, JournalEntry>>;

// The journal's columns, in the order `journalRowOf` reads them.
inline constexpr const char* journalColumns = "fileName, size, modifiedMs, state, sensorId, analysisKind";

// The key and entry of a row selected as `journalColumns`; nothing for a row
// whose key is not text or whose state this version does not know.
std::optional<std::pair<QString, JournalEntry>> journalRowOf(SQLite::Statement& row);

// Creates the journal when it is missing, within the caller's transaction. A
// record whose looks were kept in the tables of earlier versions has them
// carried over, a sent look first, and those tables dropped.
void createSleepLogJournal(SQLite::Database& database);

// The entries of these keys.
QHash<QString, JournalEntry> journalEntriesAmong(SQLite::Database& database, const QStringList& keys);

// The looks of the files dated ahead of the clock at the last pass.
QHash<QString, SleepLogFileStamp> looksAheadOfClock(SQLite::Database& database);

// Keeps these entries in place of those of the same keys, in one transaction.
// A sent entry gives way only to another sent one: what was delivered stays
// known whatever a later pass sees of the file.
void keepJournalEntries(SQLite::Database& database, const JournalEntries& entries);

// Keeps exactly these looks ahead of the clock, in place of those of the last
// pass, in one transaction: a file no longer seen ahead has nothing to compare.
void keepOnlyLooksAheadOfClock(SQLite::Database& database, const QList<std::pair<QString, SleepLogFileStamp>>& looks);

// Records the keys of delivered files and how each looked, in one
// transaction: all of them or none. Recording a key already held fails with
// SQLite's uniqueness error.
void recordSentSleepLogs(SQLite::Database& database, const QStringList& keys,
                         const QList<std::pair<QString, SleepLogFileStamp>>& looks);

}  // namespace nocturna
