/*
 * Checks how a run stops while work is in progress. A timer tick starts an alarm-and-logs cycle, a
 * queued fault holds its alarm upload at a chosen point, and then the reason is set and endRunWork
 * called, in that order, since the closing log line quotes the reason. Afterwards no pass may be
 * running, the record must hold no keys, and the log must hold one closing line that counts what
 * stays new. The last test raises real signals and waits for them to come through the event loop.
 */
#include "app/startup/run_ending.h"
#include "app/cloud/cloud_client.h"
#include "app/http/retry_rule.h"
#include "app/platform/termination_requests.h"
#include "app/startup/scan_timers.h"
#include "tests/support/cloud_home.h"
#include "tests/support/wait_until.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include <csignal>

namespace nocturna::testing {
namespace {

using namespace std::chrono_literals;

const std::string alarmPath = "velmoraapi/iot/sensor01/alart";

// A run whose timer has started an alarm-and-logs cycle over sample folders,
// ended while the cycle waits on the cloud.
class RunEnding : public CloudHome {
protected:
    void SetUp() override {
        CloudHome::SetUp();
        openDatabase();
        tree = useSampleFolders(3, 11);
    }
    // Starts the cycle as the timer does and waits until its alarm upload
    // reached the stand-in.
    void startCycle() {
        runtime().timers.alarmAndLogsTick();
        ASSERT_TRUE(runtime().timers.passesRunning());
        ASSERT_EVENTUALLY(requestsTo(alarmPath).size() == 1, 10000);
    }
    // Counts rows through a separate read-only connection, so it sees what was committed to the
    // file and not what the run's own connection may still hold in a transaction.
    int recordedKeys(const char* table) const {
        SQLite::Database record(path("test.db").toStdString(), SQLite::OPEN_READONLY);
        return record.execAndGet(std::string("SELECT COUNT(*) FROM ") + table).getInt();
    }
    QStringList endingLines() const {
        QStringList lines;
        for (const QString& line : todayLog().split('\n')) {
            if (line.startsWith(QStringLiteral("Application ended ("))) {
                lines << line;
            }
        }
        return lines;
    }
    // The cycle recorded none of the alarms of its upload and none of the
    // sleep logs, all new.
    QString cutShortLine(const QString& reason) const {
        return QStringLiteral(
                   "Application ended (%1): the alarm-and-logs cycle was stopped; %2 alarm(s) and %3 sleep log(s) "
                   "not yet recorded stay new for the next start.")
            .arg(reason)
            .arg(requestsTo(alarmPath).at(0)["body"]["statics_param"].size())
            .arg(tree.logFiles.size());
    }
    void expectNothingRecordedOrReported() const {
        EXPECT_EQ(recordedKeys("SaveAlarmDate"), 0);
        EXPECT_EQ(recordedKeys("SaveFileName"), 0);
        EXPECT_EQ(todayLog(QStringLiteral("-error")), QString());
        EXPECT_TRUE(toast->texts.empty()) << toast->textList().join('|').toStdString();
    }

    sim::SampleTree tree;
};

TEST_F(RunEnding, AnEndDuringAWaitBetweenTriesStopsThePassBeforeAnotherTry) {
    // A wait far longer than the end of the run waits for anything.
    cloud().setRetryPolicy(RetryPolicy{.backoff = {30s}});
    for (int i = 0; i < 2; ++i) {
        standin->queueFault(alarmPath, {{"status", 503}});
    }
    startCycle();
    // The end has to fall between two tries, so the test first waits for the line that tells of
    // the failed try and the coming pause.
    ASSERT_EVENTUALLY(todayLog().contains(QStringLiteral("failed (503), trying again in")), 10000);

    runtime().ending.because(QStringLiteral("終了 chosen from the menu"));
    endRunWork(runtime());

    EXPECT_FALSE(runtime().timers.passesRunning());
    // The second 503 is still in the queue: the pause was cut short and no other try followed.
    EXPECT_EQ(requestsTo(alarmPath).size(), 1u);
    EXPECT_TRUE(requestsTo("velmoraapi/iot/sensor01/analysis").empty());
    expectNothingRecordedOrReported();
    EXPECT_EQ(endingLines(), QStringList{cutShortLine(QStringLiteral("終了 chosen from the menu"))});
    EXPECT_TRUE(
        todayLog().contains(QString::fromStdString(alarmPath) + QStringLiteral(" not sent: the program is ending")));

    // Ending again (the loop's own end after the session's) changes nothing.
    runtime().timers.alarmAndLogsTick();
    endRunWork(runtime());
    EXPECT_FALSE(runtime().timers.passesRunning());
    // Still one closing line, although endRunWork ran twice and a late tick asked for another
    // cycle.
    EXPECT_EQ(endingLines().size(), 1);
}

TEST_F(RunEnding, ARequestThatHangsIsAbortedWithinTheBound) {
    standin->queueFault(alarmPath, {{"hang", true}});
    startCycle();

    runtime().ending.because(QStringLiteral("SIGTERM received"));
    endRunWork(runtime());

    EXPECT_FALSE(runtime().timers.passesRunning());
    expectNothingRecordedOrReported();
    EXPECT_EQ(endingLines(), QStringList{cutShortLine(QStringLiteral("SIGTERM received"))});
    EXPECT_TRUE(todayLog().contains(alarmPath.c_str() +
                                    QStringLiteral(" not sent: the program is ending; its last try ended with: ")));
}

// No reason is set here, so the closing line falls back to the end of the event loop.
TEST_F(RunEnding, AnEndWithNothingUnderWaySaysSo) {
    endRunWork(runtime());
    EXPECT_EQ(endingLines(),
              QStringList{QStringLiteral("Application ended (the event loop ended): nothing was under way.")});
}

TEST(TerminationRequests, ASignalToEndTheProcessReachesTheEventLoop) {
    for (const auto& [number, name] : {std::pair{SIGTERM, "SIGTERM"}, std::pair{SIGINT, "SIGINT"}}) {
        SCOPED_TRACE(name);
        // It must exist before the signal is raised, since by default either signal would end the
        // test process. Each round builds a new one, so setting it up again in the same process
        // has to work as well.
        const TerminationRequests requests;
        QString received;
        QObject::connect(&requests, &TerminationRequests::requested,
                         [&received](const QString& signalName) { received = signalName; });
        ASSERT_EQ(std::raise(number), 0);
        ASSERT_EVENTUALLY(received == QString::fromLatin1(name), 5000);
    }
}

}  // namespace
}  // namespace nocturna::testing
