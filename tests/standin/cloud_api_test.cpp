/*
 * Sends HTTP requests to a CloudStandin started by the test and checks its normal answers. Control
 * follows the order a client has to keep: a login with form fields gives a login token and an
 * access token, the login token buys further access tokens, and an access token opens the
 * parameter, analysis and alart paths. The tests also cover the account and the parameter file
 * given in the options. Tokens are compared with the list the server itself keeps, as their values
 * are not known beforehand.
 */
#include "tests/standin/standin_fixture.h"

#include <algorithm>

namespace nocturna::sim::testing {
namespace {

using Json = nlohmann::ordered_json;

// Tells whether the server gave out this token during the run, but not of which kind it is. The
// check for a string comes first because get would throw on null.
bool issued(const CloudStandin& standin, const Json& token) {
    const auto tokens = standin.issuedTokens();
    return token.is_string() && std::find(tokens.begin(), tokens.end(), token.get<std::string>()) != tokens.end();
}

// GoogleTest names the suite after the fixture class, so an empty subclass is enough to keep these
// tests in a suite of their own.
class CloudApiTest : public StandinTest {};

TEST_F(CloudApiTest, LoginAcceptsOnlyTheConfiguredAccountAsFormFields) {
    start();
    struct Case {
        std::string body;
        std::string contentType;
        int status;
    };
    // The order of the fields does not matter and %2D is decoded to a hyphen. The last case has
    // the right account but as JSON, which is refused like a wrong password.
    const Case cases[] = {
        {goodLogin, formType, 200},
        {"pw=dev-password&id=nocturna-dev", formType, 200},
        {"id=nocturna%2Ddev&pw=dev%2Dpassword", formType, 200},
        {"id=nocturna-dev&pw=wrong", formType, 401},
        {"id=someone&pw=dev-password", formType, 401},
        {"id=nocturna-dev", formType, 401},
        {"", formType, 401},
        {R"({"id":"nocturna-dev","pw":"dev-password"})", jsonType, 401},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        const auto reply = client->Post("/velmoraapi/token", c.body, c.contentType.c_str());
        // A failed connection leaves no response behind the result, so this must come before the
        // reply is read.
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->status, c.status);
        EXPECT_EQ(reply->get_header_value("Content-Type"), "application/json");
        const auto body = Json::parse(reply->body);
        if (c.status == 200) {
            // Nothing but the two tokens may be in the reply, and below they must differ from each
            // other.
            ASSERT_EQ(body.size(), 2u);
            EXPECT_TRUE(issued(*standin, body["token"]));
            EXPECT_TRUE(issued(*standin, body["accesstoken"]));
            EXPECT_NE(body["token"], body["accesstoken"]);
        } else {
            EXPECT_TRUE(body["error"].is_string());
        }
    }
}

TEST_F(CloudApiTest, LoginUsesTheAccountGivenInTheOptions) {
    CloudStandinOptions options;
    options.user = "office-7";
    options.password = "p w&1";
    start(options);
    // The plus stands for a space and %26 for an ampersand, which unescaped would begin a new
    // field. The default account no longer works once the options name another.
    EXPECT_EQ(postForm(loginPath, "id=office-7&pw=p+w%261")->status, 200);
    EXPECT_EQ(postForm(loginPath, goodLogin)->status, 401);
}

TEST_F(CloudApiTest, RefreshNeedsALoginTokenOfThisRun) {
    start();
    const auto tokens = login();
    const auto refreshed = postForm(refreshPath, "token=" + tokens["token"].get<std::string>());
    ASSERT_TRUE(refreshed);
    ASSERT_EQ(refreshed->status, 200);
    const auto accessToken = Json::parse(refreshed->body)["accesstoken"];
    EXPECT_TRUE(issued(*standin, accessToken));
    EXPECT_NE(accessToken, tokens["accesstoken"]);

    // A token of the right shape that was not given out, the access token in place of the login
    // token, a key without a value and an empty body.
    const std::string wrongTokens[] = {"token=tk-0123456789abcdef0123456789abcdef",
                                       "token=" + tokens["accesstoken"].get<std::string>(), "token", ""};
    for (const auto& body : wrongTokens) {
        SCOPED_TRACE(body);
        const auto reply = postForm(refreshPath, body);
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->status, 401);
    }
}

