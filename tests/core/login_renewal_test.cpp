#include "app/cloud/cloud_api.h"
#include "app/cloud/cloud_client.h"
#include "app/notices/user_texts.h"
#include "app/outcome/sync_outcome.h"
#include "app/outcome/sync_outcomes.h"
#include "app/scan/scan_cycle.h"
#include "app/scan/state_pass.h"
#include "app/startup/startup_sequence.h"
#include "tests/support/cloud_home.h"
#include "tests/support/wait_until.h"

namespace nocturna::testing {
namespace {

using Json = nlohmann::ordered_json;
using Kind = SyncFailure::Kind;

QByteArray configWithPassword(const char* password) {
    return QByteArray(R"({"id":"nocturna-dev","pw":")") + password +
           R"(","officeCode":"OF001","toSleepThreshold":3,"logsIsAutoScanning":true,"logsAutoScanningMinute":5,)"
           R"("stateInfoIsAutoScanning":true,"stateInfoAutoScanningMinute":10,"cmdInfoInterval":1})";
}

constexpr qint64 timerPeriod = 5 * 60;

// A running program whose cloud forgets every token it issued, as when the
// service restarts or rotates its keys. Counts what the window hears of the
// logins: the refusals that ask the user, and the logins that got a token.
class LoginRenewalTest : public CloudHome {
protected:
    void SetUp() override {
        CloudHome::SetUp();
        openDatabase();
        useSampleFolders(3, 11);
        writeConfig(configWithPassword("dev-password"));
        cloud().loginRenewal.setCredentialSource([this] { return loginCredentials(context(), logs()); });
        QObject::connect(&cloud().loginRenewal, &LoginRenewal::refused, &receiver, [count = refusals] { ++*count; });
        QObject::connect(&cloud().loginRenewal, &LoginRenewal::loggedIn, &receiver, [count = successes] { ++*count; });
        standin->forgetTokens();
    }
    ScanCycleReport cycle() { return awaitTask(runScanCycle(services())); }
    std::size_t logins() const { return requestsTo("velmoraapi/token").size(); }
    std::optional<SyncFailure> failureOf(SyncPass pass) const { return outcomes().last(pass)->failure; }
    // The status line under the sync button.
    QString statusLine() const {
        return syncStatusText(outcomes().last(SyncPass::alarmsAndLogs), outcomes().last(SyncPass::stateInfo));
    }

