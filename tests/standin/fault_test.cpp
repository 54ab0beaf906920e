/*
 * Makes the server misbehave on purpose and checks both the spoiled reply and the return to
 * normal. An action is queued for a path, either in process through queueFault or in a JSON file
 * read at each request, and the next request on that path uses it up. The in-process queue is
 * served before the file. Further tests cover the limit on the body size, which is checked before
 * a fault is taken, and the refusal of actions that make no sense.
 */
#include "tests/standin/standin_fixture.h"

#include <functional>

namespace nocturna::sim::testing {
namespace {

using Json = nlohmann::ordered_json;

class FaultTest : public StandinTest {
protected:
    // The next login answers normally again: each fault is used up by one request.
    void expectNormalLogin() {
        // An ASSERT leaves only this helper, so the calling test goes on after a failure here.
        const auto reply = postForm(loginPath, goodLogin);
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->status, 200);
        EXPECT_TRUE(Json::parse(reply->body).contains("token"));
    }
};

TEST_F(FaultTest, EachActionShapesTheNextReplyOnly) {
    start();
    struct Case {
        Json action;
        // The checks are lambdas of different types, some with captured values, and std::function
        // lets them stand in one table.
        std::function<void(const httplib::Result&)> check;
    };
    const auto answer = [](int status, const std::string& body, const std::string& contentType) {
        // The values must be captured by copy, because the returned check runs after the
        // parameters of answer are gone.
        return [=](const httplib::Result& reply) {
            ASSERT_TRUE(reply);
            EXPECT_EQ(reply->status, status);
            EXPECT_EQ(reply->body, body);
            EXPECT_EQ(reply->get_header_value("Content-Type"), contentType);
        };
    };
    // A text body is sent as plain text, an object as JSON, and a status without a body carries no
    // content type. A delay alone only slows the normal answer down, while a delay with a status
    // does both.
    const Case cases[] = {
        {{{"status", 500}, {"body", "internal trouble"}}, answer(500, "internal trouble", "text/plain; charset=utf-8")},
        {{{"status", 503}, {"body", {{"error", "maintenance"}}}},
         answer(503, R"({"error":"maintenance"})", "application/json")},
        {{{"status", 200}, {"body", {{"token", "t"}}}}, answer(200, R"({"token":"t"})", "application/json")},
        {{{"delay_ms", 20}, {"status", 502}}, answer(502, "", "")},
        {{{"delay_ms", 20}},
         [](const httplib::Result& reply) {
             ASSERT_TRUE(reply);
             EXPECT_EQ(reply->status, 200);
             EXPECT_TRUE(Json::parse(reply->body).contains("accesstoken"));
         }},
        {{{"non_json", true}},
         [](const httplib::Result& reply) {
             ASSERT_TRUE(reply);
             EXPECT_EQ(reply->status, 200);
             EXPECT_EQ(reply->get_header_value("Content-Type"), "application/json");
             // With exceptions turned off, text that is no JSON parses to a discarded value. The
             // header still claims JSON, so a client that trusts it meets the broken body.
             EXPECT_TRUE(Json::parse(reply->body, nullptr, false).is_discarded());
         }},
        {{{"drop", true}},
         [](const httplib::Result& reply) {
             EXPECT_FALSE(reply);
             // The client had a connection and failed while reading the reply; a server that was
             // not there would give a different error.
             EXPECT_EQ(reply.error(), httplib::Error::Read);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.action.dump());
        standin->queueFault(loginPath, c.action);
        c.check(postForm(loginPath, goodLogin));
        expectNormalLogin();
    }
    // Each case makes two requests, the spoiled one and the normal login, so seven cases give 14
    // records, the dropped request among them.
    EXPECT_EQ(standin->requests().size(), 2 * std::size(cases)) << "faulted requests are recorded too";
}

TEST_F(FaultTest, QueuedActionsApplyInOrderToTheirOwnPath) {
    start();
    standin->queueFault(loginPath, {{"status", 500}});
    // This is the path of loginPath written out, so the action joins the same queue behind the
    // 500.
    standin->queueFault("/velmoraapi/token", {{"status", 502}});
    standin->queueFault(refreshPath, {{"status", 503}});
    EXPECT_EQ(postForm(loginPath, goodLogin)->status, 500);
    EXPECT_EQ(postForm(loginPath, goodLogin)->status, 502);
    expectNormalLogin();
    // The token x was not given out and would get 401 by itself. The 503 shows that the fault goes
    // first, and that the three logins left it in the queue of its own path.
    EXPECT_EQ(postForm(refreshPath, "token=x")->status, 503);
}

TEST_F(FaultTest, AHungRequestGetsNoReplyAndDoesNotHoldUpStop) {
    start();
    standin->queueFault(loginPath, {{"hang", true}});
    // One second, so that the test does not wait for the client's longer default.
    client->set_read_timeout(1);
    const auto reply = postForm(loginPath, goodLogin);
    EXPECT_FALSE(reply);
    EXPECT_EQ(standin->requests().size(), 1u);
    // The hung request is still open on the server's side here. If stop waited for it to finish,
    // the test would not end.
    standin->stop();
}

TEST_F(FaultTest, TheFaultsFileIsReadPerRequestAndRewrittenWithoutTheActionTaken) {
    const auto faults = folder / "faults.json";
    CloudStandinOptions options;
    // The path is set before the file is written, and the login below must still be answered
    // normally: a file that does not exist means no faults.
    options.faultsFile = faults;
    start(options);
    expectNormalLogin();

    // The keys have no leading slash, unlike the paths used in process, yet they apply to the same
    // requests.
    writeFile("faults.json", R"({"velmoraapi/token":[{"status":502,"body":{"error":"x"}},{"non_json":true}],
                                "velmoraapi/accesstoken":[{"drop":true}]})");
    // The in-process queue goes first.
    standin->queueFault(loginPath, {{"status", 418}});
    EXPECT_EQ(postForm(loginPath, goodLogin)->status, 418);
    // The 418 came from the in-process queue, so both actions for the login must still be in the
    // file.
    EXPECT_EQ(Json::parse(readFile(faults))["velmoraapi/token"].size(), 2u);

    const auto first = postForm(loginPath, goodLogin);
    EXPECT_EQ(first->status, 502);
    EXPECT_EQ(first->body, R"({"error":"x"})");
    // Only the action just taken is gone; the next one for the login and the one for the other
    // path are kept.
    EXPECT_EQ(Json::parse(readFile(faults)),
              (Json{{"velmoraapi/token", {{{"non_json", true}}}}, {"velmoraapi/accesstoken", {{{"drop", true}}}}}));

    const auto second = postForm(loginPath, goodLogin);
    EXPECT_TRUE(Json::parse(second->body, nullptr, false).is_discarded());
    // A path whose actions are used up stays in the file with an empty list, which then counts as
    // no fault.
    EXPECT_EQ(Json::parse(readFile(faults)),
              (Json{{"velmoraapi/token", Json::array()}, {"velmoraapi/accesstoken", {{{"drop", true}}}}}));
    expectNormalLogin();
}

TEST_F(FaultTest, ABodyOverTheLimitIsAnswered413AndRecordedAsRefusedWithoutTakingAFault) {
    const auto record = folder / "requests.jsonl";
    CloudStandinOptions options;
    options.recordFile = record;
    const std::string atLimit = goodLogin;
    // The limit is the exact length of a good login, 31 bytes. A body of that size must still be
    // accepted, and one byte more must not.
    options.maxBodyBytes = atLimit.size();
    start(options);
    standin->queueFault(loginPath, {{"status", 503}});

    // An empty pair decodes to nothing: only the size differs.
    const auto over = postForm(loginPath, atLimit + "&");
    ASSERT_TRUE(over);
    EXPECT_EQ(over->status, 413);
    EXPECT_NE(Json::parse(over->body)["error"].get<std::string>().find("32 bytes"), std::string::npos) << over->body;
    EXPECT_EQ(postForm(loginPath, atLimit)->status, 503) << "the refused request must leave the fault queued";
    expectNormalLogin();

    // A refused body is recorded by its size, 31 + 1 = 32 bytes, and not by its content.
    const Json refused{{"path", loginPath}, {"content_type", formType}, {"body_bytes", 32}, {"refused", 413}};
    const auto requests = standin->requests();
    // The refused request, the one that took the 503 and the normal login, in this order.
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0], refused);
    EXPECT_EQ(requests[1]["body"]["pw"], "dev-password");
    // The record file holds one JSON object to a line, so the text before the first line break is
    // the first request.
    EXPECT_EQ(Json::parse(readFile(record).substr(0, readFile(record).find('\n'))), refused);
}

