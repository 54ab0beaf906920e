#include "app/cloud/cloud_api.h"
#include "app/cloud/cloud_client.h"
#include "app/outcome/sync_outcome.h"
#include "app/outcome/sync_outcomes.h"
#include "app/scan/scan_cycle.h"
#include "app/startup/startup_sequence.h"
#include "tests/support/cloud_home.h"

namespace nocturna::testing {
namespace {

using Json = nlohmann::ordered_json;

QByteArray configWithPassword(const char* password) {
    return QByteArray(R"({"id":"nocturna-dev","pw":")") + password +
           R"(","officeCode":"OF001","toSleepThreshold":3,"logsIsAutoScanning":true,"logsAutoScanningMinute":5,)"
           R"("stateInfoIsAutoScanning":true,"stateInfoAutoScanningMinute":10,"cmdInfoInterval":1})";
}

// A running program whose cloud forgets every token it issued, as when the
// service restarts or rotates its keys.
class LoginRenewalTest : public CloudHome {
protected:
    void SetUp() override {
        CloudHome::SetUp();
        openDatabase();
        useSampleFolders(3, 11);
        writeConfig(configWithPassword("dev-password"));
        cloud().loginRenewal.setCredentialSource([this] { return loginCredentials(context(), logs()); });
        QObject::connect(&cloud().loginRenewal, &LoginRenewal::failed, &receiver,
                         [count = failedRenewals] { ++*count; });
        standin->forgetTokens();
    }
    ScanCycleReport cycle() { return awaitTask(runScanCycle(services())); }
    std::size_t logins() const { return requestsTo("velmoraapi/token").size(); }

    std::shared_ptr<int> failedRenewals = std::make_shared<int>(0);
    QObject receiver;
};

TEST_F(LoginRenewalTest, TheNextCycleLogsInAgainOnceAndDelivers) {
    const ScanCycleReport report = cycle();
    EXPECT_TRUE(report.completed);
    EXPECT_GT(report.alarms.sent, 0);
    EXPECT_GT(report.sleepLogs.sent, 0);
    EXPECT_EQ(logins(), 2u);
    EXPECT_EQ(*failedRenewals, 0);
    EXPECT_EQ(toast->textList(), QStringList({"登録しました。"}));
    EXPECT_FALSE(outcomes().last(SyncPass::alarmsAndLogs)->failure.has_value());
    EXPECT_EQ(todayLog(QStringLiteral("-error")), QString());
    EXPECT_EQ(todayLog().count(QStringLiteral("The login token is no longer accepted (401); logging in again.\n"
                                              "Logged in again.")),
              1);
}

TEST_F(LoginRenewalTest, ARenewalRefusedTooIsTriedOncePerCycleAndACorrectedPasswordIsUsedNext) {
    writeConfig(configWithPassword("changed-at-the-cloud"));
    const ScanCycleReport refused = cycle();
    EXPECT_EQ(refused.alarms.sent + refused.sleepLogs.sent, 0);
    EXPECT_EQ(logins(), 2u);
    EXPECT_EQ(*failedRenewals, 1);
    EXPECT_EQ(outcomes().last(SyncPass::alarmsAndLogs)->failure, SyncFailure{SyncFailure::Kind::loginFailed});
    EXPECT_TRUE(todayLog().contains(QStringLiteral("The new login failed too (see the error log).")));
    EXPECT_FALSE(allLogs().contains(QStringLiteral("changed-at-the-cloud")));

    // The integrator corrects the password; the next cycle, a timer period
    // later, logs in with it without a restart.
    writeConfig(configWithPassword("dev-password"));
    clock->advanceSeconds(5 * 60);
    const ScanCycleReport renewed = cycle();
    EXPECT_GT(renewed.alarms.sent, 0);
    EXPECT_GT(renewed.sleepLogs.sent, 0);
    EXPECT_EQ(logins(), 3u);
    EXPECT_EQ(*failedRenewals, 1);
}

TEST_F(LoginRenewalTest, ARefusedAccessTokenIsRenewedAndTheRequestMadeAgain) {
    ASSERT_TRUE(awaitTask(getToken(cloud(), QStringLiteral("nocturna-dev"), QStringLiteral("dev-password"))));
    cloud().accessTokenModel = AccessTokenModel{QStringLiteral("at-no-longer-known")};
    const std::vector<AlarmUpload> none;
    EXPECT_TRUE(awaitTask(iotSensor01Alart(cloud(), QStringLiteral("OF001"), none)).reply.has_value());
    const Json uploads = requestsTo("velmoraapi/iot/sensor01/alart");
    ASSERT_EQ(uploads.size(), 2u);
    EXPECT_EQ(requestsTo("velmoraapi/accesstoken").size(), 1u);
    EXPECT_TRUE(toast->texts.empty());
    EXPECT_TRUE(
        todayLog().contains(QStringLiteral("The access token was refused (401); sent again with a renewed one.")));
}

}  // namespace
}  // namespace nocturna::testing
