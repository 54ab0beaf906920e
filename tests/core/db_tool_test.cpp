/*
 * Exercises the SQLite record of processed file names and alarm dates through its insert, check
 * and write-probe routines. They work on the connection that AppContext holds, so the tests swap
 * it for a reopened file, a database in memory or none at all and repeat the same calls. File
 * names and alarm dates sit in separate tables, and a key in one is not found in the other. The
 * probes are tested for two things: that they notice a record which cannot be written, and that
 * they leave no key behind.
 */
#include "app/context/app_context.h"
#include "app/record/record_write_probe.h"
#include "app/record/sent_keys.h"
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
    // The second key holds an apostrophe, a double quote, a semicolon and SQL text. It comes back
    // unchanged only if keys reach the statement as data and are not pasted into it.
    const QStringList keys = {"A_NemuriScan/B.csv", "O'Brien_NemuriScan/x;\"DROP TABLE SaveFileName;--.csv"};
    for (const QString& key : keys) {
        EXPECT_EQ(awaitTask(checkFileName(key)), 0);
        awaitTask(insertFileName(key));
    }
    awaitTask(insertAlarmDate(QStringLiteral("2024/03/05 07:04:09SN1")));

    openDatabase();  // a new connection on the same file, tables created again
    for (const QString& key : keys) {
        EXPECT_EQ(awaitTask(checkFileName(key)), 1) << key.toStdString();
    }
    // Keys are compared by case, so a lower-case first letter makes a different key.
    EXPECT_EQ(awaitTask(checkFileName(QStringLiteral("a_NemuriScan/B.csv"))), 0);
    EXPECT_EQ(awaitTask(checkAlarmDate(QStringLiteral("2024/03/05 07:04:09SN1"))), 1);
    EXPECT_EQ(awaitTask(checkAlarmDate(QStringLiteral("A_NemuriScan/B.csv"))), 0);
}

TEST_F(ProcessedItems, ADuplicateInsertFailsAndKeepsTheRow) {
    awaitTask(insertFileName(QStringLiteral("k")));
    // A repeated key is an error for the caller, not a silent success, so callers have to check
    // before they insert.
    EXPECT_THROW(awaitTask(insertFileName(QStringLiteral("k"))), SQLite::Exception);
    EXPECT_EQ(awaitTask(checkFileName(QStringLiteral("k"))), 1);
}

TEST_F(ProcessedItems, ABatchIsRecordedWhollyOrNotAtAll) {
    awaitTask(insertFileNames({QStringLiteral("a"), QStringLiteral("b")}));
    EXPECT_EQ(awaitTask(checkFileName(QStringLiteral("b"))), 1);
    // The new key c comes before the duplicate a, so its own insert has already succeeded when the
    // batch fails. Its absence afterwards shows that the batch was rolled back.
    EXPECT_THROW(awaitTask(insertFileNames({QStringLiteral("c"), QStringLiteral("a")})), SQLite::Exception);
    EXPECT_EQ(awaitTask(checkFileName(QStringLiteral("c"))), 0);
    awaitTask(insertAlarmDates({QStringLiteral("x"), QStringLiteral("y")}));
    EXPECT_EQ(awaitTask(checkAlarmDate(QStringLiteral("y"))), 1);
}

TEST_F(ProcessedItems, BatchChecksYieldTheRecordedKeysOfTheirOwnTable) {
    const QString quoted = QStringLiteral("O'Brien_NemuriScan/x;\"DROP TABLE SaveFileName;--.csv");
    awaitTask(insertFileNames({QStringLiteral("A_NemuriScan/1.csv"), quoted}));
    awaitTask(insertAlarmDates({QStringLiteral("2024/03/05 07:04:09SN1")}));

    // One key is asked twice, one differs only by case and one belongs to the alarm table. The
    // answer is a set, so the repeated key counts once, and each table reports only what it holds
    // itself.
    const QStringList asked = {QStringLiteral("A_NemuriScan/1.csv"), QStringLiteral("a_NemuriScan/1.csv"), quoted,
                               QStringLiteral("A_NemuriScan/1.csv"), QStringLiteral("2024/03/05 07:04:09SN1")};
    EXPECT_EQ(awaitTask(checkFileNames(asked)), (QSet<QString>{QStringLiteral("A_NemuriScan/1.csv"), quoted}));
    EXPECT_EQ(awaitTask(checkAlarmDates(asked)), QSet<QString>{QStringLiteral("2024/03/05 07:04:09SN1")});
    EXPECT_TRUE(awaitTask(checkFileNames({})).isEmpty());
}

TEST_F(ProcessedItems, BatchChecksUseTheConnectionOfTheMoment) {
    awaitTask(insertFileName(QStringLiteral("k")));
    EXPECT_EQ(awaitTask(checkFileNames({QStringLiteral("k")})).size(), 1);

    // A connection replaced between two batches must be the one asked.
    AppContext::setDatabase(std::make_unique<SQLite::Database>(":memory:", SQLite::OPEN_READWRITE));
    // The database in memory starts without tables, so they have to be created before a check can
    // query them.
    awaitTask(intiDB());
    EXPECT_TRUE(awaitTask(checkFileNames({QStringLiteral("k")})).isEmpty());

    AppContext::setDatabase(nullptr, QStringLiteral("unable to open database file"));
    EXPECT_TRUE(awaitTask(checkAlarmDates({})).isEmpty()) << "an empty batch asks nothing";
    EXPECT_THROW(awaitTask(checkAlarmDates({QStringLiteral("k")})), std::runtime_error);
}