    std::shared_ptr<int> refusals = std::make_shared<int>(0);
    std::shared_ptr<int> successes = std::make_shared<int>(0);
    QObject receiver;
};

TEST_F(LoginRenewalTest, TheNextCycleLogsInAgainOnceAndDelivers) {
    const ScanCycleReport report = cycle();
    EXPECT_TRUE(report.completed);
    EXPECT_GT(report.alarms.sent, 0);
    EXPECT_GT(report.sleepLogs.sent, 0);
    EXPECT_EQ(logins(), 2u);
    EXPECT_EQ(*refusals, 0);
    EXPECT_EQ(*successes, 1);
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
    EXPECT_EQ(*refusals, 1);
    EXPECT_EQ(failureOf(SyncPass::alarmsAndLogs), SyncFailure{Kind::loginFailed});
    EXPECT_TRUE(statusLine().contains(QStringLiteral("失敗: ログイン失敗"))) << statusLine().toStdString();
    const QString log = todayLog();
    EXPECT_TRUE(
        log.contains(QStringLiteral("API Request: velmoraapi/token\n"
                                    "Login failed: the cloud refused the id or password (401).")));
    EXPECT_TRUE(
        log.contains(QStringLiteral("The login token is no longer accepted (401); logging in again.\n"
                                    "The new login failed: the cloud refused the id or password (401).")));
    EXPECT_TRUE(log.contains(QStringLiteral("the sensor registration was not made: the login was refused (401)")))
        << log.toStdString();
    EXPECT_FALSE(log.contains(QStringLiteral("the sensor registration got no reply")));
    EXPECT_FALSE(allLogs().contains(QStringLiteral("changed-at-the-cloud")));

    // The integrator corrects the password; the next cycle, a timer period
    // later, logs in with it without a restart.
    writeConfig(configWithPassword("dev-password"));
    clock->advanceSeconds(timerPeriod);
    const ScanCycleReport renewed = cycle();
    EXPECT_GT(renewed.alarms.sent, 0);
    EXPECT_GT(renewed.sleepLogs.sent, 0);
    EXPECT_EQ(logins(), 3u);
    EXPECT_EQ(*refusals, 1);
    EXPECT_EQ(*successes, 1);
}

TEST_F(LoginRenewalTest, AStatePassWhoseLoginIsRefusedSaysSoInsteadOfNoReply) {
    writeConfig(configWithPassword("changed-at-the-cloud"));
    EXPECT_THROW(awaitTask(runStatePass(services())), std::runtime_error);
    EXPECT_EQ(failureOf(SyncPass::stateInfo), SyncFailure{Kind::loginFailed});
    EXPECT_TRUE(todayLog().contains(QStringLiteral(
        "StateFolder scanning failed: the sensor registration was not made: the login was refused (401)")))
        << todayLog().toStdString();
    EXPECT_EQ(*refusals, 1);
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

// A renewal whose login got no answer that refuses: the cloud is
// restarting, busy, or the line dropped.
struct UnansweredLogin {
    const char* name;
    std::vector<Json> faults;
    SyncFailure failure;
    const char* statusText;
    const char* cause;
};

void PrintTo(const UnansweredLogin& login, std::ostream* out) { *out << login.name; }

class UnansweredRenewal : public LoginRenewalTest, public ::testing::WithParamInterface<UnansweredLogin> {};

TEST_P(UnansweredRenewal, AsksNobodySaysWhyAndTheNextCycleRenewsAndDelivers) {
    // Short enough for a hung login to end soon, long enough for every
    // other request of the cycle.
    cloud().setTransferTimeout(std::chrono::seconds(1));
    for (const Json& fault : GetParam().faults) {
        standin->queueFault("velmoraapi/token", fault);
    }
    const ScanCycleReport failed = cycle();
    EXPECT_EQ(failed.alarms.sent + failed.sleepLogs.sent, 0);
    EXPECT_EQ(*refusals, 0);
    EXPECT_EQ(failureOf(SyncPass::alarmsAndLogs), GetParam().failure);
    EXPECT_TRUE(statusLine().contains(QString::fromUtf8(GetParam().statusText))) << statusLine().toStdString();
    EXPECT_FALSE(statusLine().contains(QStringLiteral("ログイン失敗")));
    const QString log = todayLog();
    EXPECT_TRUE(log.contains(QStringLiteral("API Request: velmoraapi/token\nLogin failed: ") +
                             QString::fromUtf8(GetParam().cause)))
        << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("The new login failed: ") + QString::fromUtf8(GetParam().cause)));
    EXPECT_FALSE(log.contains(QStringLiteral("refused the id or password")));
    EXPECT_FALSE(allLogs().contains(QStringLiteral("dev-password")));

    cloud().setTransferTimeout(std::chrono::seconds(10));
    clock->advanceSeconds(timerPeriod);
    const ScanCycleReport renewed = cycle();
    EXPECT_TRUE(renewed.completed);
    EXPECT_GT(renewed.alarms.sent, 0);
    EXPECT_GT(renewed.sleepLogs.sent, 0);
    EXPECT_FALSE(outcomes().last(SyncPass::alarmsAndLogs)->failure.has_value());
    EXPECT_EQ(*refusals, 0);
    EXPECT_EQ(*successes, 1);
}

