#include "app/cloud/cloud_api.h"
#include "app/cloud/cloud_client.h"
#include "app/http/redirect_rule.h"
#include "app/http/retry_rule.h"
#include "tests/support/cloud_home.h"

namespace nocturna::testing {
namespace {

using namespace std::chrono_literals;
using Json = nlohmann::ordered_json;
using std::chrono::milliseconds;

const std::string alarmPath = "velmoraapi/iot/sensor01/alart";

// Builds the failure of a request that got an answer. The transient flag keeps its default, so
// such a case is decided by the status and by the wait the server asked for, if it named one.
HttpFailure replyFailure(int status, std::optional<std::chrono::seconds> retryAfter = std::nullopt) {
    HttpFailure failure;
    failure.reply = HttpReply{status, Json(), QString()};
    failure.retryAfter = retryAfter;
    return failure;
}

// Builds the failure of a request that got no answer. The reply is left unset, and the transient
// flag is what separates a short network trouble from a failure of another kind.
HttpFailure noReplyFailure(bool transient) {
    HttpFailure failure;
    failure.transient = transient;
    return failure;
}

// The jitter multiplies the step that follows the tries already made: 9600 ms after the second try
// is 8 s times 1.2, and 24 s after the third is 30 s times 0.8. A Retry-After of 3 s takes the
// place of that step and is not multiplied, or 1.2 would make it 3.6 s. One of 120 s ends the
// tries instead of being shortened to the cap. An empty delay means giving up.
TEST(RetryRule, OnlyFailuresLikelyToBeShortAreTriedAgainWithinTheCapAndBudget) {
    const RetryPolicy policy;
    const struct {
        const char* name;
        HttpFailure failure;
        int triesMade;
        milliseconds elapsed;
        double jitter;
        std::optional<milliseconds> delay;
    } cases[] = {
        {"503, first try", replyFailure(503), 1, 0ms, 1.0, 2s},
        {"502, second try, jittered", replyFailure(502), 2, 3s, 1.2, milliseconds(9600)},
        {"504, third try", replyFailure(504), 3, 0ms, 0.8, 24s},
        {"408", replyFailure(408), 1, 0ms, 1.0, 2s},
        {"429 with Retry-After: 3", replyFailure(429, 3s), 1, 0ms, 1.2, 3s},
        {"429 asking for longer than the cap", replyFailure(429, 120s), 1, 0ms, 1.0, std::nullopt},
        {"refused, reset or timed out", noReplyFailure(true), 1, 0ms, 1.0, 2s},
        {"after the last try", replyFailure(503), 4, 0ms, 1.0, std::nullopt},
        {"past the budget (two time-outs)", noReplyFailure(true), 2, 62s, 1.0, std::nullopt},
        {"500", replyFailure(500), 1, 0ms, 1.0, std::nullopt},
        {"401", replyFailure(401), 1, 0ms, 1.0, std::nullopt},
        {"404", replyFailure(404), 1, 0ms, 1.0, std::nullopt},
        {"a failure of another kind", noReplyFailure(false), 1, 0ms, 1.0, std::nullopt},
    };
    for (const auto& c : cases) {
        // Elapsed time and jitter are arguments of the rule, so the expected delays can be exact
        // without a clock or a random source.
        EXPECT_EQ(retryDelay(c.failure, c.triesMade, c.elapsed, policy, c.jitter), c.delay) << c.name;
    }
}

TEST(RedirectRule, AnOriginIsItsSchemeHostAndPort) {
    const QUrl base(QStringLiteral("http://cloud.example:8080/api/"));
    // Host names compare without regard to case, and path and query play no part.
    EXPECT_TRUE(isSameOrigin(base, QUrl(QStringLiteral("http://CLOUD.example:8080/other/path?x=1"))));
    // A URL that names no port has the default one of its scheme, 443 for https.
    EXPECT_TRUE(isSameOrigin(QUrl(QStringLiteral("https://cloud.example/")),
                             QUrl(QStringLiteral("https://cloud.example:443/login"))));
    // The next three URLs each differ from base in one part of the origin: the port, the scheme,
    // then the host.
    EXPECT_FALSE(isSameOrigin(base, QUrl(QStringLiteral("http://cloud.example:8081/api/"))));
    EXPECT_FALSE(isSameOrigin(base, QUrl(QStringLiteral("https://cloud.example:8080/api/"))));
    EXPECT_FALSE(isSameOrigin(base, QUrl(QStringLiteral("http://portal.example:8080/api/"))));
}

// Waits nothing, and keeps what each wait would have been.
struct RecordedPauses {
    std::vector<milliseconds> waits;
};

QCoro::Task<> noWait() { co_return; }

class Retries : public CloudHome {
protected:
    void SetUp() override {
        CloudHome::SetUp();
        // The lambda holds its own shared_ptr to the recorder, so the recorder stays alive for as
        // long as the client keeps the policy, even if the fixture's member goes first.
        cloud().setRetryPolicy(RetryPolicy{}, [pauses = pauses](milliseconds wait, QPointer<RequestsStop>) {
            pauses->waits.push_back(wait);
            return noWait();
        });
        ASSERT_TRUE(awaitTask(getToken(cloud(), QStringLiteral("nocturna-dev"), QStringLiteral("dev-password"))));
        awaitTask(refreshAccessToken(cloud()));
        toast->texts.clear();
    }
    // Sends an empty alarm list and returns the reply left after any retries, or nullopt when the
    // request failed for good.
    std::optional<HttpReply> uploadAlarms() {
        return awaitTask(iotSensor01Alart(cloud(), QStringLiteral("OF001"), std::vector<AlarmUpload>{})).reply;
    }

