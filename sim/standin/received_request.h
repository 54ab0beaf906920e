#pragma once

#include <nlohmann/json.hpp>

#include <string>

namespace httplib {
struct Request;
}

namespace nocturna::sim {

// One request as the stand-in received it. The body is decoded by its content
// type: form fields as an object, JSON as JSON, anything else (or JSON that
// does not parse) as its raw text.
struct ReceivedRequest {
    // Relative to "/", as the client names it: "velmoraapi/token".
    std::string path;
    std::string contentType;
    nlohmann::ordered_json body;
    // Whether the body came as form fields: a JSON object with the same keys is no form.
    bool isForm = false;

    static ReceivedRequest fromHttp(const httplib::Request& request);

    // {"path":..., "content_type":..., "body":...}
    nlohmann::ordered_json toJson() const;
};

// A path as the stand-in keys it: without leading slashes.
std::string relativePath(std::string path);

}  // namespace nocturna::sim
