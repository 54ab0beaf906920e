#pragma once

#include "sim/standin/cloud_standin.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <memory>
#include <string>

namespace nocturna::sim::testing {

inline constexpr const char* formType = "application/x-www-form-urlencoded; charset=utf-8";
inline constexpr const char* jsonType = "application/json; charset=utf-8";
inline constexpr const char* loginPath = "velmoraapi/token";
inline constexpr const char* refreshPath = "velmoraapi/accesstoken";
inline constexpr const char* parameterPath = "velmoraapi/iot/sensor01/parameter";
inline constexpr const char* analysisPath = "velmoraapi/iot/sensor01/analysis";
inline constexpr const char* alartPath = "velmoraapi/iot/sensor01/alart";
inline constexpr const char* goodLogin = "id=nocturna-dev&pw=dev-password";

// A stand-in started in a fresh temporary folder, and a plain client for it
// that posts as the program does.
class StandinTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    void start(CloudStandinOptions options = {});
    std::filesystem::path writeFile(const std::string& name, const std::string& content) const;
    static std::string readFile(const std::filesystem::path& file);

    httplib::Result postForm(const std::string& path, const std::string& body);
    httplib::Result postJson(const std::string& path, const nlohmann::ordered_json& body);
    // Logs in with the default account and returns the reply body.
    nlohmann::ordered_json login();
    // A sensor request body with the given forms under an access token.
    static nlohmann::ordered_json sensorBody(const nlohmann::ordered_json& forms,
                                             const nlohmann::ordered_json& accessToken);

    std::filesystem::path folder;
    std::unique_ptr<CloudStandin> standin;
    std::unique_ptr<httplib::Client> client;
};

}  // namespace nocturna::sim::testing
