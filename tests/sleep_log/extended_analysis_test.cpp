/*
 * Checks the analysis that turns a log's per-minute samples into the record of one night and the
 * day before it. Most tests build a log as rows, parse it and hand it to csvVelmoraInfo, whose
 * night and day windows follow from the period row and the sensor's parameters. Where only the
 * counting of minutes matters, samples skip the log and its windows and go straight to
 * sleepLogProcess or dayTimeLogProcess. The fixture holds the threshold, the clock reading and the
 * console lines, and googletest builds it anew for each test, so a changed threshold lasts only to
 * the end of the test that changed it.
 */
#include "app/sleep_log/extended_analysis.h"
#include "app/sleep_log/night_evaluation.h"
#include "app/sleep_log/sleep_log_error.h"
#include "app/sleep_log/sleep_windows.h"

#include "tests/sleep_log/sleep_log_fixture.h"

#include <gtest/gtest.h>

namespace nocturna {
namespace {

using testing::dailyHeader;
using testing::minuteRows;
using testing::parseRows;
using testing::periodRow;
using testing::perMinuteHeader;

// Only a name for failure messages to carry: the logs under test are built in memory and handed
// over already parsed.
const QString logPath = QStringLiteral("/logs/AB12_NemuriScan/sensor.csv");

// The defaults give the window used in most tests, 20:00 to 06:00, in which ten awake minutes in a
// row end a sleep. Times are texts of hours and minutes without a colon, as the analysis receives
// them.
SensorParameters parameters(const QString& start = QStringLiteral("2000"), const QString& end = QStringLiteral("0600"),
                            const QString& awakhalf = QStringLiteral("10")) {
    SensorParameters model;
    model.sensorId = QStringLiteral("AB12");
    model.staticsParam = {.startTime = start,
                          .endTime = end,
                          .awakhalfTime = awakhalf,
                          .analysisTime = QStringLiteral("0830"),
                          .analysisKnd = QStringLiteral("02")};
    return model;
}

// A week's log ending 2023/10/08 12:00 whose samples start at `first`.
QStringList logRows(const QDateTime& first, const QString& states) {
    // The row order matters: the period must be row 1 and the serial row 2, and failures name rows
    // by number. The samples start at row 6, below the per-minute header.
    return QStringList{periodRow(QStringLiteral("2023/10/01 12:00"), QStringLiteral("2023/10/08 12:00")),
                       QStringLiteral("SerialNumber:AB12"), dailyHeader,
                       QStringLiteral("2023/10/7,420,480,23:00,6:00,90,1,10,1"), perMinuteHeader} +
           minuteRows(first, states);
}

// One sample per character, a minute apart from 20:00, the first minute of the default night. The
// character at index 4 is therefore the state at 20:04, which is how the expected times below can
// be read off the state strings.
std::vector<DailyLogModel> samples(const QString& states) {
    std::vector<DailyLogModel> list;
    const QDateTime first(QDate(2023, 10, 7), QTime(20, 0));
    for (qsizetype i = 0; i < states.size(); ++i) {
        list.push_back({first.addSecs(60 * i).toString(QStringLiteral("yyyy/M/d H:mm")), QString(states[i])});
    }
    return list;
}

class ExtendedAnalysis : public ::testing::Test {
protected:
    // Parses the rows and passes them to the overload below. The default model is built afresh for
    // each call, so no test sees another's changes to it.
    std::optional<NightAnalysis> analyse(const QStringList& rows, const SensorParameters& model = parameters()) {
        return analyse(parseRows(rows), model);
    }
    // Lines the analysis writes are added to the fixture's list, so they pile up over several
    // calls in one test. A test that counts them has to clear the list first.
    std::optional<NightAnalysis> analyse(const SleepLog& log, const SensorParameters& model = parameters()) {
        return csvVelmoraInfo(logPath, log, model, threshold, now, consoleLines);
    }
    // Runs the night evaluation alone. No window filters the samples here, so the start and end
    // times in the model do not decide which of them count.
    NightAnalysis evaluateNight(const QString& states, const SensorParameters& model) const {
        return sleepLogProcess(samples(states), NightAnalysis(QStringLiteral("02")), model, threshold);
    }

