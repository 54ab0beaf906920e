/*
 * Analyses one sensor log file and checks both the console text and the record that result. SetUp
 * writes the log and fills models with the sensor's parameters; run then analyses the file at a
 * fixed time, passes the result to takeSleepLogOutput and moves the record out. The tests capture
 * standard output around run and compare it whole, once with a threshold and once without.
 */
#include "app/scan/sleep_log_output.h"
#include "app/sleep_log/sleep_log_error.h"
#include "app/text/shift_jis.h"

#include "tests/sleep_log/sleep_log_fixture.h"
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

// A Shift_JIS log of sensor AB12 with the extended analysis' parameters: it
// writes the fallback notice and the windows to the console.
class SleepLogOutputTaken : public testing::TempHome {
protected:
    void SetUp() override {
        TempHome::SetUp();
        SensorParameters model;
        model.sensorId = QStringLiteral("AB12");
        model.staticsParam = {.startTime = QStringLiteral("2000"),
                              .endTime = QStringLiteral("0600"),
                              .awakhalfTime = QStringLiteral("10"),
                              .analysisTime = QStringLiteral("0830"),
                              .analysisKnd = QStringLiteral("02")};
        models.insert(QStringLiteral("AB12"), model);
        // The per-minute header follows the daily one directly, so this log has no daily rows,
        // only minutes from 21:00 on 7 October.
        const QStringList rows =
            QStringList{periodRow(QStringLiteral("2023/10/01 12:00"), QStringLiteral("2023/10/08 12:00")),
                        QStringLiteral("SerialNumber:AB12"), dailyHeader, perMinuteHeader} +
            minuteRows(QDateTime(QDate(2023, 10, 7), QTime(21, 0)), QStringLiteral("1222"));
        writeFile(file, testing::shiftJis(joinRows(rows)));
    }
    std::optional<NightAnalysis> run(std::optional<qint64> threshold) const {
        SleepLogAnalysis analysis = analyseSleepLogFile(
            file, models, threshold, QDateTime(QDate(2024, 3, 5), QTime(9, 5, 3)), decodeShiftJisReplacingInvalid);
        // The output is taken while the analysis is still complete; the record is moved out of it
        // only afterwards.
        takeSleepLogOutput(analysis);
        return std::move(analysis.record);
    }

    // Initialised while the fixture is constructed, before SetUp runs, so path has to work by
    // then.
    const QString file = path(QStringLiteral("AB12_NemuriScan/sensor.csv"));
    QHash<QString, SensorParameters> models;
};

// Each window opens one minute before its set time and closes exactly on the other. Start 2000 and
// end 0600 give a night from 19:59 to 06:00 the next day, and a daytime from 05:59 to 20:00.
const std::string expectedConsole =
    "csvInfo Not utf8 decode with ShiftJIS\n"
    "\n_startHour -> 2023-10-07 19:59:00.000\n_endHour -> 2023-10-08 06:00:00.000"
    "\n_dayTimeStartHour -> 2023-10-07 05:59:00.000\n_dayTimeEndHour-> 2023-10-07 20:00:00.000\n";

TEST_F(SleepLogOutputTaken, PrintsTheAnalysisConsoleLinesInOrderAndCompletesWithTheRecord) {
    ::testing::internal::CaptureStdout();
    const std::optional<NightAnalysis> record = run(3);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), expectedConsole);
    ASSERT_TRUE(record.has_value());
    // The hour carries no leading zero: 9:05:03, though minutes and seconds are padded.
    EXPECT_EQ(record->analysisDate, QStringLiteral("2024/03/05 9:05:03"));
}

TEST_F(SleepLogOutputTaken, PrintsTheLinesWrittenBeforeAFailureThenThrowsIt) {
    ::testing::internal::CaptureStdout();
    try {
        run(std::nullopt);
        ADD_FAILURE() << "analysed without a threshold";
    } catch (const SleepLogError& error) {
        EXPECT_NE(std::string(error.what()).find(file.toStdString()), std::string::npos) << error.what();
        EXPECT_NE(std::string(error.what()).find("toSleepThreshold"), std::string::npos) << error.what();
    }
    // The same text as in the successful run, so the windows are worked out and printed before the
    // missing threshold ends the analysis.
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), expectedConsole);
}

}  // namespace
}  // namespace nocturna
