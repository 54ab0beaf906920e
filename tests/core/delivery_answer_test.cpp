#include "app/cloud/cloud_api.h"
#include "app/notices/user_texts.h"
#include "app/scan/scan_cycle.h"
#include "sim/sample_data/sample_data.h"
#include "tests/support/cloud_home.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include <string>

namespace nocturna::testing {
namespace {

using Json = nlohmann::ordered_json;

const std::string analysisPath = "velmoraapi/iot/sensor01/analysis";
const std::string alarmPath = "velmoraapi/iot/sensor01/alart";

// A first cycle whose uploads meet something other than the API's answer,
// then a cycle against a healthy cloud.
class DeliveryAnswer : public CloudHome {
protected:
    void SetUp() override {
        CloudHome::SetUp();
        openDatabase();
        tree = useSampleFolders(4, 5);
    }
    ScanCycleReport cycle() { return awaitTask(runScanCycle(services())); }
    // Counts through its own read-only connection, so it sees what has been committed to the file.
    // The table name is joined into the statement as it is, so pass literals only.
    int recordedKeys(const char* table) const {
        SQLite::Database record(path("test.db").toStdString(), SQLite::OPEN_READONLY);
        return record.execAndGet(std::string("SELECT COUNT(*) FROM ") + table).getInt();
    }
    // The cycle delivered nothing and recorded nothing; the status line says
    // it failed; the next cycle delivers every item once.
    void expectNothingRecordedThenDelivered(const ScanCycleReport& first) {
        // Call this after the checks on the first cycle, because it runs two more, which add
        // requests and outcomes of their own.
        EXPECT_EQ(first.alarms.sent, 0);
        EXPECT_EQ(first.sleepLogs.sent, 0);
        EXPECT_GT(first.alarms.failed, 0);
        EXPECT_GT(first.sleepLogs.failed, 0);
        EXPECT_EQ(recordedKeys("SaveAlarmDate"), 0);
        EXPECT_EQ(recordedKeys("SaveFileName"), 0);
        const std::optional<SyncOutcome> shown = outcomes().last(SyncPass::alarmsAndLogs);
        ASSERT_TRUE(shown);
        EXPECT_TRUE(shown->failure.has_value());
        EXPECT_FALSE(toast->textList().contains("登録しました。"));

        const ScanCycleReport second = cycle();
        EXPECT_EQ(second.alarms.failed + second.sleepLogs.failed, 0);
        // What failed the first time must be exactly what is sent now, with nothing lost or sent
        // twice.
        EXPECT_EQ(second.alarms.sent, first.alarms.failed);
        EXPECT_EQ(second.sleepLogs.sent, first.sleepLogs.failed);
        EXPECT_EQ(recordedKeys("SaveAlarmDate"), second.alarms.sent);
        EXPECT_EQ(recordedKeys("SaveFileName"), second.sleepLogs.sent);
        // With the keys recorded, a further cycle finds nothing new to send.
        const ScanCycleReport third = cycle();
        EXPECT_EQ(third.alarms.sent + third.sleepLogs.sent, 0);
    }

