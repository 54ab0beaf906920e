#include "app/record/record_repair.h"

#include "app/context/app_context.h"
#include "app/record/record_file.h"
#include "app/record/sent_keys.h"
#include "app/record/sleep_log_journal.h"

#include <QFile>
#include <QSet>
#include <QStringList>

#include <SQLiteCpp/SQLiteCpp.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace nocturna {
namespace {

// A journal left beside a fresh file would be played back into it, so the
// old file's companions move with it.
const char* const companionSuffixes[] = {"-journal", "-wal", "-shm"};

QString asideName(const Clock& clock, const QString& path) {
    const QString stem = path + QStringLiteral(".damaged-") + clock.now().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString name = stem;
    for (int n = 2; QFile::exists(name); ++n) {
        name = stem + '-' + QString::number(n);
    }
    return name;
}

void moveAside(const QString& path, const QString& aside) {
    if (!QFile::rename(path, aside)) {
        throw std::runtime_error(QStringLiteral("cannot move %1 aside to %2").arg(path, aside).toStdString());
    }
    for (const char* suffix : companionSuffixes) {
        const QString companion = path + QLatin1String(suffix);
        if (QFile::exists(companion) && !QFile::rename(companion, aside + QLatin1String(suffix))) {
            throw std::runtime_error(QStringLiteral("cannot move %1 aside").arg(companion).toStdString());
        }
    }
}

struct TableRescue {
    int unreadableRows = 0;
    QString failure;
};

// The highest row number of a table. When the last page is the one that
// cannot be read, the rows before it are still counted by walking the
// table in order up to the failure. A number beyond what the file's pages
// could hold is a broken one and is cut down, so the lookups end.
qint64 lastRowid(SQLite::Database& database, const QString& table) {
    qint64 last = 0;
    try {
        SQLite::Statement max(database, QStringLiteral("SELECT max(rowid) FROM %1").arg(table).toStdString());
        max.executeStep();
        last = max.getColumn(0).getInt64();
    } catch (const SQLite::Exception&) {
        SQLite::Statement walk(database,
                               QStringLiteral("SELECT rowid FROM %1 ORDER BY rowid").arg(table).toStdString());
        while (walk.tryExecuteStep() == SQLITE_ROW) {
            last = walk.getColumn(0).getInt64();
        }
    }
    const qint64 pages = database.execAndGet("PRAGMA page_count").getInt64();
    const qint64 pageSize = database.execAndGet("PRAGMA page_size").getInt64();
    // A row takes at least six bytes of a page: its cell and its pointer.
    return std::min(last, pages * pageSize / 6);
}

// Each row is looked up on its own by its number, so a page that cannot be
// read costs only its own rows; a number without a row (the journal's rows
// come and go) is passed over. Rows come from the table, not its index: a
// key read from a broken index could name a night never sent, and recording
// it would lose that night for good, while a key missed only means one
// upload again. `take` gets each row read, and passes over one whose values
// are not what the table holds.
TableRescue rescueRows(SQLite::Database& database, const QString& table, const QString& columns,
                       const std::function<void(SQLite::Statement&)>& take) {
    TableRescue rescue;
    try {
        const qint64 last = lastRowid(database, table);
        SQLite::Statement row(database,
                              QStringLiteral("SELECT %1 FROM %2 WHERE rowid = ?").arg(columns, table).toStdString());
        for (qint64 rowid = 1; rowid <= last; ++rowid) {
            row.bind(1, static_cast<int64_t>(rowid));
            const int result = row.tryExecuteStep();
            if (result == SQLITE_ROW) {
                take(row);
            } else if (result != SQLITE_DONE) {
                ++rescue.unreadableRows;
            }
            row.tryReset();
        }
    } catch (const SQLite::Exception& error) {
        rescue.failure = table + QStringLiteral(": ") + QString::fromUtf8(error.what());
    }
    return rescue;
}

TableRescue rescueKeys(SQLite::Database& database, const QString& table, const QString& column, QStringList& keys) {
    return rescueRows(database, table, column, [&keys](SQLite::Statement& row) {
        if (row.getColumn(0).isText()) {
            keys.append(QString::fromStdString(row.getColumn(0).getString()));
        }
    });
}

// The journal's rows, of an old file that has one. A sent row whose key the
// old file's sent keys do not hold is left out: the keys are the truth of what
// was delivered, and a look cannot stand in for a key lost.
TableRescue rescueJournal(SQLite::Database& database, const QStringList& sentKeys, JournalEntries& entries) {
    if (!database.tableExists("SleepLogJournal")) {
        return {};
    }
    const QSet<QString> sent(sentKeys.cbegin(), sentKeys.cend());
    return rescueRows(database, QStringLiteral("SleepLogJournal"), QString::fromLatin1(journalColumns),
                      [&](SQLite::Statement& row) {
                          std::optional<std::pair<QString, JournalEntry>> entry = journalRowOf(row);
                          if (entry && (entry->second.state != SleepLogState::sent || sent.contains(entry->first))) {
                              entries.append(std::move(*entry));
                          }
                      });
}

void printLine(std::FILE* stream, const QString& text) { std::fprintf(stream, "%s\n", text.toUtf8().constData()); }

}  // namespace

