#pragma once

#include "app/outcome/sync_outcome.h"

#include <optional>

namespace SQLite {
class Database;
}

namespace nocturna {

// The last outcome of each pass, in a table of its own beside the record of
// what was sent, which it never touches. The table's layout has a version of
// its own, kept in the table "SyncOutcomeSchema": a layout this program does
// not know (written by a later version) is neither read nor written.
// Version 2 added the folder a failure is about; a version 1 table is
// extended in place when an outcome is stored, and its rows read back
// without a folder.
inline constexpr int syncOutcomeSchemaVersion = 2;

// Creates the table when it is missing, then stores the outcome in place of
// the pass's earlier one. False, writing nothing, when the table has a layout
// this program does not know. Throws on a database error.
bool storeSyncOutcome(SQLite::Database& database, SyncPass pass, const SyncOutcome& outcome);

// The stored outcome of the pass; nothing when there is none or the table has
// a layout this program does not know. Creates nothing. Throws on a database
// error.
std::optional<SyncOutcome> storedSyncOutcome(SQLite::Database& database, SyncPass pass);

}  // namespace nocturna
