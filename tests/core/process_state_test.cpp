#include "tests/support/process_state.h"

#include "app/logs/log_files.h"
#include "tests/support/await_task.h"
#include "tests/support/temp_home.h"
#include "tests/support/wait_until.h"

#include <QTimer>

#include <qcoro/qcorotimer.h>

namespace nocturna::testing {
namespace {

class ProcessState : public TempHome {
protected:
    // The pinned clock and a Windows platform whose diagnostics commands all
    // answer "ok".
    void installWindowsDiagnostics() {
        platform->windows = true;
        Seams::setPlatform(platform);
        Seams::setClock(clock);
        Seams::setChannel(channel);
        channel->answer = [](const QString&, const QString&) { return QStringLiteral("ok"); };
    }

    std::shared_ptr<FakeChannel> channel = std::make_shared<FakeChannel>();
};

// Fixtures rely on this reset so that no test sees what another left
// behind: what the process keeps for its whole life must come back.
TEST_F(ProcessState, ResetPutsBackWhatTheProcessKeeps) {
    installWindowsDiagnostics();

    resetProcessState();

    EXPECT_EQ(dynamic_cast<FakePlatform*>(&Seams::platform()), nullptr);
    EXPECT_EQ(dynamic_cast<FakeClock*>(&Seams::clock()), nullptr);
    EXPECT_EQ(dynamic_cast<RecordingToast*>(&Seams::toast()), nullptr);
    EXPECT_EQ(dynamic_cast<FakeChannel*>(&Seams::channel()), nullptr);
    EXPECT_THROW(localLogsFolderPath(), std::logic_error);
}

// Everything else a run holds is in its runtime: a new run starts as the
// program does, whatever the last one changed.
TEST_F(ProcessState, ANewRunKeepsNothingOfTheLast) {
    const QString startBaseUrl = cloud().baseUrl();
    Configuration config;
    config.cmdInfoInterval = 60;
    context().setConfiguration(config);
    openDatabase();
    cloud().setBaseUrl(QStringLiteral("https://changed.example/"));
    cloud().tokenModel = GetTokenModel(QStringLiteral("token"), QStringLiteral("access"));
    cloud().accessTokenModel = AccessTokenModel{QStringLiteral("access")};
    services().memory.sensorParameters.insert(QStringLiteral("S1"), SensorParameters{});
    outcomes().record(SyncPass::stateInfo, outcomeNow(std::nullopt));

    restart();

    EXPECT_THROW(context().configuration(), std::logic_error);
    EXPECT_THROW(context().database(), std::runtime_error);
    EXPECT_EQ(cloud().baseUrl(), startBaseUrl);
    EXPECT_FALSE(cloud().tokenModel.has_value());
    EXPECT_FALSE(cloud().accessTokenModel.has_value());
    EXPECT_TRUE(services().memory.sensorParameters.isEmpty());
    EXPECT_TRUE(outcomes().fromEarlierRun(SyncPass::stateInfo));
}

// A task that outlasts its deadline fails the test that waits for it
// instead of hanging it; the task itself still ends later.
TEST(AwaitTask, FailsWhenTheTaskOutlastsItsDeadline) {
    bool ended = false;
    auto slow = [](bool& ended) -> QCoro::Task<> {
        QTimer timer;
        timer.setSingleShot(true);
        timer.start(300);
        co_await timer;
        ended = true;
    };
    EXPECT_THROW(awaitTask(slow(ended), std::chrono::milliseconds(20)), std::runtime_error);
    EXPECT_FALSE(ended);
    ASSERT_EVENTUALLY(ended, 5000);
}

}  // namespace
}  // namespace nocturna::testing
