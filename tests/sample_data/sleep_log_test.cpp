/*
 * Checks generated sleep logs from two sides. The fixture tests encode a three-day log to bytes,
 * decode it again and compare the resulting text rows with values worked out in the tests. The
 * month test skips the encoding and looks at the log structure itself, asking whether thirty days
 * contain plausible nights. Days run from noon to noon throughout, so a minute's index counts from
 * 12:00 and not from midnight.
 */
#include "sim/sample_data/sleep_log.h"

#include <gtest/gtest.h>

#include <QStringDecoder>

#include "tests/sample_data/sample_file_reading.h"

namespace nocturna::sim {
namespace {

using testing::crlfRows;
using testing::decodeShiftJis;

constexpr int kHeaderRows = 3;  // period, serial, daily summary header

// Date and clock stay text so that the tests also catch wrong zero padding, which parsed values
// would hide.
struct MinuteRow {
    QString date;   // "yyyy/M/d" as written
    QString clock;  // "H:mm" as written
    QString state;
};

// A log read back from its bytes, with the rows split into their sections.
struct ReadLog {
    QStringList rows;
    QStringList summaryRows;
    QStringList minuteHeader;
    std::vector<MinuteRow> minutes;
};

// Reports problems with ADD_FAILURE because the fatal ASSERT macros cannot be used in a function
// that returns a value. After a failure the result is empty or partly filled, so callers check
// sizes before they index into it.
ReadLog readBack(const SleepLog& log) {
    ReadLog read;
    const std::optional<QString> text = decodeShiftJis(sleepLogBytes(log));
    if (!text) {
        ADD_FAILURE() << "the file is not clean Shift_JIS";
        return read;
    }
    const std::optional<QStringList> rows = crlfRows(*text);
    if (!rows) {
        ADD_FAILURE() << "the file does not end with a CRLF row end";
        return read;
    }
    read.rows = *rows;
    // With three days the summaries are rows 3 to 5, this header is row 6 and the minutes start at
    // row 7.
    const qsizetype minuteHeaderRow = kHeaderRows + log.days;
    if (read.rows.size() <= minuteHeaderRow) {
        ADD_FAILURE() << "the file has only " << read.rows.size() << " rows";
        return read;
    }
    read.summaryRows = read.rows.mid(kHeaderRows, log.days);
    read.minuteHeader = read.rows[minuteHeaderRow].split(u',');
    for (const QString& row : read.rows.mid(minuteHeaderRow + 1)) {
        const QStringList fields = row.split(u',');
        const QStringList dateTime = fields.front().split(u' ');
        EXPECT_EQ(fields.size(), 3) << row.toStdString();
        EXPECT_EQ(dateTime.size(), 2) << row.toStdString();
        // A malformed row is left out, which also makes the minute count fall short in the tests
        // that assert it.
        if (fields.size() == 3 && dateTime.size() == 2) {
            read.minutes.push_back({dateTime[0], dateTime[1], fields[1]});
        }
    }
    return read;
}

class SleepLogFile : public ::testing::Test {
protected:
    // Three days across a month end, so dates with one and two digit months and days appear.
    SleepLog log = generateSleepLog(QStringLiteral("NS00000042"), QDate(2024, 3, 30), 3, 7);
    // Must stay declared after log, since members are initialised in declaration order and this
    // one reads log.
    ReadLog read = readBack(log);
};

TEST_F(SleepLogFile, IsShiftJisWithCrlfAtTheEndOfEveryRow) {
    const QByteArray bytes = sleepLogBytes(log);
    QStringDecoder utf8(QStringDecoder::Utf8);
    // Converting to QString is what runs the decoder, so this has to come before hasError() is
    // asked.
    const QString asUtf8 = utf8.decode(bytes);
    EXPECT_TRUE(utf8.hasError()) << "the Japanese headers must not read as UTF-8";
    for (const QString& row : read.rows) {
        ASSERT_FALSE(row.contains(u'\r') || row.contains(u'\n')) << row.toStdString();
    }
    EXPECT_EQ(sleepLogFileName(log), QStringLiteral("NS00000042_20240330.csv"));
}

TEST_F(SleepLogFile, StartsWithPeriodSerialAndHeaders) {
    ASSERT_GT(read.rows.size(), kHeaderRows);
    EXPECT_EQ(read.rows[0], QStringLiteral("測定期間:2024/03/30 12:00 - 2024/04/02 12:00"));
    EXPECT_EQ(read.rows[1], QStringLiteral("SerialNumber:NS00000042"));
    const QStringList summaryHeader = read.rows[2].split(u',');
    ASSERT_EQ(summaryHeader.size(), 9);
    EXPECT_EQ(summaryHeader[0], QStringLiteral("日時"));
    EXPECT_EQ(summaryHeader[1], QStringLiteral("睡眠時間[分]"));
    EXPECT_EQ(read.minuteHeader,
              (QStringList{QStringLiteral("日時"), QStringLiteral("状態"), QStringLiteral("活動量[count/分]")}));
}

TEST_F(SleepLogFile, HasOneRowPerMinuteOfThePeriod) {
    ASSERT_EQ(read.minutes.size(), 3u * 24 * 60);
    // UTC gives each day exactly 1440 minutes; in local time a clock change at the end of March
    // could shift the expected values.
    const QDateTime start(QDate(2024, 3, 30), QTime(12, 0), Qt::UTC);
    for (std::size_t index = 0; index < read.minutes.size(); ++index) {
        const MinuteRow& row = read.minutes[index];
        const QDateTime expected = start.addSecs(static_cast<qint64>(index) * 60);
        ASSERT_EQ(row.date, expected.toString(u"yyyy/M/d")) << index;
        ASSERT_EQ(row.clock, expected.toString(u"H:mm")) << index;
        ASSERT_TRUE(QStringList({"0", "1", "2", "3"}).contains(row.state)) << index;
    }
}

// Recomputed from the rows as written: the night runs from the first "2" after 18:00 to
// the last "2" before the next noon.
TEST_F(SleepLogFile, SummaryRowsAgreeWithTheMinuteRows) {
    ASSERT_EQ(read.summaryRows.size(), 3);
    ASSERT_EQ(read.minutes.size(), 3u * 24 * 60);
    for (int day = 0; day < 3; ++day) {
        const auto minute = [&](int index) { return read.minutes[static_cast<std::size_t>(day * 24 * 60 + index)]; };
        // Six hours after noon is 18:00, so sleep earlier in the afternoon does not count as the
        // onset.
        int onset = 6 * 60;
        while (minute(onset).state != u"2") {
            ++onset;
        }
        int last = 24 * 60 - 1;
        while (minute(last).state != u"2") {
            --last;
        }
        int asleep = 0;
        int outOfBedEpisodes = 0;
        for (int index = onset; index <= last; ++index) {
            asleep += minute(index).state == u"2" ? 1 : 0;
            // Counts entries into state "0", not minutes: the states 2, 0, 0, 2 add one episode.
            outOfBedEpisodes += minute(index).state == u"0" && minute(index - 1).state != u"0";
        }
        const QStringList fields = read.summaryRows[day].split(u',');
        ASSERT_EQ(fields.size(), 9);
        EXPECT_EQ(fields[0], minute(0).date);
        EXPECT_EQ(fields[1].toInt(), asleep);
        EXPECT_EQ(fields[3], minute(onset).clock);
        EXPECT_EQ(fields[4], minute(last + 1).clock);
        // Every minute from onset to last that is not "2" counts, time out of bed included. From
        // 23:00 to 6:59 is 480 minutes; with 465 asleep, 15 remain.
        EXPECT_EQ(fields[7].toInt(), last - onset + 1 - asleep);
        EXPECT_EQ(fields[8].toInt(), outOfBedEpisodes);
    }
}

TEST(SleepLogMonth, ThirtyDaysHoldRealisticNights) {
    const SleepLog log = generateSleepLog(QStringLiteral("NS00000007"), QDate(2024, 1, 12), 30, 99);
    ASSERT_EQ(log.minutes.size(), 30u * 24 * 60);
    int nightsWithTripsOutOfBed = 0;
    int nightsWithAwakenings = 0;
    for (const DailySummary& night : log.summaries) {
        EXPECT_GE(night.sleepMinutes, 4 * 60);
        EXPECT_LE(night.sleepMinutes, 11 * 60);
        // Adds one per night however many trips it had, as the threshold below is about nights.
        nightsWithTripsOutOfBed += night.outOfBedCount > 0 ? 1 : 0;
        nightsWithAwakenings += night.awakeMinutes > 0 ? 1 : 0;
    }
    int napMinutes = 0;
    int unsettledMinutes = 0;
    for (std::size_t index = 0; index < log.minutes.size(); ++index) {
        const BedState state = log.minutes[index].state;
        napMinutes += state == BedState::Asleep && index % kMinutesPerDay < kEveningStart;
        unsettledMinutes += state == BedState::Unsettled;
    }
    EXPECT_GT(nightsWithTripsOutOfBed, 3);
    EXPECT_GT(nightsWithAwakenings, 15);
    EXPECT_GT(napMinutes, 0);
    EXPECT_GT(unsettledMinutes, 0);
}

}  // namespace
}  // namespace nocturna::sim
