/*
 * Keeps the keys of delivered files and alarms in two SQLite tables, and creates the tables of the
 * whole record. A batch of keys is bound as one JSON array that json_each unfolds inside SQLite,
 * so a lookup or an insert takes one statement whatever its size. Lookups run through storedKeys
 * and inserts through insertKeySet; the public routines above them choose the table and the verb.
 * The record routines open a transaction of their own, while insertKeys and
 * insertKeysIgnoringRepeats join the caller's, so other rows can be committed with the keys. The
 * tables must exist before keys are read or written.
 */
#include "app/record/sent_keys.h"

#include "app/record/kept_parameters.h"
#include "app/record/key_set.h"
#include "app/record/record_file.h"
#include "app/record/sleep_log_journal.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include <string>

namespace nocturna {
namespace {

struct KeyColumn {
    const char* table;
    const char* column;
};

// A value other than fileNames falls to the alarm table, so a further KeyTable value needs its own
// branch here.
KeyColumn columnOf(KeyTable table) {
    return table == KeyTable::fileNames ? KeyColumn{"SaveFileName", "fileName"} : KeyColumn{"SaveAlarmDate", "dateStr"};
}

// The table is one of the two above, never outside text; the keys are bound.
QSet<QString> storedKeys(SQLite::Database& database, KeyTable table, const QStringList& keys) {
    QSet<QString> stored;
    if (keys.isEmpty()) {
        return stored;
    }
    const KeyColumn key = columnOf(table);
    // The asked keys drive the join, so each costs one look into the key's
    // index whatever the table holds.
    SQLite::Statement select(database, std::string("SELECT asked.value FROM json_each(?) AS asked CROSS JOIN ") +
                                           key.table + " AS held ON held." + key.column + " = asked.value");
    select.bind(1, keySetParameter(keys));
    while (select.executeStep()) {
        stored.insert(QString::fromStdString(select.getColumn(0).getString()));
    }
    return stored;
}

void insertKeySet(SQLite::Database& database, const char* verb, KeyTable table, const QStringList& keys) {
    if (keys.isEmpty()) {
        return;
    }
    const KeyColumn key = columnOf(table);
    // The verb decides what a held key does: plain INSERT fails and leaves none of the batch
    // behind, OR IGNORE passes over that one row.
    SQLite::Statement insert(
        database, std::string(verb) + " INTO " + key.table + " (" + key.column + ") SELECT value FROM json_each(?)");
    insert.bind(1, keySetParameter(keys));
    insert.exec();
}

void insertInOneTransaction(SQLite::Database& database, KeyTable table, const QStringList& keys) {
    // SQLite does not nest BEGIN, so the caller must have no transaction open. If the insert
    // throws, the destructor rolls back.
    SQLite::Transaction transaction(database);
    insertKeys(database, table, keys);
    transaction.commit();
}

}  // namespace

void createRecordTables(SQLite::Database& database) {
    // Comes before the transaction because SQLite cannot switch to write-ahead logging inside one.
    useWriteAheadLog(database);
    // One commit instead of several: each waits for the disk on a first start.
    SQLite::Transaction transaction(database);
    database.exec("CREATE TABLE IF NOT EXISTS SaveFileName (fileName TEXT PRIMARY KEY)");
    database.exec("CREATE TABLE IF NOT EXISTS SaveFolderName (name TEXT PRIMARY KEY)");
    database.exec("CREATE TABLE IF NOT EXISTS SaveAlarmDate (dateStr TEXT PRIMARY KEY)");
    createParameterTable(database);
    createSleepLogJournal(database);
    transaction.commit();
}

void insertKeysIgnoringRepeats(SQLite::Database& database, KeyTable table, const QStringList& keys) {
    insertKeySet(database, "INSERT OR IGNORE", table, keys);
}

void insertKeys(SQLite::Database& database, KeyTable table, const QStringList& keys) {
    insertKeySet(database, "INSERT", table, keys);
}

QSet<QString> sentFileNames(SQLite::Database& database, const QStringList& keys) {
    return storedKeys(database, KeyTable::fileNames, keys);
}

void recordFileNames(SQLite::Database& database, const QStringList& keys) {
    insertInOneTransaction(database, KeyTable::fileNames, keys);
}

QSet<QString> sentAlarmDates(SQLite::Database& database, const QStringList& keys) {
    return storedKeys(database, KeyTable::alarmDates, keys);
}

void recordAlarmDates(SQLite::Database& database, const QStringList& keys) {
    insertInOneTransaction(database, KeyTable::alarmDates, keys);
}

}  // namespace nocturna
