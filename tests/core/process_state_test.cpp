#include "tests/support/process_state.h"

#include "app/cloud/cloud_client.h"
#include "app/context/app_context.h"
#include "app/diagnostics/network_diagnostics.h"
#include "app/logs/log_files.h"
#include "app/scan/known_sensor_parameters.h"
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
// behind; every piece of state a test can change must come back.
TEST_F(ProcessState, ResetPutsBackEverythingATestCanChange) {
    const QString startBaseUrl = CloudClient::baseUrl();
    installWindowsDiagnostics();
    Configuration config;
    config.cmdInfoInterval = 60;
    AppContext::setConfiguration(config);
    openDatabase();
    CloudClient::setBaseUrl(QStringLiteral("https://changed.example/"));
    CloudClient::shared().tokenModel = GetTokenModel(QStringLiteral("token"), QStringLiteral("access"));
    CloudClient::shared().accessTokenModel = AccessTokenModel{QStringLiteral("access")};
    knownSensorParameters().insert(QStringLiteral("S1"), SensorParameters{});

    resetProcessState();

    EXPECT_EQ(dynamic_cast<FakePlatform*>(&Seams::platform()), nullptr);
    EXPECT_EQ(dynamic_cast<FakeClock*>(&Seams::clock()), nullptr);
    EXPECT_EQ(dynamic_cast<RecordingToast*>(&Seams::toast()), nullptr);
    EXPECT_EQ(dynamic_cast<FakeChannel*>(&Seams::channel()), nullptr);
    EXPECT_THROW(AppContext::prefs(), std::logic_error);
    EXPECT_THROW(localLogsFolderPath(), std::logic_error);
    EXPECT_THROW(AppContext::configuration(), std::logic_error);
    EXPECT_THROW(AppContext::database(), std::runtime_error);
    EXPECT_EQ(CloudClient::baseUrl(), startBaseUrl);
    EXPECT_FALSE(CloudClient::shared().tokenModel.has_value());
    EXPECT_FALSE(CloudClient::shared().accessTokenModel.has_value());
    EXPECT_TRUE(knownSensorParameters().isEmpty());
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
