#pragma once

#include "sim/standin/parameter_table.h"
#include "sim/standin/received_request.h"
#include "sim/standin/token_store.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace nocturna::sim {

struct ApiReply {
    int status = 200;
    nlohmann::ordered_json body;
};

// What the cloud service answers on its five paths, apart from HTTP plumbing:
// login and access-token refresh with form fields, and the three sensor
// endpoints with a JSON body that must carry an access token of this run.
class CloudApi {
public:
    CloudApi(std::string user, std::string password, std::filesystem::path paramsFile);

    // Throws std::runtime_error when the parameters file has become unreadable.
    ApiReply answer(const ReceivedRequest& request);

    std::vector<std::string> issuedTokens() const { return tokens_.issued(); }
    void forgetTokens() { tokens_.forgetAll(); }

private:
    ApiReply login(const nlohmann::ordered_json& fields);
    ApiReply refresh(const nlohmann::ordered_json& fields);
    ApiReply parameter(const nlohmann::ordered_json& body) const;
    ApiReply upload(const nlohmann::ordered_json& body) const;
    // The 401 or 400 reply a sensor request earns, or none when it may proceed.
    std::optional<ApiReply> rejectSensorRequest(const nlohmann::ordered_json& body) const;

    std::string user_;
    std::string password_;
    ParameterTable parameters_;
    TokenStore tokens_;
};

}  // namespace nocturna::sim