    std::shared_ptr<RecordedPauses> pauses = std::make_shared<RecordedPauses>();
};

TEST_F(Retries, AShortOutageIsRiddenOutWithinTheRequestAndReportedOnlyAsTries) {
    const struct {
        const char* name;
        std::vector<Json> faults;
        std::size_t requests;
        // The bounds are a step with 20 percent either way: 2 s gives 1600 to 2400 ms, and 8 s
        // gives 6400 to 9600 ms. A Retry-After wait has no jitter, so its two bounds are equal.
        std::vector<std::pair<milliseconds, milliseconds>> waits;  // each within [first, second]
    } cases[] = {
        {"503 twice, then 200", {{{"status", 503}}, {{"status", 503}}}, 3, {{1600ms, 2400ms}, {6400ms, 9600ms}}},
        {"429 with Retry-After: 3", {{{"status", 429}, {"headers", {{"Retry-After", "3"}}}}}, 2, {{3s, 3s}}},
        // Qt itself sends once more when a kept-alive connection drops under it.
        {"a dropped connection", {{{"drop", true}}, {{"drop", true}}}, 3, {{1600ms, 2400ms}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t before = requestsTo(alarmPath).size();
        pauses->waits.clear();
        for (const Json& fault : c.faults) {
            standin->queueFault(alarmPath, fault);
        }
        EXPECT_TRUE(uploadAlarms().has_value());
        EXPECT_EQ(requestsTo(alarmPath).size() - before, c.requests);
        // This has to be an ASSERT, because the loop below indexes the recorded waits by the
        // length of the expected list.
        ASSERT_EQ(pauses->waits.size(), c.waits.size());
        for (std::size_t i = 0; i < c.waits.size(); ++i) {
            EXPECT_GE(pauses->waits[i], c.waits[i].first);
            EXPECT_LE(pauses->waits[i], c.waits[i].second);
        }
    }
    EXPECT_TRUE(toast->texts.empty()) << toast->textList().join('|').toStdString();
    EXPECT_EQ(todayLog(QStringLiteral("-error")), QString());
    // Two tries failed in the 503 case and one in each of the other two, which makes four; the
    // resend Qt does by itself leaves no line.
    EXPECT_EQ(todayLog().count(QStringLiteral("API Request: velmoraapi/iot/sensor01/alart\ntry ")), 4);
    EXPECT_TRUE(todayLog().contains(
        QStringLiteral("try 1 of velmoraapi/iot/sensor01/alart failed (429), trying again in 3.0 s")));
}

TEST_F(Retries, WhenTheLastTryFailsTooTheFailureIsReportedOnceAndTheNextRequestsTryOnce) {
    // One upload makes four tries with three waits between them and uses up these four faults. The
    // fifth, queued after the loop, is left for the upload that follows.
    for (int i = 0; i < 4; ++i) {
        standin->queueFault(alarmPath, {{"status", 503}});
    }
    standin->queueFault(alarmPath, {{"status", 503}});
    EXPECT_FALSE(uploadAlarms().has_value());
    EXPECT_EQ(requestsTo(alarmPath).size(), 4u);
    EXPECT_EQ(pauses->waits.size(), 3u);
    ASSERT_EQ(toast->texts.size(), 1u);
    EXPECT_TRUE(toast->texts[0].text.startsWith(QStringLiteral("エラーコード:503")));
    EXPECT_EQ(todayLog(QStringLiteral("-error")).count(QStringLiteral("API_ERROR\n")), 1);

    // The cloud seems down: the next request of the pass does not wait again.
    EXPECT_FALSE(uploadAlarms().has_value());
    // One more request and no new wait: a single 503 ended this upload, where the first one took
    // four.
    EXPECT_EQ(requestsTo(alarmPath).size(), 5u);
    EXPECT_EQ(pauses->waits.size(), 3u);
    // Once one gets through, a later outage is ridden out again.
    EXPECT_TRUE(uploadAlarms().has_value());
    // The success just before turned waiting on again, so this 503 costs one wait and the total
    // goes from 3 to 4.
    standin->queueFault(alarmPath, {{"status", 503}});
    EXPECT_TRUE(uploadAlarms().has_value());
    EXPECT_EQ(pauses->waits.size(), 4u);
}

TEST_F(Retries, NoOtherFailureIsTriedAgain) {
    standin->queueFault(alarmPath, {{"status", 500}});
    standin->queueFault(alarmPath, {{"status", 400}});
    EXPECT_FALSE(uploadAlarms().has_value());
    EXPECT_FALSE(uploadAlarms().has_value());
    EXPECT_EQ(requestsTo(alarmPath).size(), 2u);
    EXPECT_TRUE(pauses->waits.empty());
}

// A second service on another port of the same host: another origin.
class Redirects : public CloudHome {
protected:
    void SetUp() override {
        CloudHome::SetUp();
        elsewhere = std::make_unique<sim::CloudStandin>(sim::CloudStandinOptions{});
        elsewhere->start();
    }
    void TearDown() override {
        // Stopped before the base fixture is taken down, the reverse of the order in SetUp.
        elsewhere->stop();
        CloudHome::TearDown();
    }
    std::unique_ptr<sim::CloudStandin> elsewhere;
};

// 307 and 308 ask the client to repeat the request with its body, so following one here would hand
// the login form to the other service.
TEST_F(Redirects, ARedirectToAnotherOriginIsRefusedBeforeTheBodyOrATokenGoesThere) {
    for (int status : {307, 308}) {
        SCOPED_TRACE(status);
        toast->texts.clear();
        // The query is a marker: the message names the target without it, and the error log must
        // not contain it.
        const std::string target = elsewhere->baseUrl() + "velmoraapi/token?from=redirect";
        standin->queueFault("velmoraapi/token", {{"status", status}, {"headers", {{"Location", target}}}});

        EXPECT_FALSE(awaitTask(getToken(cloud(), QStringLiteral("nocturna-dev"), QStringLiteral("dev-password"))));
        EXPECT_TRUE(elsewhere->requests().empty());
        const QString named = QStringLiteral("redirect to another origin refused: ") +
                              QString::fromStdString(elsewhere->baseUrl()) + QStringLiteral("velmoraapi/token");
        ASSERT_EQ(toast->texts.size(), 1u);
        EXPECT_EQ(toast->texts[0].text, QStringLiteral("リクエストエラー:") + named);
        const QString errors = todayLog(QStringLiteral("-error"));
        EXPECT_TRUE(errors.contains(QStringLiteral("message: ") + named + '\n')) << errors.toStdString();
        EXPECT_FALSE(errors.contains(QStringLiteral("dev-password")));
        EXPECT_FALSE(errors.contains(QStringLiteral("from=redirect")));
    }
    EXPECT_FALSE(cloud().tokenModel.has_value());
}

TEST_F(Redirects, ARedirectWithinTheOriginIsFollowedWithTheWholeForm) {
    const std::string target = standin->baseUrl() + "velmoraapi/token";
    standin->queueFault("velmoraapi/token", {{"status", 307}, {"headers", {{"Location", target}}}});
    ASSERT_TRUE(awaitTask(getToken(cloud(), QStringLiteral("nocturna-dev"), QStringLiteral("dev-password"))));
    // The redirected form is the last to arrive (Qt may also send the first
    // once more when the connection it kept alive closes under it).
    const Json logins = requestsTo("velmoraapi/token");
    ASSERT_GE(logins.size(), 2u);
    // An ordered_json object compares its keys in order too, so id has to arrive before pw.
    EXPECT_EQ(logins.back()["body"], (Json{{"id", "nocturna-dev"}, {"pw", "dev-password"}}));
    EXPECT_TRUE(toast->texts.empty());
}

}  // namespace
}  // namespace nocturna::testing
