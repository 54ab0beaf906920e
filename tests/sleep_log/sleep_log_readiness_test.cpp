/*
 * Runs analyseSleepLogFile on small logs written to a temporary folder and checks which ones it
 * analyses and which it leaves waiting, and for what reason. Each case sets the rows, the age of
 * the file, what is known of its sensor and how the file looked at the previous pass. The test
 * body turns these into a real file, a map of parameters and a SleepLogReadiness whose limits are
 * counted from one reading of the clock. The same file is then analysed again without a readiness,
 * where no reason to wait may come up.
 */
#include "app/sleep_log/sleep_log_analysis.h"
#include "app/text/shift_jis.h"
#include "tests/sleep_log/sleep_log_fixture.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace nocturna {
namespace {

using testing::joinRows;
using testing::minuteRows;
using testing::periodRow;
using testing::perMinuteHeader;

// A ten-minute period, so that its per-minute rows end at 12:09.
const QString period = periodRow(QStringLiteral("2023/10/07 12:00"), QStringLiteral("2023/10/07 12:10"));
const QString serial = QStringLiteral("SerialNumber:AB12");

// Builds the period, serial and header rows and then one row in state 2 for each minute from
// 12:00. Ten minutes end at 12:09 and so fill the period; six end at 12:05 and look like a file
// still being written.
QStringList rowsUntil(int minutes) {
    return QStringList{period, serial, perMinuteHeader} +
           minuteRows(QDateTime(QDate(2023, 10, 7), QTime(12, 0)), QString(minutes, u'2'));
}

// How the file looked at the previous pass, as the pass hands it on.
enum class PreviousLook { notSeen, same, otherSize };

// One file and the outcome expected of it. waitsBecause may be just a part of the reason, since
// the test looks for it inside the whole text.
struct ReadinessCase {
    const char* name;
    QStringList rows;
    qint64 changedSecondsAgo;  // negative: dated ahead of the clock
    bool parametersMayLackSensors;
    bool sensorKnown;
    // Empty when the file is analysed.
    QString waitsBecause;
    PreviousLook previousLook = PreviousLook::notSeen;
};

// GoogleTest finds this through the namespace of its argument and prints a case by its name.
// Without it a failing case would be shown as a dump of bytes.
void PrintTo(const ReadinessCase& c, std::ostream* os) { *os << c.name; }

// The trailing underscore keeps the fixture apart from SleepLogReadiness, the struct that the test
// body fills in.
class SleepLogReadiness_ : public ::testing::TestWithParam<ReadinessCase> {};

TEST_P(SleepLogReadiness_, AnalysesOnlyWholeSettledFilesWithTheirSensorsParameters) {
    const ReadinessCase& c = GetParam();
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("sensor.csv"));
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(joinRows(c.rows).toUtf8());
    // Written out first, or the write on closing would date the file anew.
    ASSERT_TRUE(out.flush());
    // Taken once, so that the file's date and the limits below are measured from the same moment
    // and a slow run cannot shift one against the other.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    ASSERT_TRUE(out.setFileTime(now.addSecs(-c.changedSecondsAgo), QFileDevice::FileModificationTime));
    out.close();
    QHash<QString, SensorParameters> models;
    // The key equals the serial number in the rows, so a known sensor is one whose parameters are
    // found under AB12.
    if (c.sensorKnown) {
        SensorParameters model;
        model.sensorId = QStringLiteral("AB12");
        models.insert(QStringLiteral("AB12"), model);
    }
    // A file changed 10 seconds ago lies after settledBefore and has to wait; one changed 120
    // seconds ago lies before it. The file of two days ago lies before staleBefore too, and a date
    // after now counts as ahead of the clock.
    SleepLogReadiness readiness{.settledBefore = now.addSecs(-60),
                                .aheadAfter = now,
                                .staleBefore = now.addDays(-1),
                                .parametersMayLackSensors = c.parametersMayLackSensors};
    if (c.previousLook != PreviousLook::notSeen) {
        readiness.lookAtPreviousPass = SleepLogFileStamp::of(file);
        ASSERT_TRUE(readiness.lookAtPreviousPass);
        // The stamp comes from the file as it stands, so it matches by itself; one byte more in
        // the size is enough to make the previous look differ.
        readiness.lookAtPreviousPass->size += c.previousLook == PreviousLook::otherSize ? 1 : 0;
    }

