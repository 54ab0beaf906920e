/*
 * Exercises the record of sent file names and alarm dates, two separate SQLite tables reached
 * through lookup, insert and write-probe routines. The tests begin with a connection opened by the
 * fixture, and several then open another one or swap in a faulty one. Reopening the same file
 * separates what was committed from what only the old connection could see. Lookups take a batch
 * and return the subset already recorded, so the assertions mostly compare the size or content of
 * that set.
 */
#include "app/record/sent_keys.h"
#include "app/context/app_context.h"
#include "app/record/record_write_probe.h"
#include "tests/support/record_fixtures.h"
#include "tests/support/temp_home.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include <QDir>
#include <QFile>

namespace nocturna::testing {
namespace {

class ProcessedItems : public TempHome {
protected:
    void SetUp() override {
        TempHome::SetUp();
        openDatabase();
    }
};

TEST_F(ProcessedItems, KeysAreStoredExactlyAndSurviveARestart) {
    // The second key holds both kinds of quote, a semicolon and SQL comment dashes. Pasted into
    // statement text it would break the SQL, so finding it again shows that it was handled as
    // plain data.
    const QStringList keys = {"A_NemuriScan/B.csv", "O'Brien_NemuriScan/x;\"DROP TABLE SaveFileName;--.csv"};
    for (const QString& key : keys) {
        EXPECT_EQ(sentFileNames(context().database(), {key}).size(), 0);
        recordFileNames(context().database(), {key});
    }
    recordAlarmDates(context().database(), {QStringLiteral("2024/03/05 07:04:09SN1")});

    openDatabase();  // a new connection on the same file, tables created again
    for (const QString& key : keys) {
        EXPECT_EQ(sentFileNames(context().database(), {key}).size(), 1) << key.toStdString();
    }
    // Differs from a stored key only in the case of its first letter, so a lookup that ignored
    // case would wrongly find it.
    EXPECT_EQ(sentFileNames(context().database(), {QStringLiteral("a_NemuriScan/B.csv")}).size(), 0);
    EXPECT_EQ(sentAlarmDates(context().database(), {QStringLiteral("2024/03/05 07:04:09SN1")}).size(), 1);
    EXPECT_EQ(sentAlarmDates(context().database(), {QStringLiteral("A_NemuriScan/B.csv")}).size(), 0);
}

TEST_F(ProcessedItems, ADuplicateInsertFailsAndKeepsTheRow) {
    recordFileNames(context().database(), {QStringLiteral("k")});
    EXPECT_THROW(recordFileNames(context().database(), {QStringLiteral("k")}), SQLite::Exception);
    EXPECT_EQ(sentFileNames(context().database(), {QStringLiteral("k")}).size(), 1);
}

TEST_F(ProcessedItems, ABatchIsRecordedWhollyOrNotAtAll) {
    recordFileNames(context().database(), {QStringLiteral("a"), QStringLiteral("b")});
    EXPECT_EQ(sentFileNames(context().database(), {QStringLiteral("b")}).size(), 1);
    // The new key comes before the duplicate on purpose: with "a" first, the insert could stop
    // before reaching "c", and the absence of "c" would no longer show a rollback.
    EXPECT_THROW(recordFileNames(context().database(), {QStringLiteral("c"), QStringLiteral("a")}), SQLite::Exception);
    EXPECT_EQ(sentFileNames(context().database(), {QStringLiteral("c")}).size(), 0);
    recordAlarmDates(context().database(), {QStringLiteral("x"), QStringLiteral("y")});
    EXPECT_EQ(sentAlarmDates(context().database(), {QStringLiteral("y")}).size(), 1);
}

TEST_F(ProcessedItems, BatchChecksYieldTheRecordedKeysOfTheirOwnTable) {
    const QString quoted = QStringLiteral("O'Brien_NemuriScan/x;\"DROP TABLE SaveFileName;--.csv");
    recordFileNames(context().database(), {QStringLiteral("A_NemuriScan/1.csv"), quoted});
    recordAlarmDates(context().database(), {QStringLiteral("2024/03/05 07:04:09SN1")});

    // Five keys are asked for. For file names two come back: the repeated key counts once, while
    // the lower-case variant and the alarm date drop out.
    const QStringList asked = {QStringLiteral("A_NemuriScan/1.csv"), QStringLiteral("a_NemuriScan/1.csv"), quoted,
                               QStringLiteral("A_NemuriScan/1.csv"), QStringLiteral("2024/03/05 07:04:09SN1")};
    EXPECT_EQ(sentFileNames(context().database(), asked),
              (QSet<QString>{QStringLiteral("A_NemuriScan/1.csv"), quoted}));
    EXPECT_EQ(sentAlarmDates(context().database(), asked), QSet<QString>{QStringLiteral("2024/03/05 07:04:09SN1")});
    EXPECT_TRUE(sentFileNames(context().database(), {}).isEmpty());
}

TEST_F(ProcessedItems, AnEmptyBatchAsksNothing) {
    recordFileNames(context().database(), {QStringLiteral("k")});
    EXPECT_EQ(sentFileNames(context().database(), {QStringLiteral("k")}).size(), 1);

    // This database has no tables, so a query naming one throws. The empty batch must therefore
    // return before any such query, and the one-key batch confirms that the query would fail.
    SQLite::Database withoutTables(":memory:", SQLite::OPEN_READWRITE);
    EXPECT_TRUE(sentAlarmDates(withoutTables, {}).isEmpty());
    EXPECT_THROW(sentAlarmDates(withoutTables, {QStringLiteral("k")}), SQLite::Exception);
}

TEST_F(ProcessedItems, EveryRoutineFailsClearlyWithoutADatabase) {
    context().setDatabase(nullptr, QStringLiteral("unable to open database file"));
    try {
        sentFileNames(context().database(), {QStringLiteral("k")}).size();
        ADD_FAILURE();
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "the processed-item database is not open: unable to open database file");
    }
    EXPECT_THROW(recordAlarmDates(context().database(), {QStringLiteral("k")}), std::runtime_error);
    EXPECT_THROW(createRecordTables(context().database()), std::runtime_error);
}

TEST_F(ProcessedItems, AWriteProbeProvesTheKeysFitAndLeavesNothingBehind) {
    const QStringList keys = {QStringLiteral("A_NemuriScan/1.csv"), QStringLiteral("A_NemuriScan/2.csv")};
    proveFileNamesWritable(context().database(), keys);
    proveAlarmDatesWritable(context().database(), {QStringLiteral("2024/03/05 07:04:09SN1")});
    EXPECT_TRUE(sentFileNames(context().database(), keys).isEmpty());
    EXPECT_EQ(sentAlarmDates(context().database(), {QStringLiteral("2024/03/05 07:04:09SN1")}).size(), 0);
    // No transaction is left open: the real insert still commits.
    recordFileNames(context().database(), keys);
    // Closing the connection discards anything uncommitted, so both keys can be found after
    // reopening only if the insert was committed.
    context().setDatabase(nullptr);
    openDatabase();
    EXPECT_EQ(sentFileNames(context().database(), keys).size(), 2);
}

TEST_F(ProcessedItems, AWriteProbeOnARecordThatCannotBeWrittenNamesTheFileAndTheReason) {
    const QString file = path(QStringLiteral("test.db"));
    const struct {
        const char* fault;
        std::function<void()> inject;
        const char* reason;
    } cases[] = {
        {"file opened read-only",
         [&] { context().setDatabase(std::make_unique<SQLite::Database>(file.toStdString(), SQLite::OPEN_READONLY)); },
         "attempt to write a readonly database"},
        {"query_only", [&] { context().database().exec("PRAGMA query_only = 1"); },
         "attempt to write a readonly database"},
        {"full disk",
         [&] {
             // The trigger imitates a full disk by failing the insert with that message. It is
             // temporary, so it goes with its connection and leaves the file unchanged; both
             // tables need one because both probes run.
             for (const char* table : {"SaveFileName", "SaveAlarmDate"}) {
                 context().database().exec(std::string("CREATE TEMP TRIGGER full_") + table +
                                           " BEFORE INSERT ON main." + table +
                                           " BEGIN SELECT RAISE(FAIL, 'database or disk is full'); END");
             }
         },
         "database or disk is full"},
    };
    for (const auto& c : cases) {
        // Each fault belongs to its connection, so a fresh one clears the previous case before the
        // next is injected. It also ensures that the file exists for the read-only open, which
        // would not create it.
        openDatabase();
        c.inject();
        // Both probes share the faulty connection, so the second also runs in whatever state the
        // first one's failure left behind.
        for (auto probe : {&proveFileNamesWritable, &proveAlarmDatesWritable}) {
            try {
                probe(context().database(), {QStringLiteral("k")});
                ADD_FAILURE() << c.fault;
            } catch (const RecordNotWritable& error) {
                EXPECT_EQ(error.path(), file) << c.fault;
                EXPECT_EQ(QString::fromUtf8(error.what()),
                          QStringLiteral("the record %1 cannot be written: %2").arg(file, c.reason))
                    << c.fault;
            }
        }
        EXPECT_EQ(sentFileNames(context().database(), {QStringLiteral("k")}).size(), 0) << c.fault;
    }
}

TEST_F(ProcessedItems, AWriteProbeFailsInAFolderThatCannotBeWritten) {
    const QString folder = makeFolder(QStringLiteral("locked"));
    writeRecord(folder + QStringLiteral("/nocturna.db"), {}, {});
    // Opened before the folder is locked. The file itself stays writable, but SQLite puts its
    // journal beside it, and that is what the folder then refuses.
    context().setDatabase(std::make_unique<SQLite::Database>((folder + QStringLiteral("/nocturna.db")).toStdString(),
                                                             SQLite::OPEN_READWRITE));
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    QFile probe(folder + QStringLiteral("/probe"));
    // Permission bits may not bind the current user, so actually creating a file decides whether
    // the lock took effect.
    const bool stillWritable = probe.open(QIODevice::WriteOnly);
    if (!stillWritable) {
        EXPECT_THROW(proveAlarmDatesWritable(context().database(), {QStringLiteral("k")}), RecordNotWritable);
    }
    // Restored before the skip below, which returns from the test at once, so that the folder is
    // not left locked on either path.
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    if (stillWritable) {
        GTEST_SKIP() << "a folder without write permission is still writable here: running as root, or on "
                        "Windows, where Qt sets no more than a read-only flag";
    }
}

}  // namespace
}  // namespace nocturna::testing