TEST_F(CloudApiTest, ParameterReplyTakesEachSensorsParamsFromTheFileElseTheDefault) {
    // The file knows S1 only, so S2 has to fall back on the default parameters.
    const auto params = writeFile("params.json", R"({"S1":{"start_time":"2130","end_time":"0700",
        "awakhalf_time":"15","analysis_time":"0900","analysis_knd":"02"}})");
    CloudStandinOptions options;
    options.paramsFile = params;
    start(options);
    // The id is taken as Json and not as a string so that null can be passed as well.
    const auto form = [](const Json& sensorId) {
        return Json{{"office_code", "OF0001"},
                    {"sensor_id", sensorId},
                    {"sensor_knd", "001"},
                    {"sensor_uname", "Bed 1"},
                    {"sensor_rname", ""}};
    };
    // S2 stands before S1 to show that the reply keeps the order of the request and not that of
    // the file.
    const Json body{{"statics_param", {form("S2"), form("S1"), form(nullptr)}},
                    {"accesstoken", login()["accesstoken"]}};

    auto reply = postJson(parameterPath, body);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 200);
    EXPECT_EQ(reply->get_header_value("Content-Type"), "application/json");
    // Byte for byte, so the key order is checked too; the sensor without an id is not registered.
    EXPECT_EQ(reply->body,
              R"([{"sensor_id":"S2","sensor_knd":"001","statics_param":{"start_time":"2000","end_time":"0600",)"
              R"("awakhalf_time":"10","analysis_time":"0800","analysis_knd":"01"}},)"
              R"({"sensor_id":"S1","sensor_knd":"001","statics_param":{"start_time":"2130","end_time":"0700",)"
              R"("awakhalf_time":"15","analysis_time":"0900","analysis_knd":"02"}}])");

    // The file is read on every request, so parameters can change during a run.
    writeFile("params.json", R"({"S2":{"analysis_knd":"00"}})");
    reply = postJson(parameterPath, body);
    ASSERT_TRUE(reply);
    const auto models = Json::parse(reply->body);
    // An entry from the file is taken whole and not filled up from the default, so S2 now has a
    // single key.
    EXPECT_EQ(models[0]["statics_param"], (Json{{"analysis_knd", "00"}}));
    // S1 is gone from the rewritten file and gets the default parameters again.
    EXPECT_EQ(models[1]["statics_param"], ParameterTable::defaultStaticsParam());
}

TEST_F(CloudApiTest, UploadsCountTheirFormsUnderARefreshedAccessToken) {
    start();
    // The token comes from a refresh and not from the login, which shows that refreshed tokens are
    // accepted for uploads.
    const auto refreshed = postForm(refreshPath, "token=" + login()["token"].get<std::string>());
    const auto accessToken = Json::parse(refreshed->body)["accesstoken"];
    for (const char* path : {analysisPath, alartPath}) {
        SCOPED_TRACE(path);
        const auto reply = postJson(path, sensorBody({{{"sensor_id", "S1"}}, {{"sensor_id", "S2"}}}, accessToken));
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->status, 200);
        // The count is the number of forms sent, here S1 and S2.
        EXPECT_EQ(reply->body, R"({"result":"ok","count":2})");
    }
}

TEST_F(CloudApiTest, SensorRequestsWithoutAnIssuedAccessTokenGet401) {
    start();
    const auto tokens = login();
    // An invented token, null, an empty string and the login token. The last was given out in this
    // run, but it serves for refreshing and must not open these paths.
    const Json notIssued[] = {"at-0123456789abcdef0123456789abcdef", nullptr, "", tokens["token"]};
    for (const char* path : {parameterPath, analysisPath, alartPath}) {
        for (const auto& accessToken : notIssued) {
            SCOPED_TRACE(std::string(path) + " " + accessToken.dump());
            const auto reply = postJson(path, sensorBody({{{"sensor_id", "S1"}}}, accessToken));
            ASSERT_TRUE(reply);
            EXPECT_EQ(reply->status, 401);
        }
    }
}

TEST_F(CloudApiTest, AMalformedParamsFileStopsTheStandinFromStarting) {
    // Text that is no JSON, an array where an object is needed, and a sensor whose parameters are
    // a string instead of an object.
    for (const char* content : {"{", R"(["S1"])", R"({"S1":"01"})"}) {
        SCOPED_TRACE(content);
        CloudStandinOptions options;
        options.paramsFile = writeFile("params.json", content);
        // The constructor itself has to throw, so a broken file shows up before a port is in use
        // or a request arrives.
        EXPECT_THROW(CloudStandin{options}, std::runtime_error);
    }
}

}  // namespace
}  // namespace nocturna::sim::testing