RecordRepair repairRecord(AppContext& context, const Clock& clock, QString path) {
    RecordRepair repair;
    QStringList fileKeys;
    QStringList alarmKeys;
    JournalEntries journal;
    TableRescue files;
    TableRescue alarms;
    TableRescue looks;
    if (QFile::exists(path)) {
        repair.movedTo = asideName(clock, path);
        moveAside(path, repair.movedTo);
        try {
            SQLite::Database old(repair.movedTo.toStdString(), SQLite::OPEN_READONLY);
            // Lets SQLite read a file that is shorter than its header says,
            // as one cut at its end is; nothing is written through this.
            old.exec("PRAGMA writable_schema = ON");
            files = rescueKeys(old, QStringLiteral("SaveFileName"), QStringLiteral("fileName"), fileKeys);
            alarms = rescueKeys(old, QStringLiteral("SaveAlarmDate"), QStringLiteral("dateStr"), alarmKeys);
            looks = rescueJournal(old, fileKeys, journal);
        } catch (const SQLite::Exception& error) {
            repair.failures.append(QString::fromUtf8(error.what()));
        }
        for (const TableRescue* table : {&files, &alarms}) {
            if (table->failure.isEmpty()) {
                ++repair.tablesRead;
            } else {
                repair.failures.append(table->failure);
            }
        }
    }
    context.setDatabase(openRecordConnection(path));
    SQLite::Database& fresh = context.database();
    createRecordTables(fresh);
    // A damaged table may hold a key twice; the fresh one keeps it once.
    const auto keep = [&fresh](KeyTable table, const QStringList& keys) {
        SQLite::Transaction transaction(fresh);
        insertKeysIgnoringRepeats(fresh, table, keys);
        transaction.commit();
    };
    keep(KeyTable::fileNames, fileKeys);
    keep(KeyTable::alarmDates, alarmKeys);
    keepJournalEntries(fresh, journal);
    markRecordTablesCreated(context.prefs(), path);
    repair.fileKeys = int(fileKeys.size());
    repair.alarmKeys = int(alarmKeys.size());
    repair.fileLooks = int(journal.size());
    repair.unreadableRows = files.unreadableRows + alarms.unreadableRows + looks.unreadableRows;
    if (!looks.failure.isEmpty()) {
        repair.failures.append(looks.failure);
    }
    return repair;
}

int runRecordRepair(AppContext& context, const Seams& seams) {
    QString path;
    RecordRepair repair;
    try {
        path = recordFilePath(seams.platform());
        repair = repairRecord(context, seams.clock(), path);
    } catch (const std::exception& error) {
        printLine(stderr, QStringLiteral("repairing the record failed: ") + QString::fromUtf8(error.what()));
        return 1;
    }
    if (repair.movedTo.isEmpty()) {
        printLine(stdout, QStringLiteral("no record was found at %1; a fresh one was made").arg(path));
    } else {
        printLine(stdout, QStringLiteral("the old record was moved to %1").arg(repair.movedTo));
    }
    for (const QString& failure : repair.failures) {
        printLine(stderr, QStringLiteral("could not be read: ") + failure);
    }
    printLine(stdout, QStringLiteral("keys saved into the fresh record %1: %2 sleep-log files, %3 alarms; %4 rows "
                                     "could not be read")
                          .arg(path, QString::number(repair.fileKeys), QString::number(repair.alarmKeys),
                               QString::number(repair.unreadableRows)));
    printLine(stdout, QStringLiteral("journal entries of sleep-log files saved: %1").arg(repair.fileLooks));
    if (!repair.movedTo.isEmpty() && repair.tablesRead == 0) {
        printLine(stderr, QStringLiteral("nothing could be read from %1: every sleep-log file and alarm found will be "
                                         "sent again")
                              .arg(repair.movedTo));
        return 1;
    }
    return 0;
}

}  // namespace nocturna
