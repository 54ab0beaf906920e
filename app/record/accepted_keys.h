#pragma once

#include "app/logs/log_files.h"

#include "app/record/sent_keys.h"

#include <QSet>
#include <QString>
#include <QStringList>

namespace nocturna {

class AppContext;

// The keys of uploads the cloud accepted. Another program can hold a lock
// on the record (a database browser left open, a backup) longer than a
// write waits for it; the keys are then kept in a file beside the record
// and count as sent until a later pass moves them in, so nothing accepted
// goes twice.

// Which of these keys count as sent: those the record holds and those kept
// aside. Throws when the record cannot be read or the kept keys cannot be.
QSet<QString> sentKeysAmong(SQLite::Database& database, KeyTable table, QStringList keys);

enum class KeysKept { inRecord, aside };

// Records the keys of an accepted upload in one transaction; when the
// record refuses them, keeps them aside and logs it. Throws, after logging,
// only when neither works: those items may then go again.
KeysKept recordAcceptedKeys(SQLite::Database& database, KeyTable table, QStringList keys, LogFiles& logs);

// Moves the keys kept aside into the record (one already there stays as it
// is) and then removes their file, logging what was moved. When the record
// still refuses them they stay aside, still counting as sent. Nothing
// happens while no record is open. Throws when the kept keys cannot be read.
void moveKeptKeysIntoRecord(const AppContext& context, LogFiles& logs);

}  // namespace nocturna
