#include "tests/standin/standin_fixture.h"

#include <sstream>
#include <vector>

namespace nocturna::sim::testing {
namespace {

using Json = nlohmann::ordered_json;

std::vector<Json> jsonLines(const std::string& text) {
    std::vector<Json> lines;
    std::istringstream in(text);
    // Json::parse throws on a malformed or blank line, so each record has to fill exactly one
    // line.
    for (std::string line; std::getline(in, line);) lines.push_back(Json::parse(line));
    return lines;
}

class RequestRecordTest : public StandinTest {};

TEST_F(RequestRecordTest, EveryRequestIsAppendedAsAJsonLineWithItsSecretsMasked) {
    const auto record = writeFile("requests.jsonl", "{\"earlier\":\"run\"}\n");
    CloudStandinOptions options;
    options.recordFile = record;
    start(options);

    const auto accessToken = login()["accesstoken"];
    // Residents' names and notes are the cloud's to know: the record keeps them.
    const Json parameterBody{{"statics_param",
                              {{{"office_code", "OF0001"},
                                {"sensor_id", "S1"},
                                {"sensor_uname", "表 能子"},
                                {"sensor_rname", "105号室 車椅子使用"}}}},
                             {"accesstoken", accessToken}};
    postJson(parameterPath, parameterBody);
    postJson(alartPath, sensorBody(Json::array(), nullptr));
    client->Post("/velmoraapi/other", "plain words", "text/plain");

    const auto text = readFile(record);
    const auto lines = jsonLines(text);
    // One earlier line plus the login, parameter, alart and plain-text posts make five.
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0], (Json{{"earlier", "run"}}));
    // Comparing the dumped text also pins the key order. The 31 bytes are those of goodLogin
    // before masking: 15 for the id pair, 1 for the ampersand and 15 for the pw pair.
    EXPECT_EQ(lines[1].dump(), R"({"path":"velmoraapi/token","content_type":")" + std::string(formType) +
                                   R"(","body_bytes":31,"body":{"id":"nocturna-dev","pw":"********"}})");
    EXPECT_EQ(lines[2]["body"]["statics_param"], parameterBody["statics_param"]);
    EXPECT_EQ(lines[2]["body"]["accesstoken"], "********");
    EXPECT_EQ(lines[3]["body"]["accesstoken"], nullptr) << "a missing token must stay visible";
    // postJson sends this same dump, and size() counts UTF-8 bytes, so each Japanese character
    // counts as several.
    EXPECT_EQ(lines[2]["body_bytes"], parameterBody.dump().size()) << "the size as it came, before decoding";
    EXPECT_EQ(lines[4], (Json{{"path", "velmoraapi/other"},
                              {"content_type", "text/plain"},
                              {"body_bytes", 11},
                              {"body", "plain words"}}));

    // Searching the raw text finds a secret in any field, not just those compared above.
    EXPECT_EQ(text.find("dev-password"), std::string::npos);
    for (const auto& token : standin->issuedTokens()) EXPECT_EQ(text.find(token), std::string::npos) << token;

    // In memory the requests stay as they came, for tests in the same process.
    const auto requests = standin->requests();
    ASSERT_EQ(requests.size(), 4u);
    EXPECT_EQ(requests[0]["body"]["pw"], "dev-password");
    EXPECT_EQ(requests[1]["body"], parameterBody);
    EXPECT_EQ(requests[3]["body"], "plain words");
}

}  // namespace
}  // namespace nocturna::sim::testing
