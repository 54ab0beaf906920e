#include "tests/standin/standin_fixture.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace nocturna::sim::testing {

void StandinTest::SetUp() {
    // mkdtemp overwrites the X characters in place, so the pattern must be a mutable string;
    // afterwards it holds the real folder name.
    auto pattern = (std::filesystem::temp_directory_path() / "nocturna-standin-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    folder = pattern;
}

void StandinTest::TearDown() {
    client.reset();
    standin.reset();
    std::filesystem::remove_all(folder);
}

void StandinTest::start(CloudStandinOptions options) {
    standin = std::make_unique<CloudStandin>(std::move(options));
    const int port = standin->start();
    client = std::make_unique<httplib::Client>("127.0.0.1", port);
}

std::filesystem::path StandinTest::writeFile(const std::string& name, const std::string& content) const {
    const auto file = folder / name;
    // The temporary stream closes at the end of this statement, so the content is written out
    // before the path is returned.
    std::ofstream(file) << content;
    return file;
}

std::string StandinTest::readFile(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

httplib::Result StandinTest::postForm(const std::string& path, const std::string& body) {
    return client->Post("/" + path, body, formType);
}

httplib::Result StandinTest::postJson(const std::string& path, const nlohmann::ordered_json& body) {
    return client->Post("/" + path, body.dump(), jsonType);
}

nlohmann::ordered_json StandinTest::login() {
    const auto reply = postForm(loginPath, goodLogin);
    EXPECT_TRUE(reply && reply->status == 200);
    // Parsing without exceptions turns a malformed body into a discarded value; no reply at all
    // gives null.
    return reply ? nlohmann::ordered_json::parse(reply->body, nullptr, false) : nlohmann::ordered_json{};
}

nlohmann::ordered_json StandinTest::sensorBody(const nlohmann::ordered_json& forms,
                                               const nlohmann::ordered_json& accessToken) {
    return {{"office_code", "OF0001"}, {"statics_param", forms}, {"accesstoken", accessToken}};
}

}  // namespace nocturna::sim::testing
