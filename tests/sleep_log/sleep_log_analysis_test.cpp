/*
 * Checks the entry point that takes a log from a file on disk to a finished record: it reads and
 * decodes the bytes, finds the sensor's serial, and lets that sensor's parameters choose the
 * analysis. The outcome comes back as a record, an error and the console lines written on the way,
 * and an error does not discard those lines. The fixture writes each content to one file in a
 * temporary folder before the call. Parameters, threshold and clock are its members, which tests
 * change between calls.
 */
#include "app/sleep_log/sleep_log_analysis.h"

#include "app/text/shift_jis.h"
#include "tests/sleep_log/sleep_log_fixture.h"
#include "tests/support/shift_jis_bytes.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace nocturna {
namespace {

using testing::dailyHeader;
using testing::joinRows;
using testing::minuteRows;
using testing::periodRow;
using testing::perMinuteHeader;
using testing::shiftJis;

// With the default states the sensor is awake at 21:00 and in state "2" from 21:01 to 21:03. The
// third "2" confirms sleep, so the extended analysis gives a sleep time of 21:01 and a total of
// one minute.
QStringList sensorRows(const QString& serialRow = QStringLiteral("SerialNumber:AB12"),
                       const QString& states = QStringLiteral("1222")) {
    return QStringList{periodRow(QStringLiteral("2023/10/01 12:00"), QStringLiteral("2023/10/08 12:00")), serialRow,
                       dailyHeader, QStringLiteral("2023/10/7,420,480,23:00,6:00,90,1,10,1"), perMinuteHeader} +
           minuteRows(QDateTime(QDate(2023, 10, 7), QTime(21, 0)), states);
}

// Sets all five values, so a test can take one away and see what its absence changes.
StaticsParam completeStatics(const char* kind) {
    return {.startTime = QStringLiteral("2000"),
            .endTime = QStringLiteral("0600"),
            .awakhalfTime = QStringLiteral("10"),
            .analysisTime = QStringLiteral("0830"),
            .analysisKnd = QString::fromLatin1(kind)};
}

const QString shiftJisNotice = QStringLiteral("csvInfo Not utf8 decode with ShiftJIS");

// The windows of the sensor rows under completeStatics, as the console shows them.
const QString windowsLine = QStringLiteral(
    "\n_startHour -> 2023-10-07 19:59:00.000\n_endHour -> 2023-10-08 06:00:00.000"
    "\n_dayTimeStartHour -> 2023-10-07 05:59:00.000\n_dayTimeEndHour-> 2023-10-07 20:00:00.000");

class AnalyseSleepLogFile : public ::testing::Test {
protected:
    // The serial is both the key and the model's own id. Setting the same serial again replaces
    // its parameters, while other serials stay until the table is cleared.
    void setParameters(const QString& serial, const StaticsParam& statics) {
        SensorParameters model;
        model.sensorId = serial;
        model.staticsParam = statics;
        models.insert(serial, model);
    }
    // Every call writes to the same path and replaces what was there. The file is closed when
    // `out` goes out of scope, before the caller opens it for reading. A failed open is only
    // recorded, since googletest's ASSERT macros cannot be used in a function that returns a
    // value.
    QString write(const QByteArray& content) const {
        const QString file = folder.filePath(QStringLiteral("sensor.csv"));
        QFile out(file);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(content);
        return file;
    }
    SleepLogAnalysis analyse(const QByteArray& content) const {
        return analyseSleepLogFile(write(content), models, threshold, now, decodeShiftJisReplacingInvalid);
    }
    // The record, or the failure thrown.
    std::optional<NightAnalysis> run(const QByteArray& content) const {
        // Throwing makes an unexpected failure end the test with its message, instead of passing
        // for a run that merely gave no record.
        SleepLogAnalysis analysis = analyse(content);
        if (analysis.error) {
            throw *analysis.error;
        }
        return analysis.record;
    }
    // None when there is no record, which lets the tables below state "no analysis" and a kind in
    // one column.
    static std::optional<QString> kind(const std::optional<NightAnalysis>& record) {
        return record ? record->analysisKnd : std::nullopt;
    }

    QTemporaryDir folder;
    QHash<QString, SensorParameters> models;
    std::optional<qint64> threshold = 3;
    QDateTime now = QDateTime(QDate(2024, 3, 5), QTime(10, 0));
};

TEST_F(AnalyseSleepLogFile, ChoosesTheAnalysisByTheSensorsParameters) {
    struct Case {
        const char* name;
        std::optional<StaticsParam> statics;
        std::optional<QString> expectedKind;
    };
    // Each of these lacks exactly one value, to show which ones the choice depends on.
    StaticsParam noStart = completeStatics("00");
    noStart.startTime.reset();
    StaticsParam noAwakhalf = completeStatics("02");
    noAwakhalf.awakhalfTime.reset();
    StaticsParam noAnalysisTime = completeStatics("02");
    noAnalysisTime.analysisTime.reset();
    StaticsParam noKind = completeStatics("02");
    noKind.analysisKnd.reset();
    // Kind "02" falls back to the standard "01" without awakhalf_time but not without
    // analysis_time. Kind "00" gives no record even when its start time is missing, so
    // completeness is not what decides there. An unknown kind gives none either, whereas a missing
    // one means the standard analysis.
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
        // Needed for the case without parameters, and keeps a sensor's entry from one case out of
        // the next.
        models.clear();
        if (c.statics) {
            setParameters(QStringLiteral("AB12"), *c.statics);
        }
        EXPECT_EQ(kind(run(content)), c.expectedKind) << c.name;
    }
}

