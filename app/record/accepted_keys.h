#pragma once

#include "app/logs/log_files.h"
#include "app/record/kept_keys_file.h"
#include "app/record/sent_keys.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>

namespace nocturna {

class AppContext;

// The keys of uploads the cloud accepted. Another program can hold a lock
// on the record (a database browser left open, a backup) longer than a
// write waits for it; the keys are then kept in a file beside the record
// and count as sent until a later pass moves them in, so nothing accepted
// goes twice.

// Which of these keys count as sent: those the record holds and those kept
// `aside`. Throws when the record cannot be read.
QSet<QString> sentKeysAmong(SQLite::Database& database, KeyTable table, QStringList keys, const KeptKeys& aside);

enum class KeysKept { inRecord, aside };

// Records the keys of an accepted upload with `write`, which writes them
// and whatever goes with them in one transaction; when the record refuses
// them, keeps them aside and logs it. Throws, after logging, only when
// neither works: those items may then go again.
KeysKept recordAcceptedKeys(SQLite::Database& database, KeyTable table, QStringList keys, LogFiles& logs,
                            const std::function<void()>& write);

// Moves the keys kept aside into the record (one already there stays as it
// is) and then removes their file, logging what was moved. When the record
// still refuses them they stay aside, still counting as sent. Yields the
// keys still kept aside, read once here so that the lookups of a cycle need
// not read the file again; nothing while no record is open. Throws when the
// kept keys cannot be read.
KeptKeys moveKeptKeysIntoRecord(const AppContext& context, LogFiles& logs);

}  // namespace nocturna