TEST_F(FaultTest, WithoutALimitABodyOfMegabytesIsAnswered) {
    start();
    const auto accessToken = login()["accesstoken"];
    // The first argument is a count: an array of 40000 equal forms. At about 72 bytes each they
    // make some 2.9 million bytes, well over the 2097152 checked below.
    const Json forms(40000, {{"sensor_id", "S1"}, {"alert_date", "2024/04/01 03:00:00"}, {"alert_type", "01"}});
    const auto body = sensorBody(forms, accessToken);
    ASSERT_GT(body.dump().size(), 2u << 20);
    const auto reply = postJson(alartPath, body);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 200);
}

TEST_F(FaultTest, InvalidActionsAreRefusedInProcessAndAnsweredWith500FromTheFile) {
    const auto faults = writeFile("faults.json", R"({"velmoraapi/token":[{"stall":true}]})");
    CloudStandinOptions options;
    options.faultsFile = faults;
    // Starting succeeds although the file holds an invalid action, because the actions are judged
    // when a request takes them.
    start(options);
    // An unknown key, two outcomes at once, a hang that is switched off, a negative delay, a
    // status out of range, a body without a status, and a value that is no object.
    const Json invalid[] = {{{"stall", true}},
                            {{"status", 500}, {"drop", true}},
                            {{"hang", false}},
                            {{"delay_ms", -1}},
                            {{"status", 42}},
                            {{"body", "no status"}},
                            "drop"};
    for (const auto& action : invalid) {
        SCOPED_TRACE(action.dump());
        // The action must be refused before it is queued. One left in the queue would be served
        // ahead of the file and spoil the checks below.
        EXPECT_THROW(standin->queueFault(loginPath, action), std::invalid_argument);
    }

    const auto reply = postForm(loginPath, goodLogin);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 500);
    EXPECT_NE(Json::parse(reply->body)["error"].get<std::string>().find("stall"), std::string::npos);
    // The invalid action was taken out of the file when it was answered with 500, so it does not
    // block the path for good.
    expectNormalLogin();
}

}  // namespace
}  // namespace nocturna::sim::testing
