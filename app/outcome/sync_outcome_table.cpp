/*
 * Keeps one row per pass in an SQLite table and turns outcomes into text columns and back. Storing
 * first runs prepareTable, which creates or extends the table, and then replaces the pass's row.
 * Reading only looks at layoutVersion and picks a query that fits it, so it changes nothing. Both
 * directions share the name tables, so a stored word and its enumeration value must stay paired
 * there. afterRetries has no column and reads back as false.
 */
#include "app/outcome/sync_outcome_table.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include <utility>

namespace nocturna {
namespace {

using Kind = SyncFailure::Kind;

// The names stored for the failure kinds; the names, not the enumeration's
// numbers, so that a later program can reorder its kinds.
const std::pair<Kind, const char*> kindNames[] = {
    {Kind::noConnection, "noConnection"},
    {Kind::noReply, "noReply"},
    {Kind::serverError, "serverError"},
    {Kind::loginFailed, "loginFailed"},
    {Kind::folderMissing, "folderMissing"},
    {Kind::folderNotSet, "folderNotSet"},
    {Kind::recordUnusable, "recordUnusable"},
    {Kind::fileMissing, "fileMissing"},
    {Kind::other, "other"},
};

using Folder = SyncFailure::Folder;

const std::pair<Folder, const char*> folderNames[] = {
    {Folder::alarm, "alarm"},
    {Folder::state, "state"},
    {Folder::sleepLog, "sleepLog"},
};

// Folder::unnamed has no entry, so it falls through to nullptr, which storeSyncOutcome writes as a
// NULL folder.
const char* folderName(Folder folder) {
    for (const auto& [known, name] : folderNames) {
        if (known == folder) return name;
    }
    return nullptr;
}

// A word the table does not know becomes unnamed, so a row with one still reads back.
Folder folderNamed(const std::string& stored) {
    for (const auto& [folder, name] : folderNames) {
        if (stored == name) return folder;
    }
    return Folder::unnamed;
}

const char* kindName(Kind kind) {
    for (const auto& [known, name] : kindNames) {
        if (known == kind) return name;
    }
    return "other";
}

// An unknown word reads back as other rather than as no failure: a failed pass must not turn into
// a successful one.
Kind kindNamed(const std::string& stored) {
    for (const auto& [kind, name] : kindNames) {
        if (stored == name) return kind;
    }
    return Kind::other;
}

// These words are the primary key of SyncOutcome: changing one would orphan the row stored under
// it.
const char* passName(SyncPass pass) { return pass == SyncPass::alarmsAndLogs ? "alarmsAndLogs" : "stateInfo"; }

// The layout version of the outcome table in this database; 0 when it has none yet.
int layoutVersion(SQLite::Database& database) {
    if (!database.tableExists("SyncOutcomeSchema")) {
        return 0;
    }
    // MAX over an empty table still gives one row, holding NULL, so there is a column to read and
    // an empty table counts as version 0.
    SQLite::Statement version(database, "SELECT MAX(version) FROM SyncOutcomeSchema");
    version.executeStep();
    return version.getColumn(0).isNull() ? 0 : version.getColumn(0).getInt();
}

// The first layout, which outcomes stored by earlier programs have.
constexpr int firstSchemaVersion = 1;

// Adds a row and leaves older ones: after an upgrade the table holds 1 and 2, and MAX(version)
// gives 2.
void noteLayoutVersion(SQLite::Database& database) {
    SQLite::Statement insert(database, "INSERT INTO SyncOutcomeSchema (version) VALUES (?)");
    insert.bind(1, syncOutcomeSchemaVersion);
    insert.exec();
}

bool prepareTable(SQLite::Database& database) {
    // The layout change and its version row commit together; an exception before the commit rolls
    // both back, so the next call starts from the old layout.
    SQLite::Transaction transaction(database);
    const int version = layoutVersion(database);
    if (version == 0) {
        database.exec("CREATE TABLE IF NOT EXISTS SyncOutcomeSchema (version INTEGER NOT NULL)");
        database.exec(
            "CREATE TABLE IF NOT EXISTS SyncOutcome (pass TEXT PRIMARY KEY, finishedAt TEXT NOT NULL, failure TEXT, "
            "status INTEGER NOT NULL, alarmsSent INTEGER NOT NULL, nightsSent INTEGER NOT NULL, folder TEXT)");
        noteLayoutVersion(database);
    } else if (version == firstSchemaVersion) {
        database.exec("ALTER TABLE SyncOutcome ADD COLUMN folder TEXT");
        noteLayoutVersion(database);
    }
    transaction.commit();
    // version is the number found before any change, so 0 and 1 mean the table was just brought up
    // to date. A 3 matches neither branch above and gives false with nothing changed.
    return version == 0 || version == firstSchemaVersion || version == syncOutcomeSchemaVersion;
}

}  // namespace

bool storeSyncOutcome(SQLite::Database& database, SyncPass pass, const SyncOutcome& outcome) {
    if (!prepareTable(database)) {
        return false;
    }
    SQLite::Statement store(database,
                            "INSERT OR REPLACE INTO SyncOutcome (pass, finishedAt, failure, status, alarmsSent, "
                            "nightsSent, folder) VALUES (?, ?, ?, ?, ?, ?, ?)");
    store.bind(1, passName(pass));
    store.bind(2, outcome.finishedAt.toString(Qt::ISODateWithMs).toStdString());
    if (outcome.failure) {
        store.bind(3, kindName(outcome.failure->kind));
        store.bind(4, outcome.failure->status);
    } else {
        // Binding no value stores NULL, which is how a row says the pass succeeded; status is NOT
        // NULL and so gets 0.
        store.bind(3);
        store.bind(4, 0);
    }
    store.bind(5, outcome.alarmsSent);
    store.bind(6, outcome.nightsSent);
    const char* folder = outcome.failure ? folderName(outcome.failure->folder) : nullptr;
    if (folder) {
        store.bind(7, folder);
    } else {
        store.bind(7);
    }
    store.exec();
    return true;
}

std::optional<SyncOutcome> storedSyncOutcome(SQLite::Database& database, SyncPass pass) {
    const int version = layoutVersion(database);
    if (version != firstSchemaVersion && version != syncOutcomeSchemaVersion) {
        return std::nullopt;
    }
    // A first-layout row has no folder; it reads back as an unnamed one.
    SQLite::Statement read(database, version == firstSchemaVersion
                                         ? "SELECT finishedAt, failure, status, alarmsSent, nightsSent, NULL "
                                           "FROM SyncOutcome WHERE pass = ?"
                                         : "SELECT finishedAt, failure, status, alarmsSent, nightsSent, folder "
                                           "FROM SyncOutcome WHERE pass = ?");
    read.bind(1, passName(pass));
    if (!read.executeStep()) {
        return std::nullopt;
    }
    SyncOutcome outcome;
    outcome.finishedAt =
        QDateTime::fromString(QString::fromStdString(read.getColumn(0).getString()), Qt::ISODateWithMs);
    if (!read.getColumn(1).isNull()) {
        outcome.failure = SyncFailure{kindNamed(read.getColumn(1).getString()), read.getColumn(2).getInt()};
        if (!read.getColumn(5).isNull()) {
            outcome.failure->folder = folderNamed(read.getColumn(5).getString());
        }
    }
    outcome.alarmsSent = read.getColumn(3).getInt();
    outcome.nightsSent = read.getColumn(4).getInt();
    return outcome;
}

}  // namespace nocturna