// A dropped kept-alive connection is tried once more by the network layer
// itself, so a drop comes twice.
INSTANTIATE_TEST_SUITE_P(Login, UnansweredRenewal,
                         ::testing::Values(UnansweredLogin{"dropped",
                                                           {Json{{"drop", true}}, Json{{"drop", true}}},
                                                           SyncFailure{Kind::noConnection},
                                                           "失敗: 接続できません",
                                                           "no answer from the cloud ("},
                                           UnansweredLogin{"timed_out",
                                                           {Json{{"hang", true}}},
                                                           SyncFailure{Kind::noReply},
                                                           "失敗: 応答がありません",
                                                           "no answer from the cloud (no reply within 1000 ms)."},
                                           UnansweredLogin{"restarting",
                                                           {Json{{"status", 503}}},
                                                           SyncFailure{Kind::serverError, 503},
                                                           "失敗: サーバーエラー 503",
                                                           "the cloud answered with status 503."},
                                           UnansweredLogin{"busy",
                                                           {Json{{"status", 429}}},
                                                           SyncFailure{Kind::serverError, 429},
                                                           "失敗: サーバーエラー 429",
                                                           "the cloud answered with status 429."}),
                         [](const ::testing::TestParamInfo<UnansweredLogin>& info) {
                             return std::string(info.param.name);
                         });

// A timer that finds no login token (the login at start got no reply) logs
// in first, and scans when that worked.
TEST_F(LoginRenewalTest, ATickWithoutATokenLogsInFirstAndScansWhenThatWorks) {
    cloud().tokenModel.reset();
    const auto tickEnded = [this](SyncPass pass) {
        return waitUntil([&] {
            const std::optional<SyncOutcome> last = outcomes().last(pass);
            return last && last->finishedAt == clock->current;
        });
    };

    standin->queueFault("velmoraapi/token", {{"drop", true}});
    standin->queueFault("velmoraapi/token", {{"drop", true}});
    runtime().timers.stateInfoTick();
    ASSERT_TRUE(tickEnded(SyncPass::stateInfo));
    EXPECT_EQ(failureOf(SyncPass::stateInfo), SyncFailure{Kind::noConnection});
    EXPECT_TRUE(
        todayLog().contains(QStringLiteral("No login token is held; logging in again.\n"
                                           "The new login failed: no answer from the cloud (")));
    EXPECT_TRUE(todayLog().contains(QStringLiteral("automatically StateFolder scanning begin\nNo Token!!! Jumped")));
    EXPECT_EQ(*refusals, 0);

    // A second tick within the minute makes no login of its own.
    const std::size_t loginsBefore = logins();
    runtime().timers.alarmAndLogsTick();
    ASSERT_TRUE(tickEnded(SyncPass::alarmsAndLogs));
    EXPECT_EQ(logins(), loginsBefore);
    EXPECT_EQ(failureOf(SyncPass::alarmsAndLogs), SyncFailure{Kind::noConnection});

    clock->advanceSeconds(timerPeriod);
    writeConfig(configWithPassword("changed-at-the-cloud"));
    runtime().timers.stateInfoTick();
    ASSERT_TRUE(tickEnded(SyncPass::stateInfo));
    EXPECT_EQ(failureOf(SyncPass::stateInfo), SyncFailure{Kind::loginFailed});
    EXPECT_TRUE(todayLog().contains(QStringLiteral("Login failed: the cloud refused the id or password (401).")));
    EXPECT_EQ(*refusals, 1);
    EXPECT_TRUE(requestsTo("velmoraapi/iot/sensor01/parameter").empty());

    clock->advanceSeconds(timerPeriod);
    writeConfig(configWithPassword("dev-password"));
    runtime().timers.alarmAndLogsTick();
    ASSERT_TRUE(tickEnded(SyncPass::alarmsAndLogs));
    EXPECT_FALSE(outcomes().last(SyncPass::alarmsAndLogs)->failure.has_value());
    EXPECT_FALSE(requestsTo("velmoraapi/iot/sensor01/alart").empty());
    EXPECT_FALSE(requestsTo("velmoraapi/iot/sensor01/analysis").empty());
    EXPECT_EQ(*successes, 1);
    EXPECT_EQ(todayLog().count(QStringLiteral("automatically Alarm And Logs scanning begin")), 2);
    EXPECT_EQ(todayLog().count(QStringLiteral("automatically Alarm And Logs scanning begin\nNo Token!!! Jumped")), 1);
}

}  // namespace
}  // namespace nocturna::testing
