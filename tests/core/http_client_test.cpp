#include "app/cloud/cloud_api.h"
#include "app/cloud/cloud_client.h"
#include "tests/support/cloud_home.h"

#include <QTcpServer>

#include <cerrno>

namespace nocturna::testing {
namespace {

using Json = nlohmann::ordered_json;

class HttpClient : public CloudHome {
protected:
    // Sends the smallest analysis envelope. The ordered JSON keeps the keys as they are added, and
    // the text expected by FailureTable relies on that order.
    std::optional<HttpReply> postToAnalysis() {
        Json body = Json::object();
        body["office_code"] = "O";
        body["statics_param"] = Json::array();
        // Without a refresh there is no access token, and the body then carries an empty string.
        body["accesstoken"] = cloud().accessTokenModel
                                  ? cloud().accessTokenModel->accesstoken.value_or(QString()).toStdString()
                                  : std::string();
        return awaitTask(
            cloud().post(QStringLiteral("velmoraapi/iot/sensor01/analysis"), body, RequestOptions{jsonContentType}));
    }
    QString errorLog() const { return todayLog(QStringLiteral("-error")); }
};

// Listening without a port number lets the system pick a free one. The server is destroyed on
// return, so nothing listens there any more and a connection is refused.
int closedPort() {
    QTcpServer server;
    server.listen(QHostAddress::LocalHost);
    return server.serverPort();
}

// Every row of the failure table: what the caller gets, what the user sees
// and what the error log holds.
TEST_F(HttpClient, FailureTable) {
    struct Row {
        const char* name;
        std::function<void()> arrange;
        bool reply;
        QString toast;    // "" for none
        QString logPart;  // "" for no API_ERROR entry
    };
    // The start of every API_ERROR entry in the table. The access token appears as six asterisks
    // in place of its value.
    const QString head = QStringLiteral(
        "API Request: "
        "velmoraapi/iot/sensor01/"
        "analysis\nParams:\n{\"office_code\":\"O\",\"statics_param\":[],\"accesstoken\":\"******\"}\nError!\n");
    const std::vector<Row> rows = {
        {"200", [] {}, true, "", ""},
        {"201",
         [this] {
             standin->queueFault("velmoraapi/iot/sensor01/analysis", {{"status", 201}, {"body", "{}"}});
         },
         true, "", ""},
        {"204",
         [this] {
             // The one row that gives the caller a reply and shows a toast as well; nothing goes
             // to the error log.
             standin->queueFault("velmoraapi/iot/sensor01/analysis", {{"status", 204}});
         },
         true, "エラー code:204", ""},
        {"500",
         [this] {
             // The toast quotes the status and the body, so the user sees the server's own reason.
             standin->queueFault("velmoraapi/iot/sensor01/analysis",
                                 {{"status", 500}, {"body", "{\"reason\":\"down\"}"}});
         },
         false, "エラーコード:500\n{\"reason\":\"down\"}", "realUri: "},
        {"non-JSON 200",
         [this] {
             // The status is 200, yet the caller gets nothing, since a reply declared as JSON must
             // also parse as JSON. The user is not told; only the log is.
             standin->queueFault("velmoraapi/iot/sensor01/analysis", {{"non_json", true}});
         },
         false, "", head + "message: the reply declares JSON but its body is not JSON"},
        {"time-out",
         [this] {
             // The shortened limit keeps the test quick, and the log entry has to quote the same
             // 300 ms.
             cloud().setTransferTimeout(std::chrono::milliseconds(300));
             standin->queueFault("velmoraapi/iot/sensor01/analysis", {{"hang", true}});
         },
         false, "", head + "message: no reply within 300 ms"},
        // Qt sends a request again once when a kept-alive connection closes under it.
        {"dropped connection",
         [this] {
             // Two drops are needed because the repeated request uses up the second. With one, the
             // repeat would get the normal answer and the row would not fail.
             standin->queueFault("velmoraapi/iot/sensor01/analysis", {{"drop", true}});
             standin->queueFault("velmoraapi/iot/sensor01/analysis", {{"drop", true}});
         },
         false, "リクエストエラー:", head + "message: "},
        {"connection refused", [this] { cloud().setBaseUrl(QStringLiteral("http://127.0.0.1:%1/").arg(closedPort())); },
         false, "リクエストエラー:Connection refused",
         head + "message: Connection refused\nosError message: Connection refused, errno = " +
             QString::number(ECONNREFUSED) + "\n"},
        {"host not resolved", [this] { cloud().setBaseUrl(QStringLiteral("http://nocturna-test-host.invalid/")); },
         false, "リクエストエラー:Host nocturna-test-host.invalid not found", "osError message: null\n"},
    };
    // Login and refresh come before the loop, so each row sends a real access token that has to be
    // masked, and their own traffic stays out of the rows' results.
    ASSERT_TRUE(awaitTask(getToken(cloud(), QStringLiteral("nocturna-dev"), QStringLiteral("dev-password"))));
    awaitTask(refreshAccessToken(cloud()));
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row must start from the same state. Earlier rows leave toasts and log entries
        // behind, the time-out row shortens the limit and the last rows point the client at
        // another address.
        toast->texts.clear();
        QFile::remove(logFolder() + '/' + clock->now().toString("yyyy-MM-dd") + "-error.log");
        cloud().setBaseUrl(QString::fromStdString(standin->baseUrl()));
        cloud().setTransferTimeout(std::chrono::seconds(10));
        row.arrange();

        const std::optional<HttpReply> reply = postToAnalysis();
        EXPECT_EQ(reply.has_value(), row.reply);
        if (row.toast.isEmpty()) {
            EXPECT_TRUE(toast->texts.empty()) << toast->textList().join('|').toStdString();
        } else {
            ASSERT_EQ(toast->texts.size(), 1u);
            // Only the beginning is compared, because for a dropped connection the table fixes the
            // prefix and not the reason that follows.
            EXPECT_TRUE(toast->texts[0].text.startsWith(row.toast)) << toast->texts[0].text.toStdString();
            EXPECT_TRUE(toast->texts[0].centred);
        }
        if (row.logPart.isEmpty()) {
            EXPECT_EQ(errorLog(), QString());
        } else {
            EXPECT_TRUE(errorLog().contains("API_ERROR\n" + QString(46, '-') + '\n' + head));
            EXPECT_TRUE(errorLog().contains(row.logPart)) << errorLog().toStdString();
        }
    }
}

// A body that cannot be encoded throws inside the request path; the failure
// must still be logged and shown like any other, and never reach the caller.
TEST_F(HttpClient, AnExceptionInsideTheRequestPathEndsLikeAFailedRequest) {
    Json body = Json::object();
    // The byte 0xff cannot occur in UTF-8, so the JSON library throws type_error 316 when it is
    // asked to write the body out.
    body["office_code"] = "\xff";
    body["accesstoken"] = "secret-access";
    const std::optional<HttpReply> reply = awaitTask(
        cloud().post(QStringLiteral("velmoraapi/iot/sensor01/analysis"), body, RequestOptions{jsonContentType}));
    EXPECT_FALSE(reply.has_value());
    const QString reason = QStringLiteral("unexpected failure: [json.exception.type_error.316] invalid UTF-8 byte");
    ASSERT_EQ(toast->texts.size(), 1u);
    EXPECT_TRUE(toast->texts[0].text.startsWith(QStringLiteral("リクエストエラー:") + reason))
        << toast->texts[0].text.toStdString();
    EXPECT_TRUE(toast->texts[0].centred);
    EXPECT_TRUE(errorLog().contains("    API_ERROR\n" + QString(46, '-') +
                                    "\nAPI Request: velmoraapi/iot/sensor01/analysis\nParams:\n"))
        << errorLog().toStdString();
    // The log has to show the parameters although the body could not be encoded, and the access
    // token must be masked on this path too.
    EXPECT_TRUE(errorLog().contains(R"("accesstoken":"******"})" + QStringLiteral("\nError!\nmessage: ") + reason));
    EXPECT_FALSE(errorLog().contains("secret-access"));
    EXPECT_TRUE(standin->requests().empty());
}

TEST_F(HttpClient, UntrustedCertificateFailsWithoutAReply) {
    if (std::system("openssl version >/dev/null 2>&1") != 0) GTEST_SKIP() << "openssl is not installed";
    const std::string cert = path("cert.pem").toStdString();
    const std::string key = path("key.pem").toStdString();
    ASSERT_EQ(std::system(("openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.1 -keyout " + key +
                           " -out " + cert + " >/dev/null 2>&1")
                              .c_str()),
              0);
    sim::CloudStandinOptions options;
    options.https = true;
    options.certFile = cert;
    options.keyFile = key;
    startStandin(options);
    EXPECT_FALSE(postToAnalysis().has_value());
    // A rejected certificate is logged without a toast, unlike a refused connection.
    EXPECT_TRUE(toast->texts.empty());
    EXPECT_TRUE(errorLog().contains("Error!\nmessage: "));
    EXPECT_TRUE(standin->requests().empty());
}

// Walks through login, refresh and the three sensor requests, then searches all the logs at once.
// The entries themselves must be there, so the test cannot pass merely because nothing was logged.
TEST_F(HttpClient, LoginRefreshAndSensorRequestsNeverShowSecrets) {
    ASSERT_TRUE(awaitTask(getToken(cloud(), QStringLiteral("nocturna-dev"), QStringLiteral("dev-password"))));
    awaitTask(refreshAccessToken(cloud()));
    ASSERT_TRUE(cloud().accessTokenModel.has_value());

    SensorRegistration sensor{.officeCode = QStringLiteral("O"), .sensorId = QStringLiteral("S1")};
    const auto parameters = awaitTask(iotSensor01Parameter(cloud(), {sensor}));
    ASSERT_TRUE(parameters.has_value());
    EXPECT_EQ(parameters->body[0]["sensor_id"], "S1");
    EXPECT_TRUE(
        awaitTask(iotSensor01Analysis(cloud(), QStringLiteral("O"), {NightAnalysis(QStringLiteral("01"))})).reply);
    EXPECT_TRUE(awaitTask(iotSensor01Alart(cloud(), QStringLiteral("O"), {AlarmUpload{}})).reply);

    // A failing login too: its body is logged, masked.
    awaitTask(getToken(cloud(), QStringLiteral("nocturna-dev"), QStringLiteral("wrong-password")));

    const QString logs = allLogs();
    EXPECT_TRUE(logs.contains("API Request: velmoraapi/token\nAPI Response: velmoraapi/token\nCode: 200"));
    EXPECT_TRUE(logs.contains("API Response: velmoraapi/iot/sensor01/alart\nCode: 200\nData:\n"));
    EXPECT_TRUE(logs.contains(R"({"id":"nocturna-dev","pw":"******"})"));
    for (const std::string& token : standin->issuedTokens()) {
        EXPECT_FALSE(logs.contains(QString::fromStdString(token))) << token;
    }
    EXPECT_FALSE(logs.contains("dev-password"));
    EXPECT_FALSE(logs.contains("wrong-password"));
}

// Replies that carry tokens where the client does not expect them: as text
// under another content type, under another spelling, or not as JSON at all.
TEST_F(HttpClient, TokensInOddRepliesNeverReachTheConsoleLogsOrToasts) {
    // JSON replies are shown with their token values masked, whatever the spelling of the key.
    // Other text is shown only by its length: "accesstoken=leaked-four" is 12 + 11 = 23 bytes and
    // "token leaked-five" is 6 + 11 = 17.
    const struct {
        const char* path;
        Json fault;
        const char* shown;  // what stands in the console line instead
    } cases[] = {
        {"velmoraapi/token",
         {{"status", 200}, {"body", R"({"token":"leaked-one","accesstoken":"leaked-two"})"}},
         R"(Response -> {"token":"******","accesstoken":"******"})"},
        {"velmoraapi/token", {{"status", 401}, {"body", {{"Token", "leaked-three"}}}}, R"({"Token":"******"})"},
        {"velmoraapi/accesstoken",
         {{"status", 200}, {"body", "accesstoken=leaked-four"}},
         "Response -> (a reply of 23 bytes that is not JSON)"},
        {"velmoraapi/token",
         {{"status", 500}, {"body", "token leaked-five"}},
         "(a reply of 17 bytes that is not JSON)"},
    };
    // A normal login comes first, so the refresh among the cases has a token to start from.
    ASSERT_TRUE(awaitTask(getToken(cloud(), QStringLiteral("nocturna-dev"), QStringLiteral("dev-password"))));
    for (const auto& c : cases) {
        standin->queueFault(c.path, c.fault);
        ::testing::internal::CaptureStdout();
        // The route of the case decides which call will meet the queued fault.
        if (QString::fromUtf8(c.path) == QStringLiteral("velmoraapi/token")) {
            awaitTask(getToken(cloud(), QStringLiteral("nocturna-dev"), QStringLiteral("dev-password")));
        } else {
            awaitTask(refreshAccessToken(cloud()));
        }
        const QString console = QString::fromStdString(::testing::internal::GetCapturedStdout());
        EXPECT_TRUE(console.contains(QString::fromUtf8(c.shown))) << console.toStdString();
        // Each planted value begins with "leaked", so one search over console, logs and toasts
        // covers them all.
        const QString everything = console + allLogs() + toast->textList().join('\n');
        EXPECT_FALSE(everything.contains("leaked")) << c.fault.dump();
    }
}

// No login happens here, so the access token is sent as null and not left out.
TEST_F(HttpClient, EnvelopesCarryTheirKeysInOrder) {
    awaitTask(iotSensor01Analysis(cloud(), QStringLiteral("O"),
                                  {NightAnalysis(QStringLiteral("01")), NightAnalysis(QStringLiteral("02"))}));
    awaitTask(iotSensor01Parameter(cloud(), {SensorRegistration{}}));
    const Json analysis = requestsTo("velmoraapi/iot/sensor01/analysis")[0];
    EXPECT_EQ(analysis["content_type"], "application/json; charset=utf-8");
    // The first 34 characters reach exactly to the end of the second key: 19 for the brace, the
    // office code pair and the comma, then 15 for "statics_param" with its quotes.
    EXPECT_EQ(analysis["body"].dump().substr(0, 34), R"({"office_code":"O","statics_param")");
    EXPECT_EQ(analysis["body"]["statics_param"].size(), 2u);
    // A record built from a single argument still sends 16 keys, so unset fields are not dropped
    // from the envelope.
    EXPECT_EQ(analysis["body"]["statics_param"][1].size(), 16u);
    EXPECT_TRUE(analysis["body"]["accesstoken"].is_null());
    const Json parameter = requestsTo("velmoraapi/iot/sensor01/parameter")[0]["body"];
    // This envelope has no office code in front: statics_param comes first, and there are two keys
    // in total.
    EXPECT_EQ(parameter.begin().key(), "statics_param");
    EXPECT_TRUE(parameter["statics_param"][0]["sensor_id"].is_null());
    EXPECT_EQ(parameter.size(), 2u);
}

// A wrong password, a reply that is not JSON and a token that is a number must each fail the
// login, and a status of 500 must fail the refresh. None of them may touch the tokens already
// held.
TEST_F(HttpClient, FailedLoginOrRefreshKeepsTheEarlierTokens) {
    ASSERT_TRUE(awaitTask(getToken(cloud(), QStringLiteral("nocturna-dev"), QStringLiteral("dev-password"))));
    awaitTask(refreshAccessToken(cloud()));
    // Copied before the failures, because the models themselves are what the later calls might
    // change.
    const QString token = cloud().tokenModel->token();
    const auto access = cloud().accessTokenModel->accesstoken;

    EXPECT_FALSE(awaitTask(getToken(cloud(), QStringLiteral("nocturna-dev"), QStringLiteral("bad"))));
    standin->queueFault("velmoraapi/accesstoken", {{"status", 500}, {"body", "oops"}});
    awaitTask(refreshAccessToken(cloud()));
    standin->queueFault("velmoraapi/token", {{"non_json", true}});
    EXPECT_FALSE(awaitTask(getToken(cloud(), QStringLiteral("nocturna-dev"), QStringLiteral("dev-password"))));
    // The token is the number 1 and not text, and the reply has no "accesstoken" either, which is
    // the lack that the log entry names.
    standin->queueFault("velmoraapi/token", {{"status", 200}, {"body", {{"token", 1}}}});
    EXPECT_FALSE(awaitTask(getToken(cloud(), QStringLiteral("nocturna-dev"), QStringLiteral("dev-password"))));

    EXPECT_EQ(cloud().tokenModel->token(), token);
    EXPECT_EQ(cloud().accessTokenModel->accesstoken, access);
    EXPECT_TRUE(
        todayLog("-error").contains("message: the reply cannot be used: the reply has no text \"accesstoken\""));

    // A refresh answered with 200 and an empty object does count as successful. It replaces the
    // earlier access token with none, unlike the failures above.
    standin->queueFault("velmoraapi/accesstoken", {{"status", 200}, {"body", Json::object()}});
    awaitTask(refreshAccessToken(cloud()));
    EXPECT_FALSE(cloud().accessTokenModel->accesstoken.has_value());
}

}  // namespace
}  // namespace nocturna::testing
