#pragma once

#include "app/config/preferences.h"
#include "app/platform/platform.h"

#include <QString>

#include <memory>
#include <optional>
#include <stdexcept>

namespace SQLite {
class Database;
class Exception;
}  // namespace SQLite

namespace nocturna {

// Windows does not say where the user's profile folder is.
class RecordFolderUnknown : public std::runtime_error {
public:
    RecordFolderUnknown();
};

// The folder that holds the record of sent items: the profile folder on
// Windows, the support folder elsewhere. Throws RecordFolderUnknown when
// USERPROFILE is not set on Windows, and the platform's error when it cannot name a
// support folder.
QString recordBaseFolder(const Platform& platform);
QString recordFilePath(const Platform& platform);

// A connection to the record at this path, created when missing. It changes
// nothing in the file, so that the damage check reads it as it is; the
// record's tables are made (and its journal mode set) only once it passed.
// A statement that meets another program's lock (one writing to the file)
// waits a moment for it instead of failing at once.
std::unique_ptr<SQLite::Database> openRecordConnection(const QString& path);

// A read-only connection to the record at this path, for look-ups made off
// the event loop while the program's own connection writes: it sees what that
// connection committed, and in write-ahead logging neither waits for the
// other.
std::unique_ptr<SQLite::Database> openRecordReader(const QString& path);

// Puts the record in write-ahead logging, where its file system allows:
// readers of the record (a database browser left open, a backup tool, a
// look-up on a worker) then never make a commit wait, and a commit never
// makes them wait. The mode stays with the file. A file system that cannot
// share the log's index (a network folder), or another program holding the
// record while the mode would change, leaves it in the rollback journal,
// which works as well, only with those waits. The connection then folds the
// log back into the file only once it has grown large, as a backstop:
// `foldWriteAheadLog` does it between cycles, off the event loop.
void useWriteAheadLog(SQLite::Database& database);

// Folds what the write-ahead log holds back into the record's file, as far
// as no reader holds it back, through a connection of its own; for a worker,
// as the copying grows with what a cycle wrote. Never throws: yields why it
// could not, or nothing.
std::optional<QString> foldWriteAheadLog(const QString& path);

// Whether a record at this path held its tables before. The answer is kept
// in the preferences, outside the file, so an emptied file (0 bytes, tables
// gone) can be told from a first start.
bool recordTablesExpected(const Preferences& prefs, const QString& path);
void markRecordTablesCreated(Preferences& prefs, const QString& path);

// Why the record cannot be trusted, naming its file, or nothing when it
// looks whole. Only reads: a damaged file stays exactly as it is.
std::optional<QString> findRecordDamage(SQLite::Database& database, const QString& path, bool tablesExpected);
// SQLite's word for a file whose content is broken, as opposed to one that
// cannot be reached (locked, missing folder, no permission).
bool isDamageError(const SQLite::Exception& error);
QString damagedRecordReason(const QString& path, const QString& why);

}  // namespace nocturna