TEST_F(AnalyseSleepLogFile, FindsTheSerialInTheFirstMatchingRowWithEveryMarkerRemoved) {
    // The two sensors have different kinds, so the outcome tells which serial was found: a record
    // of kind "02" for A1, none for B2.
    setParameters(QStringLiteral("A1"), completeStatics("02"));
    setParameters(QStringLiteral("B2"), completeStatics("00"));

    // The marker stands before and after the serial; both are cut out and "A1" is left.
    const std::optional<NightAnalysis> record =
        run(shiftJis(joinRows(sensorRows(QStringLiteral("SerialNumber:A1SerialNumber:")))));
    EXPECT_EQ(kind(record), QStringLiteral("02"));
    EXPECT_EQ(record->sensorId, QStringLiteral("A1"));

    QStringList rows = sensorRows(QStringLiteral("SerialNumber:A1"));
    // Now two rows carry the marker, and B2 comes first.
    rows.prepend(QStringLiteral("SerialNumber:B2"));
    EXPECT_EQ(kind(run(shiftJis(joinRows(rows)))), std::nullopt);

    // Without a serial row the standard analysis runs.
    rows = sensorRows(QStringLiteral("Serial:A1"));
    EXPECT_EQ(kind(run(shiftJis(joinRows(rows)))), QStringLiteral("01"));
}

TEST_F(AnalyseSleepLogFile, ReadsShiftJisAndUtf8AlikeAndOnlyCrLfEndsARow) {
    setParameters(QStringLiteral("AB12"), completeStatics("02"));
    const QString text = joinRows(sensorRows());
    const SleepLogAnalysis fromShiftJis = analyse(shiftJis(text));
    const SleepLogAnalysis fromUtf8 = analyse(text.toUtf8());
    ASSERT_TRUE(fromShiftJis.record && fromUtf8.record);
    // The records can be compared whole because both runs get the same clock reading from the
    // fixture.
    EXPECT_EQ(fromShiftJis.record->toJson(), fromUtf8.record->toJson());
    EXPECT_EQ(fromUtf8.record->analysisSleeptotaltime, QStringLiteral("1"));
    // Only the fallback says so on the console.
    EXPECT_EQ(fromShiftJis.consoleLines, QStringList({shiftJisNotice, windowsLine}));
    EXPECT_EQ(fromUtf8.consoleLines, QStringList({windowsLine}));

    // With line feeds only the file is one row: no serial, so the standard
    // analysis, which finds no daily rows in it.
    QString lineFeeds = text;
    // The row ends are now ordinary characters inside fields. The marker no longer stands at the
    // start of a row, and the record comes back without a serial or a start time, but it does come
    // back.
    lineFeeds.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    const std::optional<NightAnalysis> oneRow = run(shiftJis(lineFeeds));
    ASSERT_TRUE(oneRow.has_value());
    EXPECT_EQ(oneRow->analysisKnd, QStringLiteral("01"));
    EXPECT_EQ(oneRow->sensorId, std::nullopt);
    EXPECT_EQ(oneRow->startTime, std::nullopt);
}

TEST_F(AnalyseSleepLogFile, FailsWithTheFileNamedAndKeepsTheLinesWrittenBefore) {
    // Nothing was written to this path, so reading fails before any decoding and no console line
    // is expected.
    const QString missing = folder.filePath(QStringLiteral("missing.csv"));
    const SleepLogAnalysis unread =
        analyseSleepLogFile(missing, models, threshold, now, decodeShiftJisReplacingInvalid);
    ASSERT_TRUE(unread.error.has_value());
    EXPECT_NE(std::string(unread.error->what()).find(missing.toStdString()), std::string::npos) << unread.error->what();
    EXPECT_FALSE(unread.record.has_value());
    EXPECT_TRUE(unread.consoleLines.isEmpty());

    // A failure outside the log itself (no threshold configured) still names
    // the file, after the lines the analysis wrote on its way.
    setParameters(QStringLiteral("AB12"), completeStatics("02"));
    // The log is sound here; the missing setting is noticed only once the extended analysis has
    // worked out its windows.
    threshold.reset();
    const SleepLogAnalysis unconfigured = analyse(shiftJis(joinRows(sensorRows())));
    ASSERT_TRUE(unconfigured.error.has_value());
    // Compared in full to show that the file's name is put in front of a message that knows
    // nothing of the file.
    EXPECT_EQ(std::string(unconfigured.error->what()),
              "sleep log \"" + folder.filePath(QStringLiteral("sensor.csv")).toStdString() +
                  "\": the configuration has no value for \"toSleepThreshold\"");
    EXPECT_FALSE(unconfigured.record.has_value());
    EXPECT_EQ(unconfigured.consoleLines, QStringList({shiftJisNotice, windowsLine}));
}

