#include "support/temp_home.h"
#include "tools/db_tool.h"
#include "tools/init_sync_tool.h"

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
