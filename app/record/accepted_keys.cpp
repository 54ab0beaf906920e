/*
 * Keeps track of which upload keys the cloud has accepted, using the record database and a
 * kept-keys file as fallback. recordAcceptedKeys tries the database first and the file second.
 * moveKeptKeysIntoRecord later brings the file's keys into the database and returns those still
 * outside it. sentKeysAmong takes such keys as `aside` and joins them with what the database
 * holds, so a key counts as sent in either place.
 */
#include "app/record/accepted_keys.h"

#include "app/context/app_context.h"
#include "app/record/kept_keys_file.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include <stdexcept>

namespace nocturna {
namespace {

// The path is derived from the database's own file name, so writing and moving keys find the same
// file for the same record.
QString keptKeysPath(SQLite::Database& database) {
    return keptKeysPathFor(QString::fromStdString(database.getFilename()));
}

// How the log names the items of a table, and where it tells of them.
struct TableWords {
    QString items;
    QString category;
};

TableWords wordsOf(KeyTable table) {
    if (table == KeyTable::fileNames) {
        return {QStringLiteral("LogsInfo"), category::logsInfo};
    }
    return {QStringLiteral("AlarmInfo"), category::alarmInfo};
}

QString keyCount(const QStringList& keys) { return QStringLiteral("%1 key(s)").arg(keys.size()); }

// Writes one line per table that has keys and none for an empty one. `text` arrives complete and
// is only appended, so a percent sign in a path or error is not taken for a placeholder.
void logForEachTable(LogFiles& logs, const KeptKeys& kept, const QString& text) {
    for (KeyTable table : {KeyTable::alarmDates, KeyTable::fileNames}) {
        const QStringList& keys = kept.of(table);
        if (!keys.isEmpty()) {
            const TableWords words = wordsOf(table);
            logs.write(words.items + ' ' + keyCount(keys) + text, words.category);
        }
    }
}

}  // namespace

QSet<QString> sentKeysAmong(SQLite::Database& database, KeyTable table, QStringList keys, const KeptKeys& aside) {
    // With nothing asked, the database is not queried.
    if (keys.isEmpty()) {
        return QSet<QString>();
    }
    QSet<QString> sent;
    if (table == KeyTable::fileNames) {
        sent = sentFileNames(database, keys);
    } else {
        sent = sentAlarmDates(database, keys);
    }
    if (aside.of(table).isEmpty()) {
        return sent;
    }
    // Only keys that were asked for may enter the result. Asked for a, b and c, with a in the
    // record and b and d aside, the answer is a and b; d is dropped.
    const QSet<QString> asked(keys.begin(), keys.end());
    for (const QString& key : aside.of(table)) {
        if (asked.contains(key)) {
            sent.insert(key);
        }
    }
    return sent;
}

// `write` has to throw a std::exception when it fails, since a normal return is taken as success.
// `keys` must be the same keys that `write` records, because they are what goes into the file if
// it fails.
KeysKept recordAcceptedKeys(SQLite::Database& database, KeyTable table, QStringList keys, LogFiles& logs,
                            const std::function<void()>& write) {
    const TableWords words = wordsOf(table);
    QString refusal;
    try {
        write();
        return KeysKept::inRecord;
    } catch (const std::exception& error) {
        // The text is copied because the exception is gone once this block ends, and both messages
        // below need it.
        refusal = QString::fromUtf8(error.what());
    }
    const QString path = keptKeysPath(database);
    try {
        addKeptKeys(path, table, keys);
    } catch (const std::exception& error) {
        // The same text is logged and thrown, and it carries both causes: why the record refused
        // and why the file could not be written.
        const QString text = QStringLiteral(
                                 "%1 sent, but its %2 are neither recorded (%3) nor kept aside (%4); "
                                 "they may be sent again.")
                                 .arg(words.items, keyCount(keys), refusal, QString::fromUtf8(error.what()));
        logs.write(text, words.category);
        throw std::runtime_error(text.toStdString());
    }
    // With three keys and a locked database this reads "LogsInfo sent, but the record could not
    // take its 3 key(s) (database is locked); ...".
    logs.write(QStringLiteral("%1 sent, but the record could not take its %2 (%3); they are kept in %4 "
                              "and count as sent until a later pass moves them into the record.")
                   .arg(words.items, keyCount(keys), refusal, path),
               words.category);
    return KeysKept::aside;
}

KeptKeys moveKeptKeysIntoRecord(const AppContext& context, LogFiles& logs) {
    // Without a connection there is no record to move them into; the sent
    // checks fail on their own and say why.
    if (!context.hasDatabase()) {
        return {};
    }
    SQLite::Database& database = context.database();
    const QString path = keptKeysPath(database);
    // Outside the try blocks, so a file that cannot be read ends the pass with an exception
    // instead of passing for one without keys.
    const KeptKeys kept = readKeptKeys(path);
    if (kept.isEmpty()) {
        return kept;
    }
    try {
        // Both tables go in together: if either insert throws, the transaction is rolled back on
        // leaving the block, and the file still holds every key.
        SQLite::Transaction transaction(database);
        insertKeysIgnoringRepeats(database, KeyTable::fileNames, kept.fileNames);
        insertKeysIgnoringRepeats(database, KeyTable::alarmDates, kept.alarmDates);
        transaction.commit();
    } catch (const std::exception& error) {
        logForEachTable(logs, kept,
                        QStringLiteral(" kept in %1 not yet moved into the record (%2); they still count as sent.")
                            .arg(path, QString::fromUtf8(error.what())));
        // The caller has to go on treating these as sent, since the database does not hold them.
        return kept;
    }
    try {
        // Done only after the commit. The other way round, a failed commit would lose the keys,
        // and their items would be uploaded again.
        removeKeptKeys(path);
    } catch (const std::exception& error) {
        // The keys are in the record now; moving them again changes nothing.
        logForEachTable(
            logs, kept,
            QStringLiteral(" kept in %1 moved into the record, but %2").arg(path, QString::fromUtf8(error.what())));
        return {};
    }
    logForEachTable(logs, kept, QStringLiteral(" kept in %1 moved into the record.").arg(path));
    return {};
}

}  // namespace nocturna