// The file's text is freed when the entry returns: nothing of the record may
// point into it.
TEST_F(AnalyseSleepLogFile, RecordsOwnTheirTexts) {
    const QString text = joinRows(sensorRows());
    struct Case {
        const char* kind;
        const char* json;
    };
    // The same log gives different records by kind. With "01" the times and totals come from the
    // period and per-day rows: 420 minutes, from 23:00 to 06:00 the next morning. The parameters'
    // 0830 and 10 do not appear in it. With "02" they do, and the sleep is counted from the minute
    // samples: one minute from 21:01.
    const Case cases[] = {
        {"01", R"({"sensor_id":"AB12","sensor_knd":"001","analysis_date":"2024/03/05 10:00:00",)"
               R"("start_time":"2023/10/01 12:00","end_time":"2023/10/08 12:00","awakhalf_time":"0",)"
               R"("analysis_time":"1000","analysis_knd":"01","analysis_sleeptotaltime":"420",)"
               R"("analysis_sleeptime":"2023/10/07 23:00","analysis_wakeuptime":"2023/10/08 06:00",)"
               R"("analysis_outbedtotaltime":"0","analysis_outbedcnt":"1","analysis_awakhalftotaltime":"10",)"
               R"("analysis_awakhalfcnt":"0","analysis_daylighttotaltime":"0"})"},
        {"02", R"({"sensor_id":"AB12","sensor_knd":"001","analysis_date":"2024/03/05 10:00:00",)"
               R"("start_time":"2023/10/07 20:00","end_time":"2023/10/08 06:00","awakhalf_time":"10",)"
               R"("analysis_time":"0830","analysis_knd":"02","analysis_sleeptotaltime":"1",)"
               R"("analysis_sleeptime":"2023/10/07 21:01","analysis_wakeuptime":"1999/01/01 10:00",)"
               R"("analysis_outbedtotaltime":"0","analysis_outbedcnt":"0","analysis_awakhalftotaltime":"0",)"
               R"("analysis_awakhalfcnt":"0","analysis_daylighttotaltime":"0"})"},
    };
    for (const Case& c : cases) {
        setParameters(QStringLiteral("AB12"), completeStatics(c.kind));
        const QByteArray content = text.toUtf8();
        // The order of these steps is the test: the run ends and lets go of the log's text, the
        // memory is written over, and only then is the record read.
        const std::optional<NightAnalysis> record = run(content);
        // As much memory as the decoder took for the text, so most likely
        // where the text was, written over.
        const QString overwrite(content.size(), u'#');
        ASSERT_TRUE(record.has_value()) << c.kind;
        EXPECT_EQ(record->toJson().dump(), c.json) << c.kind;
    }
}

// The clock reading and the threshold are the ones passed in, call by call.
TEST_F(AnalyseSleepLogFile, TakesTheClockAndTheThresholdFromItsArguments) {
    // The four twos run from 21:01 to 21:04. The awake minute after them is far short of the ten
    // that would end the sleep.
    const QByteArray content =
        shiftJis(joinRows(sensorRows(QStringLiteral("SerialNumber:AB12"), QStringLiteral("122221"))));
    // The standard analysis takes the date from the clock passed in, and the check is repeated
    // below for the extended one.
    setParameters(QStringLiteral("AB12"), completeStatics("01"));
    now = QDateTime(QDate(2024, 3, 5), QTime(10, 0));
    EXPECT_EQ(run(content)->analysisDate, QStringLiteral("2024/03/05 10:00:00"));
    now = QDateTime(QDate(2025, 1, 2), QTime(23, 4, 5));
    EXPECT_EQ(run(content)->analysisDate, QStringLiteral("2025/01/02 23:04:05"));

    setParameters(QStringLiteral("AB12"), completeStatics("02"));
    EXPECT_EQ(run(content)->analysisDate, QStringLiteral("2025/01/02 23:04:05"));
    // Four samples of "2" confirm sleep at the third with a threshold of 3,
    // never with 5.
    threshold = 3;
    // The third "2" confirms sleep and adds one minute, the fourth adds another.
    EXPECT_EQ(run(content)->analysisSleeptotaltime, QStringLiteral("2"));
    threshold = 5;
    EXPECT_EQ(run(content)->analysisSleeptotaltime, QStringLiteral("0"));
}

}  // namespace
}  // namespace nocturna
