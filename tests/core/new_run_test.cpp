#include "tests/support/await_task.h"
#include "tests/support/temp_home.h"
#include "tests/support/wait_until.h"

#include <QTimer>

#include <qcoro/qcorotimer.h>

namespace nocturna::testing {
namespace {

using NewRun = TempHome;

// Everything a run holds is in its runtime: a new run starts as the program
// does, whatever the last one changed.
TEST_F(NewRun, KeepsNothingOfTheLast) {
    const QString startBaseUrl = cloud().baseUrl();
    Configuration config;
    config.cmdInfoInterval = 60;
    context().setConfiguration(config);
    openDatabase();
    cloud().setBaseUrl(QStringLiteral("https://changed.example/"));
    cloud().tokenModel = GetTokenModel(QStringLiteral("token"), QStringLiteral("access"));
    cloud().accessTokenModel = AccessTokenModel{QStringLiteral("access")};
    services().memory.sensorParameters.insert(QStringLiteral("S1"), SensorParameters{});
    outcomes().record(SyncPass::stateInfo, outcomeNow(*clock, std::nullopt));

    restart();

    EXPECT_THROW(context().configuration(), std::logic_error);
    EXPECT_THROW(context().database(), std::runtime_error);
    EXPECT_EQ(cloud().baseUrl(), startBaseUrl);
    EXPECT_FALSE(cloud().tokenModel.has_value());
    EXPECT_FALSE(cloud().accessTokenModel.has_value());
    EXPECT_TRUE(services().memory.sensorParameters.isEmpty());
    EXPECT_TRUE(outcomes().fromEarlierRun(SyncPass::stateInfo));
    EXPECT_FALSE(logs().hasFolder());
    EXPECT_THROW(logs().folder(), std::logic_error);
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