    // Three samples of state "2" confirm sleep. It is optional because the configuration may lack
    // the value; resetting it stands for that case.
    std::optional<qint64> threshold = 3;
    // A one-digit hour on purpose: the record's date shows it without a leading zero, as
    // "9:05:03", while minutes and seconds keep theirs.
    QDateTime now = QDateTime(QDate(2024, 3, 5), QTime(9, 5, 3));
    QStringList consoleLines;
};

TEST_F(ExtendedAnalysis, BuildsTheWindowsOfTheWorkedExample) {
    // No samples are needed, since the windows depend only on the period row and the parameters.
    // The period ends on 10/8, so the night is the one that ends that morning.
    const SleepLog log = parseRows(logRows(QDateTime(QDate(2023, 10, 7), QTime(5, 0)), QString()));
    const std::optional<SleepWindows> windows = sleepWindows(logPath, log.row(0), parameters().staticsParam);
    ASSERT_TRUE(windows.has_value());
    // The bounds lie one minute outside the window and are themselves excluded: 19:59 and 06:00
    // enclose the samples from 20:00 to 05:59. The day's bounds work the same way, so the two
    // windows meet without sharing a minute.
    EXPECT_EQ(windows->startHour, QDateTime(QDate(2023, 10, 7), QTime(19, 59)));
    EXPECT_EQ(windows->endHour, QDateTime(QDate(2023, 10, 8), QTime(6, 0)));
    EXPECT_EQ(windows->dayTimeStartHour, QDateTime(QDate(2023, 10, 7), QTime(5, 59)));
    EXPECT_EQ(windows->dayTimeEndHour, QDateTime(QDate(2023, 10, 7), QTime(20, 0)));
    EXPECT_EQ(windowsConsoleLine(*windows),
              QStringLiteral("\n_startHour -> 2023-10-07 19:59:00.000\n_endHour -> 2023-10-08 06:00:00.000"
                             "\n_dayTimeStartHour -> 2023-10-07 05:59:00.000"
                             "\n_dayTimeEndHour-> 2023-10-07 20:00:00.000"));
}

// Every sample from 05:00 on 10/7 to 07:00 on 10/8 asleep: the night takes
// 20:00 to 05:59 (600 minutes), the day 06:00 to 19:59 (840 minutes).
TEST_F(ExtendedAnalysis, SortsTheSamplesOfTheWorkedExampleIntoNightAndDay) {
    // 26 hours of minutes plus one, so that both 05:00 and 07:00 the next day are included. The
    // samples before 06:00 on the first day and from 06:00 on the second lie outside both windows
    // and must not be counted.
    const QString states(26 * 60 + 1, u'2');
    const std::optional<NightAnalysis> record =
        analyse(parseRows(logRows(QDateTime(QDate(2023, 10, 7), QTime(5, 0)), states)));
    ASSERT_TRUE(record.has_value());
    // Sleep begins at the first night sample, so all 600 minutes count. No waking follows it, and
    // the wake-up time keeps the placeholder 1999/01/01 10:00. The whole dump is compared, so the
    // order of the keys is checked too.
    EXPECT_EQ(record->toJson().dump(),
              R"({"sensor_id":"AB12","sensor_knd":"001","analysis_date":"2024/03/05 9:05:03",)"
              R"("start_time":"2023/10/07 20:00","end_time":"2023/10/08 06:00","awakhalf_time":"10",)"
              R"("analysis_time":"0830","analysis_knd":"02","analysis_sleeptotaltime":"600",)"
              R"("analysis_sleeptime":"2023/10/07 20:00","analysis_wakeuptime":"1999/01/01 10:00",)"
              R"("analysis_outbedtotaltime":"0","analysis_outbedcnt":"0","analysis_awakhalftotaltime":"0",)"
              R"("analysis_awakhalfcnt":"0","analysis_daylighttotaltime":"840"})");
}

// A state counts by its text form: an unquoted number in its canonical form,
// a quoted field as it stands.
TEST_F(ExtendedAnalysis, ReadsStatesByTheirTextForm) {
    // Five of these count as "2": the plain 2, 02, the quoted "2", the 2 between spaces and +2.
    // The number 2.0 keeps its point, the quoted "02" keeps its zero, 1 is another state and the
    // full-width digit is not read as a number.
    const QString states[] = {QStringLiteral("2"),   QStringLiteral("02"),  QStringLiteral("\"2\""),
                              QStringLiteral(" 2 "), QStringLiteral("2.0"), QStringLiteral("\"02\""),
                              QStringLiteral("1"),   QStringLiteral("+2"),  QStringLiteral("２")};
    // With no states there are no sample rows, so the null date goes unused and the rows added
    // below are the only samples.
    QStringList rows = logRows(QDateTime(), QString());
    // From 10:00 the samples fall into the day window, where each minute of state "2" adds one to
    // the daylight total. No confirmation of sleep blurs the count.
    const QDateTime first(QDate(2023, 10, 7), QTime(10, 0));
    for (std::size_t i = 0; i < std::size(states); ++i) {
        rows << first.addSecs(60 * qint64(i)).toString(QStringLiteral("yyyy/M/d H:mm")) + u',' + states[i] +
                    QStringLiteral(",0");
    }
    const std::optional<NightAnalysis> record = analyse(parseRows(rows));
    ASSERT_TRUE(record.has_value());
    EXPECT_EQ(record->analysisDaylighttotaltime, QStringLiteral("5"));
}

TEST_F(ExtendedAnalysis, WindowLengthIsInWholeHours) {
    struct Case {
        const char* start;
        const char* end;
        const char* startTime;
    };
    // The start is counted back from the end in whole hours. From 20:30 to 06:00 is nine and a
    // half hours, cut to nine, which gives 21:00. A start of 01:00 belongs to the day before the
    // end, so that window is 29 hours long and not five. Characters after the first four of a time
    // are ignored.
    const Case cases[] = {
        {"2000", "0600", "2023/10/07 20:00"},
        {"2030", "0600", "2023/10/07 21:00"},
        {"0100", "0600", "2023/10/07 01:00"},
        {"200000", "0600xx", "2023/10/07 20:00"},
    };
    for (const Case& c : cases) {
        const std::optional<NightAnalysis> record =
            analyse(parseRows(logRows(QDateTime(QDate(2023, 10, 7), QTime(5, 0)), QString())),
                    parameters(QString::fromLatin1(c.start), QString::fromLatin1(c.end)));
        ASSERT_TRUE(record.has_value()) << c.start;
        EXPECT_EQ(record->startTime, QString::fromLatin1(c.startTime)) << c.start;
        EXPECT_EQ(record->endTime, QStringLiteral("2023/10/08 06:00")) << c.start;
    }
}

TEST_F(ExtendedAnalysis, EvaluatesTheNightStepByStep) {
    struct Case {
        const char* name;
        QString states;
        const char* awakhalf;
        // Sleep total, sleep time, wake-up time, out-of-bed total and count,
        // awakening total and count.
        std::array<const char*, 7> expected;
    };
    // What the sleep and wake-up times hold until one is found.
    const char* never = "1999/01/01 10:00";
    // How the totals come about, with three samples to confirm sleep: in "121212" the twos need
    // not be adjacent, the third one confirms and adds one minute, and the sleep time is that of
    // the first, 20:01. In "1222" and nine awake minutes the sleep goes on, so the next "2" adds
    // one, giving 2. After ten awake minutes it has ended, and the three samples that confirm the
    // return add all three: 1 + 3 = 4.
    const Case cases[] = {
        {"empty night", QString(), "10", {"0", never, never, "0", "0", "0", "0"}},
        {"first confirmation counts one minute",
         QStringLiteral("121212"),
         "10",
         {"1", "2023/10/07 20:01", never, "0", "0", "0", "0"}},
        {"asleep from the first sample",
         QStringLiteral("2222"),
         "10",
         {"4", "2023/10/07 20:00", never, "0", "0", "0", "0"}},
        {"nine awake minutes do not end sleep",
         QStringLiteral("1222") + QString(9, u'1') + QStringLiteral("2"),
         "10",
         {"2", "2023/10/07 20:01", "2023/10/07 20:04", "0", "0", "0", "0"}},
        {"ten end it, three confirm the return",
         QStringLiteral("1222") + QString(10, u'1') + QStringLiteral("222"),
         "10",
         {"4", "2023/10/07 20:01", "2023/10/07 20:04", "0", "0", "10", "1"}},
        {"out of bed while awake",
         QStringLiteral("1222"
                        "11"
                        "00222"),
         "2",
         {"4", "2023/10/07 20:01", "2023/10/07 20:04", "2", "1", "4", "1"}},
        {"out of bed ends the sleep",
         QStringLiteral("1222"
                        "00"
                        "222"),
         "2",
         {"4", "2023/10/07 20:01", "2023/10/07 20:04", "2", "1", "2", "1"}},
        {"other states are awake in bed",
         QStringLiteral("1222"
                        "33"
                        "222"),
         "2",
         {"4", "2023/10/07 20:01", "2023/10/07 20:04", "0", "0", "2", "1"}},
        {"a short interruption still sets the wake-up time",
         QStringLiteral("1222"
                        "1"
                        "22"),
         "10",
         {"3", "2023/10/07 20:01", "2023/10/07 20:04", "0", "0", "0", "0"}},
    };
    for (const Case& c : cases) {
        const NightAnalysis record = evaluateNight(
            c.states, parameters(QStringLiteral("2000"), QStringLiteral("0600"), QString::fromLatin1(c.awakhalf)));
        // Must stay in the order of the expected values. The members are optional, so one that was
        // left unset fails here instead of passing for an empty text.
        const std::array<std::optional<QString>, 7> actual = {
            record.analysisSleeptotaltime,  record.analysisSleeptime, record.analysisWakeuptime,
            record.analysisOutbedtotaltime, record.analysisOutbedcnt, record.analysisAwakhalftotaltime,
            record.analysisAwakhalfcnt};
        for (std::size_t i = 0; i < actual.size(); ++i) {
            EXPECT_EQ(actual[i], QString::fromLatin1(c.expected[i])) << c.name << ", value " << i;
        }
    }
    // The day has no threshold and no interruptions: the three twos in "20122" count wherever they
    // stand, even the single one at the start.
    const NightAnalysis day = dayTimeLogProcess(samples(QStringLiteral("20122")), NightAnalysis(QStringLiteral("02")));
    EXPECT_EQ(day.analysisDaylighttotaltime, QStringLiteral("3"));
}

TEST_F(ExtendedAnalysis, ReadsAwakhalfTimeOnlyWhenItDecides) {
    // "ten" cannot be read as a number, so the evaluation throws at the moment it first needs the
    // value, which makes that moment visible.
    const SensorParameters unusable = parameters(QStringLiteral("2000"), QStringLiteral("0600"), QStringLiteral("ten"));
    // A single awake minute followed by sleep does not need the limit.
    EXPECT_NO_THROW(evaluateNight(QStringLiteral("1222"
                                                 "1"
                                                 "2"),
                                  unusable));
    // The second awake minute in a row does, and the text is read there.
    EXPECT_THROW(evaluateNight(QStringLiteral("1222"
                                              "11"),
                               unusable),
                 std::exception);
    // Unlike the limit, the threshold is needed even for a night without samples. This stands last
    // because the reset holds for the rest of the test.
    threshold.reset();
    EXPECT_THROW(evaluateNight(QString(), parameters()), std::exception);
}

TEST_F(ExtendedAnalysis, TakesRowTwoAsTheSerialAndNeedsItsOwnPeriodRow) {
    const QDateTime first(QDate(2023, 10, 7), QTime(21, 0));
    QStringList rows = logRows(first, QStringLiteral("2222"));
    // The serial is taken from row 2 even without the "SerialNumber:" marker.
    rows[1] = QStringLiteral("AB12");
    EXPECT_EQ(analyse(parseRows(rows))->sensorId, QStringLiteral("AB12"));
    // Unquoted digits read as a number and not as a text, so there is no serial and no record.
    // This is a quiet "no result", not a failure.
    rows[1] = QStringLiteral("1234");
    EXPECT_FALSE(analyse(parseRows(rows)).has_value());

    // A log whose header stands in row 1 never borrows the previous log's windows.
    ASSERT_TRUE(analyse(parseRows(logRows(first, QStringLiteral("2222")))).has_value());
    // The successful run just before matters: were windows kept between calls, this log, which has
    // no period row, would find them and give a record.
    EXPECT_FALSE(analyse(QStringList{perMinuteHeader} + minuteRows(first, QStringLiteral("2222"))).has_value());
    EXPECT_FALSE(analyse(testing::parseText(QString())).has_value());
    // Rows that give no period: one that reads as a number, one in a different form, and one with
    // a third date inside it. They too end without a record and without throwing.
    for (const QString& row1 :
         {QStringLiteral("20231001"), QStringLiteral("期間:2023/10/01 12:00 - 2023/10/08 12:00"),
          periodRow(QStringLiteral("2023/10/01 12:00 - 2023/10/04 12:00"), QStringLiteral("2023/10/08 12:00"))}) {
        QStringList other = logRows(first, QStringLiteral("2222"));
        other[0] = row1;
        EXPECT_FALSE(analyse(parseRows(other)).has_value()) << row1.toStdString();
    }
}

TEST_F(ExtendedAnalysis, FailsNamingTheFileAndWhereWhenItCannotGoOn) {
    const QDateTime first(QDate(2023, 10, 7), QTime(21, 0));
    // The two regular samples take rows 6 and 7, so the one added here is row 8, the number the
    // expected messages name.
    const auto withSample = [&](const QString& sample) { return logRows(first, QStringLiteral("22")) << sample; };
    QStringList headerCutShort = logRows(first, QString());
    // Leaves the per-day header with its first field only; the analysis looks for a second one in
    // that row.
    headerCutShort[2] = QStringLiteral("日時");
    struct Case {
        const char* name;
        QStringList rows;
        SensorParameters model;
        const char* where;
    };
    // A sample's time is checked before its state: a wrong time points to field 1, a missing state
    // to field 2. The sample without a state lies at 23:00, inside the night, because elsewhere
    // the gap would go unnoticed. Faulty parameters are named by their key, as they have no place
    // in the log.
    const Case cases[] = {
        {"a number as sample time", withSample(QStringLiteral("20231007,2,0")), parameters(), "row 8, field 1"},
        {"an unreadable sample time", withSample(QStringLiteral("平均,2,0")), parameters(), "row 8, field 1"},
        {"a night sample without state", withSample(QStringLiteral("2023/10/7 23:00")), parameters(), "row 8, field 2"},
        {"a short start time", logRows(first, QString()), parameters(QStringLiteral("200")), "start_time"},
        {"an unreadable end time", logRows(first, QString()),
         parameters(QStringLiteral("2000"), QStringLiteral("06h0")), "end_time"},
        {"a header cut short", headerCutShort, parameters(), "row 3, field 2"},
    };
    for (const Case& c : cases) {
        try {
            analyse(parseRows(c.rows), c.model);
            // Reached only when nothing was thrown. It records the failure without leaving the
            // loop, so the remaining cases still run.
            ADD_FAILURE() << "no failure: " << c.name;
        } catch (const SleepLogError& error) {
            // The message must name both the file and the place. Its wording is otherwise left
            // open.
            const std::string message = error.what();
            EXPECT_NE(message.find(logPath.toStdString()), std::string::npos) << message;
            EXPECT_NE(message.find(c.where), std::string::npos) << c.name << ": " << message;
        }
    }
    // Outside both windows the state is never looked at.
    EXPECT_TRUE(analyse(parseRows(withSample(QStringLiteral("2023/10/8 12:00")))).has_value());
    // A failure after the windows were built leaves their console line behind.
    consoleLines.clear();
    // The threshold is missed only after the windows have been worked out, so exactly one line,
    // theirs, is expected although the call throws.
    threshold.reset();
    EXPECT_THROW(analyse(parseRows(logRows(first, QString()))), SleepLogError);
    ASSERT_EQ(consoleLines.size(), 1);
    EXPECT_TRUE(consoleLines[0].startsWith(QStringLiteral("\n_startHour -> 2023-10-07 19:59:00.000")))
        << consoleLines[0].toStdString();
}

}  // namespace
}  // namespace nocturna
