#include "tests/support/process_state.h"

#include "app/cloud/cloud_client.h"
#include "app/startup/startup_sequence.h"
#include "app/scan/known_sensor_parameters.h"
#include "app/diagnostics/network_diagnostics.h"
#include "tests/support/temp_home.h"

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
    const QString startBaseUrl = HttpManager::baseUrl();
    installWindowsDiagnostics();
    DefaultConfig config;
    config.cmdInfoInterval = 60;
    InitSyncTool::setDefaultConfig(config);
    openDatabase();
    HttpManager::setBaseUrl(QStringLiteral("https://changed.example/"));
    HttpManager::shared().tokenModel = GetTokenModel(QStringLiteral("token"), QStringLiteral("access"));
    HttpManager::shared().accessTokenModel = AccessTokenModel{QStringLiteral("access")};
    ASSERT_TRUE(awaitTask(windowsCMDLogo()).has_value());
    savedIotSensor01ParameterModels().insert(QStringLiteral("S1"), IotSensor01ParameterModel{});

    resetProcessState();

    EXPECT_EQ(dynamic_cast<FakePlatform*>(&Seams::platform()), nullptr);
    EXPECT_EQ(dynamic_cast<FakeClock*>(&Seams::clock()), nullptr);
    EXPECT_EQ(dynamic_cast<RecordingToast*>(&Seams::toast()), nullptr);
    EXPECT_EQ(dynamic_cast<FakeChannel*>(&Seams::channel()), nullptr);
    EXPECT_THROW(InitSyncTool::prefs(), std::logic_error);
    EXPECT_THROW(InitSyncTool::localLogsFolderPath(), std::logic_error);
    EXPECT_THROW(InitSyncTool::defaultConfig(), std::logic_error);
    EXPECT_THROW(InitSyncTool::database(), std::runtime_error);
    EXPECT_EQ(HttpManager::baseUrl(), startBaseUrl);
    EXPECT_FALSE(HttpManager::shared().tokenModel.has_value());
    EXPECT_FALSE(HttpManager::shared().accessTokenModel.has_value());
    EXPECT_TRUE(savedIotSensor01ParameterModels().isEmpty());

    // The diagnostics run again at once, as at program start, instead of
    // answering that they ran less than an hour ago.
    installWindowsDiagnostics();
    InitSyncTool::setDefaultConfig(config);
    channel->calls.clear();
    const std::optional<QString> block = awaitTask(windowsCMDLogo());
    ASSERT_TRUE(block.has_value());
    EXPECT_FALSE(block->contains(QStringLiteral("skip!"))) << block->toStdString();
    EXPECT_EQ(channel->calls.size(), 6);
}

}  // namespace
}  // namespace nocturna::testing
