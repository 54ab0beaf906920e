/*
 * Runs csvInfo on sensor logs written into a temporary home and checks which analysis it makes,
 * which serial it looks up and how it fails. The tests build the rows with sensorRows, and run
 * writes them to a file, awaits the task and hands back the record, if there is one. The outcome
 * also depends on state shared by the whole process, the saved parameter models and the default
 * configuration, so SetUp puts both in a known condition and a test changes them before it calls
 * run.
 */
#include "app/tools/file_handler_csv_info.h"
#include "app/tools/init_sync_tool.h"
#include "app/tools/saved_parameter_models.h"
#include "app/tools/sleep_log_error.h"

#include "tests/core/sleep_log_fixture.h"
#include "tests/support/shift_jis_bytes.h"
#include "tests/support/temp_home.h"

#include <gtest/gtest.h>

namespace nocturna {
namespace {

using testing::dailyHeader;
using testing::joinRows;
using testing::minuteRows;
using testing::periodRow;
using testing::perMinuteHeader;
using testing::shiftJis;

// A log covering one week, with one daily row for 7 October and minute rows that start at 21:00
// the same evening. Only the serial row varies, so a test that passes another one changes the
// lookup and nothing else.
QStringList sensorRows(const QString& serialRow = QStringLiteral("SerialNumber:AB12")) {
    return QStringList{periodRow(QStringLiteral("2023/10/01 12:00"), QStringLiteral("2023/10/08 12:00")), serialRow,
                       dailyHeader, QStringLiteral("2023/10/7,420,480,23:00,6:00,90,1,10,1"), perMinuteHeader} +
           minuteRows(QDateTime(QDate(2023, 10, 7), QTime(21, 0)), QStringLiteral("1222"));
}

// Every field is filled in, so a case can reset a single one and blame the result on that field
// alone.
StaticsParam completeStatics(const char* kind) {
    return {.startTime = QStringLiteral("2000"),
            .endTime = QStringLiteral("0600"),
            .awakhalfTime = QStringLiteral("10"),
            .analysisTime = QStringLiteral("0830"),
            .analysisKnd = QString::fromLatin1(kind)};
}

class CsvInfo : public testing::TempHome {
protected:
    void SetUp() override {
        TempHome::SetUp();
        // The models outlive a test. An entry left for AB12 would change the kind chosen in the
        // next one, which is why TearDown clears them as well.
        savedIotSensor01ParameterModels().clear();
        DefaultConfig config;
        config.toSleepThreshold = 3;
        InitSyncTool::setDefaultConfig(config);
    }
    void TearDown() override {
        savedIotSensor01ParameterModels().clear();
        TempHome::TearDown();
    }
    static void setParameters(const QString& serial, const StaticsParam& statics) {
        IotSensor01ParameterModel model;
        model.sensorId = serial;
        model.staticsParam = statics;
        savedIotSensor01ParameterModels().insert(serial, model);
    }
    std::optional<IotSensor01AnalysisForm> run(const QByteArray& content) const {
        const QString file = path(QStringLiteral("AB12_NemuriScan/sensor.csv"));
        writeFile(file, content);
        return testing::awaitTask(csvInfo(file));
    }
    // An absent record and a record without a kind both come out as nullopt, so an expected
    // nullopt in a test covers either.
    static std::optional<QString> kind(const std::optional<IotSensor01AnalysisForm>& record) {
        return record ? record->analysisKnd : std::nullopt;
    }
};

// Kinds 00 and 03 yield no kind at all, while missing parameters or a missing kind fall back to
// 01.
TEST_F(CsvInfo, ChoosesTheAnalysisByTheSensorsParameters) {
    struct Case {
        const char* name;
        std::optional<StaticsParam> statics;
        std::optional<QString> expectedKind;
    };
    StaticsParam noStart = completeStatics("00");
    // Kind 00 with no start time must still give nothing. If completeness were judged first, this
    // case would fall back to 01 like the others that lack a field.
    noStart.startTime.reset();
    StaticsParam noAwakhalf = completeStatics("02");
    // Of the two fields dropped from kind 02, awakhalfTime is required and its absence falls back
    // to 01, whereas analysisTime may be missing and the kind stays 02.
    noAwakhalf.awakhalfTime.reset();
    StaticsParam noAnalysisTime = completeStatics("02");
    noAnalysisTime.analysisTime.reset();
    StaticsParam noKind = completeStatics("02");
    noKind.analysisKnd.reset();
    const Case cases[] = {
        {"no parameters", std::nullopt, QStringLiteral("01")},
        {"00 even when incomplete", noStart, std::nullopt},
        {"01", completeStatics("01"), QStringLiteral("01")},
        {"02", completeStatics("02"), QStringLiteral("02")},
        {"02 without awakhalf_time", noAwakhalf, QStringLiteral("01")},
        {"02 without analysis_time", noAnalysisTime, QStringLiteral("02")},
        {"no kind", noKind, QStringLiteral("01")},
        {"nothing in statics_param", StaticsParam{}, QStringLiteral("01")},
        {"another kind", completeStatics("03"), std::nullopt},
    };
    const QByteArray content = shiftJis(joinRows(sensorRows()));
    for (const Case& c : cases) {
        // Clearing here keeps the cases independent of their order, since a case without statics
        // inserts nothing that would replace an earlier entry.
        savedIotSensor01ParameterModels().clear();
        if (c.statics) {
            setParameters(QStringLiteral("AB12"), *c.statics);
        }
        EXPECT_EQ(kind(run(content)), c.expectedKind) << c.name;
    }
}

TEST_F(CsvInfo, FindsTheSerialInTheFirstMatchingRowWithEveryMarkerRemoved) {
    setParameters(QStringLiteral("A1"), completeStatics("02"));
    setParameters(QStringLiteral("B2"), completeStatics("00"));

    // Removing both markers from "SerialNumber:A1SerialNumber:" leaves A1, whose kind is 02. With
    // only the first removed, "A1SerialNumber:" would match no saved model and the kind would be
    // 01.
    const std::optional<IotSensor01AnalysisForm> record =
        run(shiftJis(joinRows(sensorRows(QStringLiteral("SerialNumber:A1SerialNumber:")))));
    EXPECT_EQ(kind(record), QStringLiteral("02"));
    EXPECT_EQ(record->sensorId, QStringLiteral("A1"));

    QStringList rows = sensorRows(QStringLiteral("SerialNumber:A1"));
    // B2 has kind 00 and A1 has kind 02, so the absent kind shows that the upper row was used.
    rows.prepend(QStringLiteral("SerialNumber:B2"));
    EXPECT_EQ(kind(run(shiftJis(joinRows(rows)))), std::nullopt);

    // Without a serial row the standard analysis runs.
    rows = sensorRows(QStringLiteral("Serial:A1"));
    EXPECT_EQ(kind(run(shiftJis(joinRows(rows)))), QStringLiteral("01"));
}

TEST_F(CsvInfo, ReadsShiftJisAndUtf8AlikeAndOnlyCrLfEndsARow) {
    setParameters(QStringLiteral("AB12"), completeStatics("02"));
    const QString text = joinRows(sensorRows());
    const std::optional<IotSensor01AnalysisForm> fromShiftJis = run(shiftJis(text));
    const std::optional<IotSensor01AnalysisForm> fromUtf8 = run(text.toUtf8());
    ASSERT_TRUE(fromShiftJis && fromUtf8);
    // Comparing the JSON checks all the fields it carries at once, not just the kind.
    EXPECT_EQ(fromShiftJis->toJson(), fromUtf8->toJson());
    EXPECT_EQ(fromUtf8->analysisSleeptotaltime, QStringLiteral("1"));

    // With line feeds only the file is one row: no serial, so the standard
    // analysis, which finds no daily rows in it.
    QString lineFeeds = text;
    lineFeeds.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    const std::optional<IotSensor01AnalysisForm> oneRow = run(shiftJis(lineFeeds));
    ASSERT_TRUE(oneRow.has_value());
    EXPECT_EQ(oneRow->analysisKnd, QStringLiteral("01"));
    EXPECT_EQ(oneRow->sensorId, std::nullopt);
    EXPECT_EQ(oneRow->startTime, std::nullopt);
}

TEST_F(CsvInfo, FailsWithTheFileNamedInTheMessage) {
    const QString missing = path(QStringLiteral("AB12_NemuriScan/missing.csv"));
    try {
        testing::awaitTask(csvInfo(missing));
        ADD_FAILURE() << "read a missing file";
    } catch (const SleepLogError& error) {
        EXPECT_NE(std::string(error.what()).find(missing.toStdString()), std::string::npos) << error.what();
    }

    // A failure outside the log itself (no configuration) still names the file.
    setParameters(QStringLiteral("AB12"), completeStatics("02"));
    InitSyncTool::resetForTests();
    try {
        run(shiftJis(joinRows(sensorRows())));
        ADD_FAILURE() << "analysed without a configuration";
    } catch (const SleepLogError& error) {
        EXPECT_NE(std::string(error.what()).find("sensor.csv"), std::string::npos) << error.what();
    }
}

}  // namespace
}  // namespace nocturna
