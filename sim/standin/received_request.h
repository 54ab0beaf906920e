#pragma once

#include <nlohmann/json.hpp>

#include <cstddef>
#include <optional>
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
    // The size of the body as it came, in bytes.
    std::size_t bodyBytes = 0;
    // The status of a request turned away unread (413 for a body over the
    // limit). Such a request keeps no body: it was never accepted.
    std::optional<int> refusedWith;

    static ReceivedRequest fromHttp(const httplib::Request& request);
    // The request's path, content type and size, turned away with this status.
    static ReceivedRequest refused(const httplib::Request& request, int status);

    // {"path":..., "content_type":..., "body_bytes":N, "body":...}, or for a
    // refused request {"path":..., "content_type":..., "body_bytes":N, "refused":413}.
    nlohmann::ordered_json toJson() const;
};

// A path as the stand-in keys it: without leading slashes.
std::string relativePath(std::string path);

}  // namespace nocturna::sim
