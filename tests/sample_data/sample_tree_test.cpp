/*
 * Writes whole sample trees into a temporary folder and checks both the files on disk and the
 * SampleTree report that describes them. The fixture supplies a small valid set of options, and
 * each test varies it by folder, seed or a single field. Files are read back as raw bytes, either
 * to be decoded and parsed or to be compared tree against tree.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>

#include "sim/sample_data/sample_data.h"
#include "tests/sample_data/sample_file_reading.h"

namespace nocturna::sim {
namespace {

using testing::decodeShiftJis;
using testing::readXmlRecords;

// An unreadable file and an empty one both give an empty array, so a test that needs to tell them
// apart must check for the file itself.
QByteArray contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Every file under a folder by its relative path.
std::map<QString, QByteArray> snapshot(const QString& root) {
    std::map<QString, QByteArray> files;
    QDirIterator it(root, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // Relative keys let trees written to different folders compare equal.
        files[QDir(root).relativeFilePath(path)] = contents(path);
    }
    return files;
}

class SampleTreeTest : public ::testing::Test {
protected:
    QTemporaryDir dir;

    // Leaves the alarm count and the first day at their defaults. Separate subfolders let one test
    // write several trees side by side.
    SampleDataOptions options(const QString& sub, std::uint64_t seed) const {
        SampleDataOptions result;
        result.outputDir = dir.filePath(sub);
        result.sensors = 4;
        result.days = 2;
        result.seed = seed;
        result.filesPerSensor = 3;
        return result;
    }
};

TEST_F(SampleTreeTest, WritesTheFolderLayoutAndReportsIt) {
    ASSERT_TRUE(dir.isValid());
    SampleDataOptions given = options(QStringLiteral("out"), 5);
    given.alarms = 9;
    const SampleTree tree = writeSampleTree(given);
    const QDir out(given.outputDir);

    EXPECT_EQ(tree.stateFile, out.filePath(QStringLiteral("state/NemuriScanStateInfo.xml")));
    EXPECT_EQ(tree.alarmFile, out.filePath(QStringLiteral("alarm/NemuriScanAlarmInfo.xml")));
    EXPECT_EQ(tree.paramsFile, out.filePath(QStringLiteral("params.json")));
    // Has to stop the test on a mismatch, because serials are indexed up to 3 further down.
    ASSERT_EQ(tree.serials.size(), 4);
    QStringList expectedLogs;
    for (const QString& serial : tree.serials) {
        // Three files of two days each start two days apart, counted from the default first day.
        for (const char* day : {"20240401", "20240403", "20240405"}) {
            expectedLogs.append(
                out.filePath(QStringLiteral("logs/%1_NemuriScan/%1_%2.csv").arg(serial, QLatin1String(day))));
        }
    }
    // Order counts: all files of one sensor in time order, then those of the next.
    EXPECT_EQ(tree.logFiles, expectedLogs);
    for (const QString& path : expectedLogs) {
        EXPECT_TRUE(QFile::exists(path)) << path.toStdString();
    }

    // Consecutive periods: the second file starts where the first ends.
    const std::optional<QString> second = decodeShiftJis(contents(expectedLogs[1]));
    ASSERT_TRUE(second);
    EXPECT_TRUE(second->startsWith(QStringLiteral("測定期間:2024/04/03 12:00 - 2024/04/05 12:00\r\n")));

    EXPECT_EQ(tree.alarmCount, 9);
    const std::optional<QString> alarmText = decodeShiftJis(contents(tree.alarmFile));
    ASSERT_TRUE(alarmText);
    const auto alarms = readXmlRecords(*alarmText);
    ASSERT_EQ(alarms.records.size(), 9u);
    QStringList dates;
    for (const auto& alarm : alarms.records) {
        EXPECT_TRUE(tree.serials.contains(alarm.fields.at(1).second));
        // Times are rewritten in ISO form because the file's hours have no leading zero: as text,
        // "9:05" would sort after "10:05", while "09:05" sorts before it.
        dates.append(QDateTime::fromString(alarm.fields.at(0).second, u"yyyy-MM-dd H:mm:ss").toString(Qt::ISODate));
    }
    QStringList sorted = dates;
    sorted.sort();
    EXPECT_EQ(dates, sorted) << "alarms are written in time order";

    const std::optional<QString> stateText = decodeShiftJis(contents(tree.stateFile));
    ASSERT_TRUE(stateText);
    const auto state = readXmlRecords(*stateText);
    ASSERT_EQ(state.records.size(), 4u);
    const auto params = nlohmann::ordered_json::parse(contents(tree.paramsFile).toStdString());
    for (int i = 0; i < 4; ++i) {
        const QString& serial = tree.serials[i];
        // The state document must list the sensors in the same order as the report; for the
        // parameters only the presence of each serial is checked.
        EXPECT_EQ(state.records[static_cast<std::size_t>(i)].fields.at(0).second, serial);
        EXPECT_TRUE(params.contains(serial.toStdString()));
    }
}

TEST_F(SampleTreeTest, DefaultsToAHandfulOfAlarmsPerSensor) {
    const SampleTree tree = writeSampleTree(options(QStringLiteral("out"), 5));
    // The fixture's options describe 4 sensors and set no alarm count, so the default applies to
    // each of them.
    EXPECT_EQ(tree.alarmCount, 4 * kDefaultAlarmsPerSensor);
}

TEST_F(SampleTreeTest, SameSeedWritesTheSameBytes) {
    writeSampleTree(options(QStringLiteral("a"), 17));
    writeSampleTree(options(QStringLiteral("b"), 17));
    writeSampleTree(options(QStringLiteral("c"), 18));
    const auto a = snapshot(dir.filePath(QStringLiteral("a")));
    // Three single files (state, alarm and parameters) plus 4 sensors with 3 logs each make 15.
    ASSERT_EQ(a.size(), 3u + 4 * 3);
    EXPECT_EQ(a, snapshot(dir.filePath(QStringLiteral("b"))));
    // A different seed must change at least one file; otherwise the equality above could hold
    // simply because the seed is ignored.
    EXPECT_NE(a, snapshot(dir.filePath(QStringLiteral("c"))));
}

TEST_F(SampleTreeTest, RejectsOptionsOutOfRange) {
    // Each change spoils one field of an otherwise valid set, so the exception can be put down to
    // that field.
    for (const auto& change : std::vector<std::function<void(SampleDataOptions&)>>{
             [](SampleDataOptions& o) { o.outputDir.clear(); }, [](SampleDataOptions& o) { o.sensors = 0; },
             [](SampleDataOptions& o) { o.days = 0; }, [](SampleDataOptions& o) { o.filesPerSensor = 0; },
             [](SampleDataOptions& o) { o.alarms = -1; }}) {
        SampleDataOptions given = options(QStringLiteral("bad"), 1);
        change(given);
        EXPECT_THROW(writeSampleTree(given), std::invalid_argument);
    }
}

TEST_F(SampleTreeTest, ReportsAFolderThatCannotBeCreated) {
    // An ordinary file takes the name that the output folder needs, so creating the folder must
    // fail.
    QFile blocker(dir.filePath(QStringLiteral("file")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    SampleDataOptions given = options(QStringLiteral("file"), 1);
    // A failure on disk is a runtime_error, while bad options give invalid_argument, so callers
    // can tell the two apart.
    EXPECT_THROW(writeSampleTree(given), std::runtime_error);
}

}  // namespace
}  // namespace nocturna::sim
