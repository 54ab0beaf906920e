/*
 * Checks what csvNormalInfo makes of the daily summary in a log: a record copied from the last
 * daily row that counts, no record, or a SleepLogError. The rows are built in memory and parsed by
 * parseRows, and the fixture adds a fixed path and a fixed clock, so whole records can be compared
 * as text. The cases cover the dating of sleep and waking, the rows that end or restart the daily
 * section, the values kept when no daily row is read, and the place named in an error.
 */
#include "app/sleep_log/summary_analysis.h"
#include "app/sleep_log/sleep_log_error.h"

#include "tests/sleep_log/sleep_log_fixture.h"

#include <gtest/gtest.h>

namespace nocturna {
namespace {

using testing::dailyHeader;
using testing::parseRows;
using testing::periodRow;
using testing::perMinuteHeader;

// The rows do not come from this path; it is the text that the error messages have to contain.
const QString logPath = QStringLiteral("/logs/A1_NemuriScan/sensor.csv");

// Period, serial, the daily header and one row per day from 2023/10/1, the
// per-minute header and a few samples.
QStringList weekRows() {
    QStringList rows{periodRow(QStringLiteral("2023/10/01 12:00"), QStringLiteral("2023/10/08 12:00")),
                     QStringLiteral("SerialNumber:AB12"), dailyHeader};
    for (int day = 1; day <= 7; ++day) {
        // Each %1 becomes the day, so a copied value tells which row it came from. Day 7 gives
        // 2023/10/7,477,480,23:07,6:07,90,1,17,7.
        rows << QStringLiteral("2023/10/%1,4%1%1,480,23:0%1,6:0%1,90,1,1%1,%1").arg(day);
    }
    rows << perMinuteHeader << QStringLiteral("2023/10/7 12:00,2,0") << QStringLiteral("2023/10/7 12:01,2,0");
    return rows;
}

class SummaryAnalysis : public ::testing::Test {
protected:
    std::optional<NightAnalysis> analyse(const QStringList& rows) const {
        return csvNormalInfo(logPath, parseRows(rows), now);
    }