TEST_F(ProcessedItems, EveryRoutineFailsClearlyWithoutADatabase) {
    AppContext::setDatabase(nullptr, QStringLiteral("unable to open database file"));
    try {
        awaitTask(checkFileName(QStringLiteral("k")));
        ADD_FAILURE();
    } catch (const std::runtime_error& error) {
        // The reason given to setDatabase is repeated after a fixed prefix, so the message says
        // why the database could not be opened.
        EXPECT_STREQ(error.what(), "the processed-item database is not open: unable to open database file");
    }
    EXPECT_THROW(awaitTask(insertAlarmDate(QStringLiteral("k"))), std::runtime_error);
    EXPECT_THROW(awaitTask(intiDB()), std::runtime_error);
}

TEST_F(ProcessedItems, AWriteProbeProvesTheKeysFitAndLeavesNothingBehind) {
    const QStringList keys = {QStringLiteral("A_NemuriScan/1.csv"), QStringLiteral("A_NemuriScan/2.csv")};
    awaitTask(proveFileNamesWritable(keys));
    awaitTask(proveAlarmDatesWritable({QStringLiteral("2024/03/05 07:04:09SN1")}));
    EXPECT_TRUE(awaitTask(checkFileNames(keys)).isEmpty());
    EXPECT_EQ(awaitTask(checkAlarmDate(QStringLiteral("2024/03/05 07:04:09SN1"))), 0);
    // No transaction is left open: the real insert still commits.
    awaitTask(insertFileNames(keys));
    // Dropping the connection and reading through a new one shows only what was committed. Had a
    // probe left its transaction open, the insert would have joined it and both keys would be
    // gone.
    AppContext::setDatabase(nullptr);
    openDatabase();
    EXPECT_EQ(awaitTask(checkFileNames(keys)).size(), 2);
}

TEST_F(ProcessedItems, AWriteProbeOnARecordThatCannotBeWrittenNamesTheFileAndTheReason) {
    const QString file = path(QStringLiteral("test.db"));
    // Each fault pairs a way to make writing fail with the text that SQLite gives as its reason.
    const struct {
        const char* fault;
        std::function<void()> inject;
        const char* reason;
    } cases[] = {
        {"file opened read-only",
         [&] {
             AppContext::setDatabase(std::make_unique<SQLite::Database>(file.toStdString(), SQLite::OPEN_READONLY));
         },
         "attempt to write a readonly database"},
        {"query_only", [] { AppContext::database().exec("PRAGMA query_only = 1"); },
         "attempt to write a readonly database"},
        {"full disk",
         [] {
             // The triggers imitate a full disk by raising its message on each insert. As TEMP
             // triggers they belong to this connection and are not stored in the file.
             for (const char* table : {"SaveFileName", "SaveAlarmDate"}) {
                 AppContext::database().exec(std::string("CREATE TEMP TRIGGER full_") + table +
                                             " BEFORE INSERT ON main." + table +
                                             " BEGIN SELECT RAISE(FAIL, 'database or disk is full'); END");
             }
         },
         "database or disk is full"},
    };
    for (const auto& c : cases) {
        // A new connection clears the previous fault, because an open mode, query_only and
        // temporary triggers all end with the connection they were set on.
        openDatabase();
        c.inject();
        // Both probes have the same signature, so each fault is tried on both tables.
        for (auto probe : {&proveFileNamesWritable, &proveAlarmDatesWritable}) {
            try {
                awaitTask(probe({QStringLiteral("k")}));
                ADD_FAILURE() << c.fault;
            } catch (const RecordNotWritable& error) {
                EXPECT_EQ(error.path(), file) << c.fault;
                EXPECT_EQ(QString::fromUtf8(error.what()),
                          QStringLiteral("the record %1 cannot be written: %2").arg(file, c.reason))
                    << c.fault;
            }
        }
        // Reading still works under each of the faults, and the failed probe has left no key.
        EXPECT_EQ(awaitTask(checkFileName(QStringLiteral("k"))), 0) << c.fault;
    }
}

// SQLite creates its journal beside the database, so a write can fail in a locked folder even
// where the database file itself may be written.
TEST_F(ProcessedItems, AWriteProbeFailsInAFolderThatCannotBeWritten) {
    const QString folder = makeFolder(QStringLiteral("locked"));
    writeRecord(folder + QStringLiteral("/nocturna.db"), {}, {});
    AppContext::setDatabase(std::make_unique<SQLite::Database>((folder + QStringLiteral("/nocturna.db")).toStdString(),
                                                               SQLite::OPEN_READWRITE));
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    // Creating a file tells whether the permission has any effect here; root, for one, is not
    // bound by it.
    QFile probe(folder + QStringLiteral("/probe"));
    const bool stillWritable = probe.open(QIODevice::WriteOnly);
    if (!stillWritable) {
        EXPECT_THROW(awaitTask(proveAlarmDatesWritable({QStringLiteral("k")})), RecordNotWritable);
    }
    // Write permission returns before the skip below leaves the test, because files in a locked
    // folder cannot be deleted during clean-up.
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    if (stillWritable) {
        GTEST_SKIP() << "a folder without write permission is still writable here: running as root, or on "
                        "Windows, where Qt sets no more than a read-only flag";
    }
}

}  // namespace
}  // namespace nocturna::testing
