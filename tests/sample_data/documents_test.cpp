/*
 * Builds the state, alarm and parameter documents in memory and reads them back to check their
 * contents. The XML documents take the path a reader would: bytes are decoded from Shift_JIS, the
 * text is parsed into records, and the records are compared with the data or rules they came from.
 * Parameters are parsed as JSON. Fixed seeds make the generated rosters and alarms repeatable.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <nlohmann/json.hpp>
#include <set>

#include "sim/sample_data/alarm_document.h"
#include "sim/sample_data/params_document.h"
#include "sim/sample_data/sensor_roster.h"
#include "sim/sample_data/state_document.h"
#include "tests/sample_data/sample_file_reading.h"

namespace nocturna::sim {
namespace {

using testing::decodeShiftJis;
using testing::readXmlRecords;
using testing::XmlDocument;

// Keeps document order and repeated names, so comparing the result checks the exact sequence of
// child elements.
std::vector<QString> fieldNames(const testing::XmlRecord& record) {
    std::vector<QString> names;
    for (const auto& field : record.fields) {
        names.push_back(field.first);
    }
    return names;
}

TEST(StateDocument, ListsEverySensorWithItsJapaneseNames) {
    const std::vector<SensorInfo> sensors = makeSensors(12, 5);
    const QByteArray bytes = stateDocument(sensors);
    // Checked on the raw bytes, because the later steps work on decoded text and would not notice
    // a wrong encoding name.
    ASSERT_TRUE(bytes.startsWith(R"(<?xml version="1.0" encoding="Shift_JIS"?>)"));
    const std::optional<QString> text = decodeShiftJis(bytes);
    ASSERT_TRUE(text);
    const XmlDocument document = readXmlRecords(*text);
    ASSERT_TRUE(document.error.isEmpty()) << document.error.toStdString();
    EXPECT_EQ(document.root, QStringLiteral("NemuriScanStateInfo"));
    // The loop below indexes the records by sensor, so a size mismatch has to stop the test here.
    ASSERT_EQ(document.records.size(), sensors.size());
    for (std::size_t i = 0; i < sensors.size(); ++i) {
        const auto& fields = document.records[i].fields;
        ASSERT_EQ(fieldNames(document.records[i]), (std::vector<QString>{"SerialNumber", "Name", "Memo"}));
        EXPECT_EQ(fields[0].second, sensors[i].serial);
        EXPECT_EQ(fields[1].second, sensors[i].name);
        EXPECT_EQ(fields[2].second, sensors[i].memo);
    }
}

TEST(AlarmDocument, HoldsUniqueAlarmsInsideThePeriod) {
    // Four days from 27 February 2024 cross the leap day: the period runs from noon on the 27th to
    // noon on 2 March.
    const QDate firstDay(2024, 2, 27);
    const int days = 4;
    const QByteArray bytes = buildAlarmDocument(QStringLiteral("NS00000009"), firstDay, days, 200, 11);
    const std::optional<QString> text = decodeShiftJis(bytes);
    ASSERT_TRUE(text);
    const XmlDocument document = readXmlRecords(*text);
    ASSERT_TRUE(document.error.isEmpty()) << document.error.toStdString();
    EXPECT_EQ(document.root, QStringLiteral("NemuriScanAlarmInfo"));
    ASSERT_EQ(document.records.size(), 200u);

    const QDateTime start(firstDay, QTime(12, 0), Qt::UTC);
    const QDateTime end = start.addDays(days);
    const std::vector<QString>& known = knownAlarmMessages();
    std::set<QString> keys;
    std::set<QString> messages;
    int unknown = 0;
    for (const auto& record : document.records) {
        ASSERT_EQ(fieldNames(record), (std::vector<QString>{"Date", "SerialNumber", "Message"}));
        const QString date = record.fields[0].second;
        // A single H accepts an hour with or without a leading zero, so the exact form has to be
        // checked separately.
        QDateTime when = QDateTime::fromString(date, u"yyyy-MM-dd H:mm:ss");
        // Relabels the parsed clock time as UTC without shifting it. Left as local time, it would
        // compare wrongly with the UTC bounds on a machine in another zone.
        when.setTimeSpec(Qt::UTC);
        ASSERT_TRUE(when.isValid()) << date.toStdString();
        // Formatting the time again exposes a padded hour: "09:05:00" would come back as "9:05:00"
        // and differ.
        EXPECT_EQ(when.toString(u"yyyy-MM-dd H:mm:ss"), date) << "hour without a leading zero";
        EXPECT_GE(when, start);
        // The end is exclusive: an alarm at exactly noon on the last day would belong to the next
        // period.
        EXPECT_LT(when, end);
        EXPECT_EQ(record.fields[1].second, QStringLiteral("NS00000009"));
        // insert reports false for a key already present, so two alarms of one sensor at the same
        // time fail here.
        EXPECT_TRUE(keys.insert(date + record.fields[1].second).second) << date.toStdString();
        messages.insert(record.fields[2].second);
        // The comparison adds 1 for each message that is not on the known list.
        unknown += std::find(known.begin(), known.end(), record.fields[2].second) == known.end();
    }
    // With 200 alarms, each known message is expected to turn up at least once.
    for (const QString& message : known) {
        EXPECT_TRUE(messages.contains(message)) << message.toStdString();
    }
    // Some messages must be unknown, but fewer than 40 of the 200, which is under a fifth.
    EXPECT_GT(unknown, 0);
    EXPECT_LT(unknown, 40);
}

TEST(AlarmDocument, RefusesMoreAlarmsThanMinutes) {
    // One day has 24 * 60 = 1440 minutes, so 1441 alarms cannot each have a minute of their own.
    EXPECT_THROW(makeAlarms(QStringLiteral("NS1"), QDate(2024, 1, 1), 1, 24 * 60 + 1, 1), std::invalid_argument);
    EXPECT_THROW(makeAlarms(QStringLiteral("NS1"), QDate(2024, 1, 1), 1, -1, 1), std::invalid_argument);
}

TEST(Params, MixAllThreeAnalysisKindsInTheirShares) {
    // The shares are 10, 40 and 50 percent, exact for 10 and 100 sensors. For 3 sensors they would
    // be 0.3, 1.2 and 1.5, and the expected result is one of each kind.
    for (const auto& [count, expected] :
         std::vector<std::pair<int, std::map<std::string, int>>>{{3, {{"00", 1}, {"01", 1}, {"02", 1}}},
                                                                 {10, {{"00", 1}, {"01", 4}, {"02", 5}}},
                                                                 {100, {{"00", 10}, {"01", 40}, {"02", 50}}}}) {
        const std::vector<SensorInfo> sensors = makeSensors(count, 21);
        // The ordered type keeps keys as they stand in the document; the plain json type sorts
        // them, and the order check below would mean nothing.
        const auto params = nlohmann::ordered_json::parse(paramsDocument(sensors).toStdString());
        ASSERT_EQ(params.size(), static_cast<std::size_t>(count));
        std::map<std::string, int> kinds;
        std::set<std::string> windows;
        for (const auto& [serial, statics] : params.items()) {
            std::vector<std::string> keys;
            for (const auto& item : statics.items()) {
                keys.push_back(item.key());
            }
            ASSERT_EQ(keys, (std::vector<std::string>{"start_time", "end_time", "awakhalf_time", "analysis_time",
                                                      "analysis_knd"}));
            // A kind not seen before starts at 0, so an unexpected kind adds an entry and breaks
            // the comparison with the expected map.
            ++kinds[statics["analysis_knd"].get<std::string>()];
            windows.insert(statics["start_time"].get<std::string>() + "-" + statics["end_time"].get<std::string>());
        }
        EXPECT_EQ(kinds, expected) << count << " sensors";
        // Only the large roster has to show more than one window; a small one may happen to share
        // a single window.
        if (count == 100) {
            EXPECT_GT(windows.size(), 1u) << "some sensors have their own night window";
        }
    }
}

// A roster this large uses every name, room and note on the lists, so every one of them
// must have a Shift_JIS form.
TEST(Sensors, LargeRosterHasUniqueSerialsAndEncodes) {
    const std::vector<SensorInfo> sensors = makeSensors(500, 8);
    std::set<QString> serials;
    for (const SensorInfo& sensor : sensors) {
        EXPECT_TRUE(serials.insert(sensor.serial).second) << sensor.serial.toStdString();
    }
    EXPECT_NO_THROW(stateDocument(sensors));
}

}  // namespace
}  // namespace nocturna::sim