    // Single digits in the month, day, hour, minute and second make the zero padding visible: the
    // record must show 2024/03/05 09:05:03 and 0905.
    QDateTime now = QDateTime(QDate(2024, 3, 5), QTime(9, 5, 3));
};

TEST_F(SummaryAnalysis, CopiesTheLastDayOfTheSummary) {
    const std::optional<NightAnalysis> record = analyse(weekRows());
    ASSERT_TRUE(record.has_value());
    // Comparing the dumped text also pins the order of the keys and the fact that numbers are
    // written as strings. The values are those of day 7: 477 minutes, 23:07, 6:07, 17 from field 8
    // and 7 from field 9.
    EXPECT_EQ(record->toJson().dump(),
              R"({"sensor_id":"AB12","sensor_knd":"001","analysis_date":"2024/03/05 09:05:03",)"
              R"("start_time":"2023/10/01 12:00","end_time":"2023/10/08 12:00","awakhalf_time":"0",)"
              R"("analysis_time":"0905","analysis_knd":"01","analysis_sleeptotaltime":"477",)"
              R"("analysis_sleeptime":"2023/10/07 23:07","analysis_wakeuptime":"2023/10/08 06:07",)"
              R"("analysis_outbedtotaltime":"0","analysis_outbedcnt":"7","analysis_awakhalftotaltime":"17",)"
              R"("analysis_awakhalfcnt":"0","analysis_daylighttotaltime":"0"})");
}

TEST_F(SummaryAnalysis, DatesSleepOnTheRowsDayAndWakingOnTheNext) {
    QStringList rows = weekRows();
    // Keeps the period, the serial, the daily header and one daily row, which the next line
    // replaces at index 3.
    rows = rows.mid(0, 4) + QStringList{perMinuteHeader};
    // Sleep at 0:30 stays on the row's own day, 10/01, and waking at 6:05 falls on 10/02. Fields 8
    // and 9 hold the same digits, once bare and once quoted, to show the difference in copying.
    rows[3] = QStringLiteral("2023/10/1,420,480,0:30,6:05,90,1,007,\"007\"");
    const std::optional<NightAnalysis> record = analyse(rows);
    ASSERT_TRUE(record.has_value());
    EXPECT_EQ(record->analysisSleeptime, QStringLiteral("2023/10/01 00:30"));
    EXPECT_EQ(record->analysisWakeuptime, QStringLiteral("2023/10/02 06:05"));
    // An unquoted number is copied in its canonical form, a quoted one as written.
    EXPECT_EQ(record->analysisAwakhalftotaltime, QStringLiteral("7"));
    EXPECT_EQ(record->analysisOutbedcnt, QStringLiteral("007"));
}

// The last daily row read before the section ends supplies the record. The sleep totals differ,
// 455 for day 5, 466 for day 6 and 921 for the totals line, so the value found shows which row was
// taken.
TEST_F(SummaryAnalysis, ATotalsLineEndsTheDailySectionUnlessItIsSkipped) {
    const QString day5 = QStringLiteral("2023/10/5,455,480,23:55,6:05,90,1,15,5");
    const QString day6 = QStringLiteral("2023/10/6,466,480,23:56,6:06,90,1,16,6");
    const QString head = periodRow(QStringLiteral("2023/10/01 12:00"), QStringLiteral("2023/10/08 12:00"));
    struct Case {
        const char* name;
        QStringList rows;
        QString sleepTotal;
    };
    // An empty field 8 makes a row count for nothing: a totals line without it does not end the
    // section, so day 6 is still read, and a day without it leaves day 5 in place.
    const Case cases[] = {
        {"totals line ends the section",
         {head, dailyHeader, day5, QStringLiteral("合計,921,960,0:00,0:00,90,2,31,11"), day6},
         QStringLiteral("455")},
        {"a new header starts it again",
         {head, dailyHeader, day5, QStringLiteral("合計,921,960,0:00,0:00,90,2,31,11"), dailyHeader, day6},
         QStringLiteral("466")},
        {"totals line with an empty field 8 is skipped",
         {head, dailyHeader, day5, QStringLiteral("合計,921,960,0:00,0:00,90,2,,11"), day6},
         QStringLiteral("466")},
        {"a day with an empty field 8 is skipped",
         {head, dailyHeader, day5, QStringLiteral("2023/10/6,466,480,23:56,6:06,90,1,,6")},
         QStringLiteral("455")},
        {"a later serial row changes nothing",
         {head, QStringLiteral("SerialNumber:AB12"), dailyHeader, day5, QStringLiteral("SerialNumber:ZZ99")},
         QStringLiteral("455")},
    };
    for (const Case& c : cases) {
        const std::optional<NightAnalysis> record = analyse(c.rows);
        ASSERT_TRUE(record.has_value()) << c.name;
        EXPECT_EQ(record->analysisSleeptotaltime, c.sleepTotal) << c.name;
    }
    // Case holds just the sleep total, so the sensor is checked here: the serial row behind the
    // daily rows must not replace AB12.
    EXPECT_EQ(
        analyse({head, QStringLiteral("SerialNumber:AB12"), dailyHeader, day5, QStringLiteral("SerialNumber:ZZ99")})
            ->sensorId,
        QStringLiteral("AB12"));
}

TEST_F(SummaryAnalysis, KeepsTheStartValuesWithoutDailyRowsAndGivesNothingWithoutAPeriod) {
    const QString head = periodRow(QStringLiteral("2023/10/01 12:00"), QStringLiteral("2023/10/08 12:00"));
    // The first log has no daily row, and the second has its per-minute header before everything
    // else. In both, the sensor id and the period stay null although the rows contain a period,
    // since the record is filled from a daily row.
    for (const QStringList& rows :
         {QStringList{head, QStringLiteral("SerialNumber:AB12"), dailyHeader, perMinuteHeader},
          QStringList{perMinuteHeader, head, dailyHeader, QStringLiteral("2023/10/5,455,480,23:55,6:05,90,1,15,5")}}) {
        const std::optional<NightAnalysis> record = analyse(rows);
        ASSERT_TRUE(record.has_value());
        EXPECT_EQ(record->toJson().dump(),
                  R"({"sensor_id":null,"sensor_knd":"001","analysis_date":null,"start_time":null,"end_time":null,)"
                  R"("awakhalf_time":"0","analysis_time":"0905","analysis_knd":"01","analysis_sleeptotaltime":null,)"
                  R"("analysis_sleeptime":null,"analysis_wakeuptime":null,"analysis_outbedtotaltime":"0",)"
                  R"("analysis_outbedcnt":null,"analysis_awakhalftotaltime":null,"analysis_awakhalfcnt":"0",)"
                  R"("analysis_daylighttotaltime":"0"})");
    }
    // A first row with another label, with three times or with a single time is not taken as a
    // period. The result is then empty and not an error, even though a good daily row follows.
    for (const QString& first :
         {QStringLiteral("期間:2023/10/01 12:00 - 2023/10/08 12:00"),
          periodRow(QStringLiteral("2023/10/01 12:00"), QStringLiteral("2023/10/04 12:00 - 2023/10/08 12:00")),
          QStringLiteral("測定期間:2023/10/01 12:00")}) {
        EXPECT_FALSE(
            analyse({first, dailyHeader, QStringLiteral("2023/10/5,455,480,23:55,6:05,90,1,15,5")}).has_value())
            << first.toStdString();
    }
}

// Rows and fields are counted from 1. A missing field is named by the place where it was expected:
// a daily row of eight fields fails at field 9, and a header 日時 standing alone fails at field 2.
TEST_F(SummaryAnalysis, FailsNamingTheRowAndFieldItCannotRead) {
    const QString head = periodRow(QStringLiteral("2023/10/01 12:00"), QStringLiteral("2023/10/08 12:00"));
    struct Case {
        QStringList rows;
        const char* where;
    };
    const Case cases[] = {
        {{QStringLiteral("20231001")}, "row 1, field 1"},
        {{periodRow(QStringLiteral("2023/10/01"), QStringLiteral("2023/10/08 12:00"))}, "row 1, field 1"},
        {{head, dailyHeader, QStringLiteral("2023/10/5,455,480,1,6:05,90,1,15,5")}, "row 3, field 4"},
        {{head, dailyHeader, QStringLiteral("2023/10/5,455,480,23:55,six,90,1,15,5")}, "row 3, field 5"},
        {{head, dailyHeader, QStringLiteral("2023/10/5,455,480,23:55,6:05,90,1,15")}, "row 3, field 9"},
        {{head, dailyHeader, QString()}, "row 3, field 2"},
        {{head, QStringLiteral("日時")}, "row 2, field 2"},
        {{head, QStringLiteral("日時,状態")}, "row 2, field 3"},
        {{head, QStringLiteral("日時の合計")}, "row 2, field 2"},
    };
    for (const Case& c : cases) {
        try {
            analyse(c.rows);
            // Reached only when analyse returned, with or without a record. An exception of
            // another type is not caught here and fails the test by itself.
            ADD_FAILURE() << "no failure for " << c.rows.join(u'|').toStdString();
        } catch (const SleepLogError& error) {
            const std::string message = error.what();
            // The message must name the log as well as the place in it, so that a failure can be
            // traced when many logs are read.
            EXPECT_NE(message.find(logPath.toStdString()), std::string::npos) << message;
            EXPECT_NE(message.find(c.where), std::string::npos) << message;
        }
    }
}

}  // namespace
}  // namespace nocturna