    const SleepLogAnalysis analysis = analyseSleepLogFile(file, models, 3, QDateTime(QDate(2024, 3, 5), QTime(10, 0)),
                                                          decodeShiftJisReplacingInvalid, readiness);
    if (c.waitsBecause.isEmpty()) {
        // The text behind << is evaluated only when the expectation fails, which is when there is
        // a reason to read.
        EXPECT_FALSE(analysis.waitReason) << analysis.waitReason->toStdString();
    } else {
        ASSERT_TRUE(analysis.waitReason);
        EXPECT_TRUE(analysis.waitReason->contains(c.waitsBecause)) << analysis.waitReason->toStdString();
        // A file that waits must not yield a record as well, or a night cut short could pass for a
        // whole one.
        EXPECT_FALSE(analysis.record);
    }
    // Expected whether the file waits or is analysed, since a later pass compares such a stamp
    // with its own look at the file.
    ASSERT_TRUE(analysis.stamp);
    EXPECT_EQ(analysis.stamp->size, QFileInfo(file).size());
    EXPECT_EQ(analysis.aheadOfClock, c.changedSecondsAgo < 0);

    // Without a readiness every file is analysed as it stands.
    EXPECT_FALSE(
        analyseSleepLogFile(file, models, 3, QDateTime(QDate(2024, 3, 5), QTime(10, 0)), decodeShiftJisReplacingInvalid)
            .waitReason);
}

// In seconds, like the ages beside it: two minutes are past the settling time of 60 seconds but
// well short of the day after which a cut file is taken as it is.
const qint64 minutesAgo = 120;
const qint64 daysAgo = 2 * 24 * 3600;
const qint64 threeDaysAhead = -3 * 24 * 3600;

// An unknown sensor holds a file back only if parametersMayLackSensors is set and the rows name a
// serial. The function at the end names each test after its case, so the names must differ from
// each other and hold no spaces.
INSTANTIATE_TEST_SUITE_P(
    Cases, SleepLogReadiness_,
    ::testing::Values(
        ReadinessCase{"WholeAndSettled", rowsUntil(10), minutesAgo, false, false, {}},
        ReadinessCase{"JustChanged", rowsUntil(10), 10, false, false, QStringLiteral("too recently")},
        // A look kept from the previous pass is no reason to skip the settling time.
        ReadinessCase{"JustChangedThoughSeenAlike", rowsUntil(10), 10, false, false, QStringLiteral("too recently"),
                      PreviousLook::same},
        // A file dated ahead of the clock settles once two passes see it alike.
        ReadinessCase{"AheadOfTheClockFirstSeen", rowsUntil(10), threeDaysAhead, false, false,
                      QStringLiteral("it must look the same at the next pass")},
        ReadinessCase{"AheadOfTheClockAndAlikeAtThePreviousPass",
                      rowsUntil(10),
                      threeDaysAhead,
                      false,
                      false,
                      {},
                      PreviousLook::same},
        ReadinessCase{"AheadOfTheClockAndChangedSinceThePreviousPass", rowsUntil(10), threeDaysAhead, false, false,
                      QStringLiteral("it changed since the previous pass"), PreviousLook::otherSize},
        ReadinessCase{"AheadOfTheClockAlikeButCut", rowsUntil(6), threeDaysAhead, false, false,
                      QStringLiteral("its per-minute rows end at \"2023/10/7 12:05\""), PreviousLook::same},
        ReadinessCase{
            "CutInThePerMinuteRows", rowsUntil(6), minutesAgo, false, false,
            QStringLiteral("its per-minute rows end at \"2023/10/7 12:05\"; its period ends 2023/10/07 12:10")},
        ReadinessCase{"CutInsideARow", rowsUntil(9) << QStringLiteral("2023/10/7 1"), minutesAgo, false, false,
                      QStringLiteral("its per-minute rows end at \"2023/10/7 1\"")},
        ReadinessCase{"CutBeforeThePerMinuteRows",
                      {period, serial},
                      minutesAgo,
                      false,
                      false,
                      QStringLiteral("it has no per-minute rows yet")},
        ReadinessCase{"CutAfterThePerMinuteHeader",
                      {period, serial, perMinuteHeader},
                      minutesAgo,
                      false,
                      false,
                      QStringLiteral("its per-minute rows have not begun")},
        // Its sensor stopped: the night is sent as far as it goes.
        ReadinessCase{"CutButUnchangedForOverADay", rowsUntil(6), daysAgo, false, false, {}},
        // The analyses tell what is wrong with such a file.
        ReadinessCase{"WithoutAPeriodToReach", QStringList{QStringLiteral("x"), serial}, minutesAgo, false, false, {}},
        ReadinessCase{"UnknownSensorAfterAFailedStateStep", rowsUntil(10), minutesAgo, true, false,
                      QStringLiteral("the parameters of its sensor AB12 are not known yet")},
        ReadinessCase{"KnownSensorAfterAFailedStateStep", rowsUntil(10), minutesAgo, true, true, {}},
        ReadinessCase{"UnknownSensorAfterASuccessfulStateStep", rowsUntil(10), minutesAgo, false, false, {}},
        ReadinessCase{"NoSerialAfterAFailedStateStep",
                      QStringList{period, perMinuteHeader} + rowsUntil(10).mid(3),
                      minutesAgo,
                      true,
                      false,
                      {}}),
    [](const ::testing::TestParamInfo<ReadinessCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace nocturna
