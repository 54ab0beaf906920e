#include "app/tools/db_tool.h"
#include "app/tools/init_sync_tool.h"
#include "tests/support/temp_home.h"

#include <SQLiteCpp/SQLiteCpp.h>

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
        EXPECT_EQ(awaitTask(checkFileName(key)), 0);
        awaitTask(insertFileName(key));
    }
    awaitTask(insertAlarmDate(QStringLiteral("2024/03/05 07:04:09SN1")));

    openDatabase();  // a new connection on the same file, tables created again
    for (const QString& key : keys) {
        EXPECT_EQ(awaitTask(checkFileName(key)), 1) << key.toStdString();
    }
    EXPECT_EQ(awaitTask(checkFileName(QStringLiteral("a_NemuriScan/B.csv"))), 0);
    EXPECT_EQ(awaitTask(checkAlarmDate(QStringLiteral("2024/03/05 07:04:09SN1"))), 1);
    EXPECT_EQ(awaitTask(checkAlarmDate(QStringLiteral("A_NemuriScan/B.csv"))), 0);
}

TEST_F(ProcessedItems, ADuplicateInsertFailsAndKeepsTheRow) {
    awaitTask(insertFileName(QStringLiteral("k")));
    EXPECT_THROW(awaitTask(insertFileName(QStringLiteral("k"))), SQLite::Exception);
    EXPECT_EQ(awaitTask(checkFileName(QStringLiteral("k"))), 1);
}

TEST_F(ProcessedItems, ABatchIsRecordedWhollyOrNotAtAll) {
    awaitTask(insertFileNames({QStringLiteral("a"), QStringLiteral("b")}));
    EXPECT_EQ(awaitTask(checkFileName(QStringLiteral("b"))), 1);
    EXPECT_THROW(awaitTask(insertFileNames({QStringLiteral("c"), QStringLiteral("a")})), SQLite::Exception);
    EXPECT_EQ(awaitTask(checkFileName(QStringLiteral("c"))), 0);
    awaitTask(insertAlarmDates({QStringLiteral("x"), QStringLiteral("y")}));
    EXPECT_EQ(awaitTask(checkAlarmDate(QStringLiteral("y"))), 1);
}

TEST_F(ProcessedItems, BatchChecksYieldTheRecordedKeysOfTheirOwnTable) {
    const QString quoted = QStringLiteral("O'Brien_NemuriScan/x;\"DROP TABLE SaveFileName;--.csv");
    awaitTask(insertFileNames({QStringLiteral("A_NemuriScan/1.csv"), quoted}));
    awaitTask(insertAlarmDates({QStringLiteral("2024/03/05 07:04:09SN1")}));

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
    InitSyncTool::setDatabase(std::make_unique<SQLite::Database>(":memory:", SQLite::OPEN_READWRITE));
    awaitTask(intiDB());
    EXPECT_TRUE(awaitTask(checkFileNames({QStringLiteral("k")})).isEmpty());

    InitSyncTool::setDatabase(nullptr, QStringLiteral("unable to open database file"));
    EXPECT_TRUE(awaitTask(checkAlarmDates({})).isEmpty()) << "an empty batch asks nothing";
    EXPECT_THROW(awaitTask(checkAlarmDates({QStringLiteral("k")})), std::runtime_error);
}

TEST_F(ProcessedItems, EveryRoutineFailsClearlyWithoutADatabase) {
    InitSyncTool::setDatabase(nullptr, QStringLiteral("unable to open database file"));
    try {
        awaitTask(checkFileName(QStringLiteral("k")));
        ADD_FAILURE();
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "the processed-item database is not open: unable to open database file");
    }
    EXPECT_THROW(awaitTask(insertAlarmDate(QStringLiteral("k"))), std::runtime_error);
    EXPECT_THROW(awaitTask(intiDB()), std::runtime_error);
}

}  // namespace
}  // namespace nocturna::testing