    sim::SampleTree tree;
};

class RedirectOfAnUpload : public DeliveryAnswer, public ::testing::WithParamInterface<int> {};

// On these statuses an HTTP client commonly repeats a POST as a GET without its body. Followed
// that way, an upload could end in a success although its items never arrived.
TEST_P(RedirectOfAnUpload, ThatWouldDropTheBodyIsNotFollowedAndTheItemsStayNew) {
    const int status = GetParam();
    // The query stands for a secret in the redirect's address. The log may name the target up to
    // "maintenance" but must leave out what follows.
    const std::string target = standin->baseUrl() + "maintenance?session=s3cret";
    for (const std::string& upload : {alarmPath, analysisPath}) {
        // One fault for each route, so the first upload to each is redirected and later cycles get
        // the normal answer.
        standin->queueFault(upload, {{"status", status}, {"headers", {{"Location", target}}}});
    }
    const ScanCycleReport first = cycle();
    // Nothing went to the route the redirect named.
    EXPECT_TRUE(requestsTo("maintenance").empty());
    const QString errors = todayLog(QStringLiteral("-error"));
    EXPECT_TRUE(errors.contains(QStringLiteral("message: redirect (%1) to %2maintenance not followed")
                                    .arg(status)
                                    .arg(QString::fromStdString(standin->baseUrl()))))
        << errors.toStdString();
    EXPECT_FALSE(errors.contains(QStringLiteral("s3cret")));
    // A refused redirect counts as no connection, while a foreign page in the test further down
    // counts as no reply.
    EXPECT_EQ(outcomes().last(SyncPass::alarmsAndLogs)->failure, (SyncFailure{SyncFailure::Kind::noConnection}));
    expectNothingRecordedThenDelivered(first);
}

INSTANTIATE_TEST_SUITE_P(SameOrigin, RedirectOfAnUpload, ::testing::Values(301, 302, 303));

// Status 308 requires the method and the body to be kept, so following it still delivers the
// items.
TEST_F(DeliveryAnswer, ARedirectThatKeepsTheBodyIsFollowedWithinTheOrigin) {
    for (const std::string& upload : {alarmPath, analysisPath}) {
        // The target is the same route. The first request uses up the queued fault and the
        // repeated one gets the normal answer, which makes two requests for each route.
        const std::string target = standin->baseUrl() + upload;
        standin->queueFault(upload, {{"status", 308}, {"headers", {{"Location", target}}}});
    }
    const ScanCycleReport first = cycle();
    EXPECT_EQ(first.alarms.failed + first.sleepLogs.failed, 0);
    EXPECT_GT(first.sleepLogs.sent, 0);
    EXPECT_EQ(recordedKeys("SaveFileName"), first.sleepLogs.sent);
    // The redirected request went again, with its body, to where it was sent.
    for (const std::string& upload : {alarmPath, analysisPath}) {
        const Json requests = requestsTo(upload);
        // Stops the test before the next line could index a second request that is not there.
        ASSERT_EQ(requests.size(), 2u) << upload;
        EXPECT_EQ(requests[1]["body"], requests[0]["body"]) << upload;
    }
}

// A reply in 200 to 299 from something in front of the API.
struct PageInFront {
    // Becomes the last part of the test's name, so it must be unique and consist of letters and
    // digits.
    const char* name;
    const char* contentType;
    const char* body;
};

// GoogleTest finds this by its name and signature and prints the page's name; without it the
// parameter would appear as raw bytes.
void PrintTo(const PageInFront& page, std::ostream* out) { *out << page.name; }

class PageInFrontOfTheApi : public DeliveryAnswer, public ::testing::WithParamInterface<PageInFront> {};

// Status 200 alone does not make a delivery: a page from elsewhere has to leave the items new.
TEST_P(PageInFrontOfTheApi, DeliversNothingAndSaysWhatCameBack) {
    const PageInFront& page = GetParam();
    for (const std::string& upload : {alarmPath, analysisPath}) {
        standin->queueFault(upload, {{"status", 200}, {"content_type", page.contentType}, {"body", page.body}});
    }
    const ScanCycleReport first = cycle();
    const QString errors = todayLog(QStringLiteral("-error"));
    // Two entries are expected, one for the alarm upload and one for the analysis upload.
    EXPECT_EQ(errors.count(QStringLiteral("the reply is not the API's answer: status 200, content type %1, body: %2")
                               .arg(QString::fromUtf8(page.contentType), QString::fromUtf8(page.body))),
              2)
        << errors.toStdString();
    EXPECT_EQ(outcomes().last(SyncPass::alarmsAndLogs)->failure, (SyncFailure{SyncFailure::Kind::noReply}));
    expectNothingRecordedThenDelivered(first);
}

INSTANTIATE_TEST_SUITE_P(Pages, PageInFrontOfTheApi,
                         ::testing::Values(PageInFront{"MaintenancePage", "text/html; charset=utf-8",
                                                       "<html><body>メンテナンス中です</body></html>"},
                                           PageInFront{"PortalText", "text/plain", "Please sign in to continue"},
                                           PageInFront{"EmptyHtml", "text/html", ""}),
                         [](const ::testing::TestParamInfo<PageInFront>& info) {
                             return std::string(info.param.name);
                         });

// The content type does not decide alone. Under text/plain an empty body or a JSON text is
// accepted, whereas the sign-in text above is not, and neither is an empty body declared as HTML.
TEST_F(DeliveryAnswer, AnEmptyOrJsonTextReplyStaysADelivery) {
    standin->queueFault(alarmPath, {{"status", 200}, {"content_type", "text/plain"}, {"body", ""}});
    standin->queueFault(analysisPath, {{"status", 200}, {"content_type", "text/plain"}, {"body", "{\"ok\":true}"}});
    const ScanCycleReport first = cycle();
    EXPECT_EQ(first.alarms.failed + first.sleepLogs.failed, 0);
    EXPECT_EQ(recordedKeys("SaveAlarmDate"), first.alarms.sent);
    EXPECT_EQ(recordedKeys("SaveFileName"), first.sleepLogs.sent);
}

}  // namespace
}  // namespace nocturna::testing
