#include "app/record/record_write_probe.h"

#include "app/record/sent_keys.h"

#include <SQLiteCpp/SQLiteCpp.h>
#include <sqlite3.h>

namespace nocturna {
namespace {

// A probe rather than a transaction held open across the upload: the one
// connection is shared, and whatever else runs on it while the reply is
// awaited (a state-info pass, a manual pass) would land inside that
// transaction and be committed or rolled back with it. The probe is over
// before the first wait, and takes the very keys so a page split or a new
// journal page is exercised as the real insert will.
void probe(SQLite::Database& database, KeyTable table, const QStringList& keys) {
    try {
        database.exec("BEGIN IMMEDIATE");
        insertKeysIgnoringRepeats(database, table, keys);
        database.exec("ROLLBACK");
    } catch (const SQLite::Exception& error) {
        // SQLite may have ended the transaction itself (a full disk does);
        // the reason worth reporting is the first failure, not the rollback's.
        if (!sqlite3_get_autocommit(database.getHandle())) {
            sqlite3_exec(database.getHandle(), "ROLLBACK", nullptr, nullptr, nullptr);
        }
        throw RecordNotWritable(QString::fromStdString(database.getFilename()), QString::fromUtf8(error.what()));
    }
}

}  // namespace

RecordNotWritable::RecordNotWritable(QString path, const QString& reason)
    : std::runtime_error(QStringLiteral("the record %1 cannot be written: %2").arg(path, reason).toStdString()),
      path_(std::move(path)) {}

void proveFileNamesWritable(SQLite::Database& database, QStringList keys) {
    probe(database, KeyTable::fileNames, keys);
}

void proveAlarmDatesWritable(SQLite::Database& database, QStringList keys) {
    probe(database, KeyTable::alarmDates, keys);
}

}  // namespace nocturna
