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
    const QStringList keys = {"A_NemuriScan/B.csv", "O'Brien_NemuriScan/x;\"DROP TABLE SaveFileName;--.csv"};
    for (const QString& key : keys) {
        EXPECT_EQ(sentFileNames({key}).size(), 0);
        recordFileNames({key});
    }
    recordAlarmDates({QStringLiteral("2024/03/05 07:04:09SN1")});

    openDatabase();  // a new connection on the same file, tables created again
    for (const QString& key : keys) {
        EXPECT_EQ(sentFileNames({key}).size(), 1) << key.toStdString();
    }
    EXPECT_EQ(sentFileNames({QStringLiteral("a_NemuriScan/B.csv")}).size(), 0);
    EXPECT_EQ(sentAlarmDates({QStringLiteral("2024/03/05 07:04:09SN1")}).size(), 1);
    EXPECT_EQ(sentAlarmDates({QStringLiteral("A_NemuriScan/B.csv")}).size(), 0);
}

TEST_F(ProcessedItems, ADuplicateInsertFailsAndKeepsTheRow) {
    recordFileNames({QStringLiteral("k")});
    EXPECT_THROW(recordFileNames({QStringLiteral("k")}), SQLite::Exception);
    EXPECT_EQ(sentFileNames({QStringLiteral("k")}).size(), 1);
}

TEST_F(ProcessedItems, ABatchIsRecordedWhollyOrNotAtAll) {
    recordFileNames({QStringLiteral("a"), QStringLiteral("b")});
    EXPECT_EQ(sentFileNames({QStringLiteral("b")}).size(), 1);
    EXPECT_THROW(recordFileNames({QStringLiteral("c"), QStringLiteral("a")}), SQLite::Exception);
    EXPECT_EQ(sentFileNames({QStringLiteral("c")}).size(), 0);
    recordAlarmDates({QStringLiteral("x"), QStringLiteral("y")});
    EXPECT_EQ(sentAlarmDates({QStringLiteral("y")}).size(), 1);
}

TEST_F(ProcessedItems, BatchChecksYieldTheRecordedKeysOfTheirOwnTable) {
    const QString quoted = QStringLiteral("O'Brien_NemuriScan/x;\"DROP TABLE SaveFileName;--.csv");
    recordFileNames({QStringLiteral("A_NemuriScan/1.csv"), quoted});
    recordAlarmDates({QStringLiteral("2024/03/05 07:04:09SN1")});

    const QStringList asked = {QStringLiteral("A_NemuriScan/1.csv"), QStringLiteral("a_NemuriScan/1.csv"), quoted,
                               QStringLiteral("A_NemuriScan/1.csv"), QStringLiteral("2024/03/05 07:04:09SN1")};
    EXPECT_EQ(sentFileNames(asked), (QSet<QString>{QStringLiteral("A_NemuriScan/1.csv"), quoted}));
    EXPECT_EQ(sentAlarmDates(asked), QSet<QString>{QStringLiteral("2024/03/05 07:04:09SN1")});
    EXPECT_TRUE(sentFileNames({}).isEmpty());
}

TEST_F(ProcessedItems, BatchChecksUseTheConnectionOfTheMoment) {
    recordFileNames({QStringLiteral("k")});
    EXPECT_EQ(sentFileNames({QStringLiteral("k")}).size(), 1);

    // A connection replaced between two batches must be the one asked.
    AppContext::setDatabase(std::make_unique<SQLite::Database>(":memory:", SQLite::OPEN_READWRITE));
    createRecordTables();
    EXPECT_TRUE(sentFileNames({QStringLiteral("k")}).isEmpty());

    AppContext::setDatabase(nullptr, QStringLiteral("unable to open database file"));
    EXPECT_TRUE(sentAlarmDates({}).isEmpty()) << "an empty batch asks nothing";
    EXPECT_THROW(sentAlarmDates({QStringLiteral("k")}), std::runtime_error);
}

TEST_F(ProcessedItems, EveryRoutineFailsClearlyWithoutADatabase) {
    AppContext::setDatabase(nullptr, QStringLiteral("unable to open database file"));
    try {
        sentFileNames({QStringLiteral("k")}).size();
        ADD_FAILURE();
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "the processed-item database is not open: unable to open database file");
    }
    EXPECT_THROW(recordAlarmDates({QStringLiteral("k")}), std::runtime_error);
    EXPECT_THROW(createRecordTables(), std::runtime_error);
}

TEST_F(ProcessedItems, AWriteProbeProvesTheKeysFitAndLeavesNothingBehind) {
    const QStringList keys = {QStringLiteral("A_NemuriScan/1.csv"), QStringLiteral("A_NemuriScan/2.csv")};
    proveFileNamesWritable(keys);
    proveAlarmDatesWritable({QStringLiteral("2024/03/05 07:04:09SN1")});
    EXPECT_TRUE(sentFileNames(keys).isEmpty());
    EXPECT_EQ(sentAlarmDates({QStringLiteral("2024/03/05 07:04:09SN1")}).size(), 0);
    // No transaction is left open: the real insert still commits.
    recordFileNames(keys);
    AppContext::setDatabase(nullptr);
    openDatabase();
    EXPECT_EQ(sentFileNames(keys).size(), 2);
}

TEST_F(ProcessedItems, AWriteProbeOnARecordThatCannotBeWrittenNamesTheFileAndTheReason) {
    const QString file = path(QStringLiteral("test.db"));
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
             for (const char* table : {"SaveFileName", "SaveAlarmDate"}) {
                 AppContext::database().exec(std::string("CREATE TEMP TRIGGER full_") + table +
                                             " BEFORE INSERT ON main." + table +
                                             " BEGIN SELECT RAISE(FAIL, 'database or disk is full'); END");
             }
         },
         "database or disk is full"},
    };
    for (const auto& c : cases) {
        openDatabase();
        c.inject();
        for (auto probe : {&proveFileNamesWritable, &proveAlarmDatesWritable}) {
            try {
                probe({QStringLiteral("k")});
                ADD_FAILURE() << c.fault;
            } catch (const RecordNotWritable& error) {
                EXPECT_EQ(error.path(), file) << c.fault;
                EXPECT_EQ(QString::fromUtf8(error.what()),
                          QStringLiteral("the record %1 cannot be written: %2").arg(file, c.reason))
                    << c.fault;
            }
        }
        EXPECT_EQ(sentFileNames({QStringLiteral("k")}).size(), 0) << c.fault;
    }
}

TEST_F(ProcessedItems, AWriteProbeFailsInAFolderThatCannotBeWritten) {
    const QString folder = makeFolder(QStringLiteral("locked"));
    writeRecord(folder + QStringLiteral("/nocturna.db"), {}, {});
    AppContext::setDatabase(std::make_unique<SQLite::Database>((folder + QStringLiteral("/nocturna.db")).toStdString(),
                                                               SQLite::OPEN_READWRITE));
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    QFile probe(folder + QStringLiteral("/probe"));
    const bool stillWritable = probe.open(QIODevice::WriteOnly);
    if (!stillWritable) {
        EXPECT_THROW(proveAlarmDatesWritable({QStringLiteral("k")}), RecordNotWritable);
    }
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    if (stillWritable) {
        GTEST_SKIP() << "a folder without write permission is still writable here: running as root, or on "
                        "Windows, where Qt sets no more than a read-only flag";
    }
}

}  // namespace
}  // namespace nocturna::testing
