/*
 * Answers requests by path, with no HTTP handling of its own. A client first logs in with id and
 * password for a login token and an access token; the login token later buys fresh access tokens,
 * and the three sensor paths want an access token in the body. rejectSensorRequest runs first in
 * both sensor handlers and settles the shape they rely on. login and refresh issue tokens from
 * tokens_, while the sensor handlers are const and only check them.
 */
#include "sim/standin/cloud_api.h"

namespace nocturna::sim {
namespace {

ApiReply error(int status, const std::string& message) { return {status, {{"error", message}}}; }

// A text field of a form or JSON object; "" when it is missing or not a text.
std::string textField(const nlohmann::ordered_json& object, const char* name) {
    if (!object.is_object()) return {};
    const auto field = object.find(name);
    return field != object.end() && field->is_string() ? field->get<std::string>() : std::string{};
}

}  // namespace

CloudApi::CloudApi(std::string user, std::string password, std::filesystem::path paramsFile)
    : user_(std::move(user)), password_(std::move(password)), parameters_(std::move(paramsFile)) {}

ApiReply CloudApi::answer(const ReceivedRequest& request) {
    // The token paths read form fields only, the sensor paths a JSON object only:
    // a body of the other kind counts as no body at all.
    static const nlohmann::ordered_json none;
    // none is a null value, so a login sent as JSON ends in 401 and a form sent to a sensor path
    // in 400.
    const auto& fields = request.isForm ? request.body : none;
    const auto& body = request.isForm ? none : request.body;
    if (request.path == "velmoraapi/token") return login(fields);
    if (request.path == "velmoraapi/accesstoken") return refresh(fields);
    if (request.path == "velmoraapi/iot/sensor01/parameter") return parameter(body);
    if (request.path == "velmoraapi/iot/sensor01/analysis" || request.path == "velmoraapi/iot/sensor01/alart")
        return upload(body);
    return error(404, "no such path: " + request.path);
}

ApiReply CloudApi::login(const nlohmann::ordered_json& fields) {
    const auto id = textField(fields, "id");
    const auto pw = textField(fields, "pw");
    // An empty id fails even if user_ is empty, so a missing field cannot log in.
    if (id.empty() || id != user_ || pw != password_) return error(401, "invalid id or password");
    const auto token = tokens_.issueLoginToken();
    return {200, {{"token", token}, {"accesstoken", tokens_.issueAccessToken()}}};
}

ApiReply CloudApi::refresh(const nlohmann::ordered_json& fields) {
    if (!tokens_.isLoginToken(textField(fields, "token"))) return error(401, "unknown token");
    return {200, {{"accesstoken", tokens_.issueAccessToken()}}};
}

// The token is checked before the array, so a request with an unknown token and no array gets 401.
// Passing means that the body is an object with a "statics_param" array, which lets callers use
// body.at without a throw.
std::optional<ApiReply> CloudApi::rejectSensorRequest(const nlohmann::ordered_json& body) const {
    if (!body.is_object()) return error(400, "the body is not a JSON object");
    if (!tokens_.isAccessToken(textField(body, "accesstoken"))) return error(401, "unknown access token");
    const auto forms = body.find("statics_param");
    if (forms == body.end() || !forms->is_array()) return error(400, "\"statics_param\" is not an array");
    return std::nullopt;
}

ApiReply CloudApi::parameter(const nlohmann::ordered_json& body) const {
    if (auto rejected = rejectSensorRequest(body)) return *rejected;
    std::vector<std::string> sensorIds;
    for (const auto& form : body.at("statics_param")) {
        // A sensor without an id cannot be registered, so it gets no parameters.
        auto sensorId = textField(form, "sensor_id");
        if (!sensorId.empty()) sensorIds.push_back(std::move(sensorId));
    }
    // The loop below pairs by index, so this must return one entry per id in the same order.
    auto params = parameters_.staticsParamsFor(sensorIds);
    auto models = nlohmann::ordered_json::array();
    for (std::size_t i = 0; i < sensorIds.size(); ++i) {
        models.push_back({{"sensor_id", sensorIds[i]}, {"sensor_knd", "001"}, {"statics_param", std::move(params[i])}});
    }
    return {200, models};
}

ApiReply CloudApi::upload(const nlohmann::ordered_json& body) const {
    if (auto rejected = rejectSensorRequest(body)) return *rejected;
    // Counts all entries, also those without an id that parameter skips: the ids A, empty and B
    // give 3 here but two models there.
    return {200, {{"result", "ok"}, {"count", body.at("statics_param").size()}}};
}

}  // namespace nocturna::sim
