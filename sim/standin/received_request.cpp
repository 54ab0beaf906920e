/*
 * Turns an HTTP request into the record the rest of the service works with, and that record into
 * JSON. The content type decides how the body is decoded, while the size is always that of the raw
 * body. A refused request takes a separate route that leaves its body out and notes the status
 * given.
 */
#include "sim/standin/received_request.h"

#include "sim/standin/form_fields.h"

#include <httplib.h>

#include <algorithm>
#include <cctype>

namespace nocturna::sim {
namespace {

// The media type without its parameters, lower case: "application/json".
std::string mediaType(const std::string& contentType) {
    auto type = contentType.substr(0, contentType.find(';'));
    // With the cut above and the lowering below, "Application/JSON; charset=utf-8" becomes
    // "application/json".
    std::erase_if(type, [](unsigned char c) { return std::isspace(c) != 0; });
    std::transform(type.begin(), type.end(), type.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return type;
}

nlohmann::ordered_json decodeBody(const std::string& contentType, const std::string& body) {
    const auto type = mediaType(contentType);
    if (type == "application/x-www-form-urlencoded") return parseFormFields(body);
    if (type == "application/json" || type.ends_with("+json")) {
        auto parsed = nlohmann::ordered_json::parse(body, nullptr, false);
        // A body that claims to be JSON but does not parse falls through and is kept as plain
        // text, so it still shows up in the record.
        if (!parsed.is_discarded()) return parsed;
    }
    return body;
}

}  // namespace

std::string relativePath(std::string path) {
    // A path of slashes alone becomes empty, since the search then finds nothing and the erase
    // runs to the end.
    path.erase(0, path.find_first_not_of('/'));
    return path;
}

ReceivedRequest ReceivedRequest::fromHttp(const httplib::Request& request) {
    ReceivedRequest received;
    received.path = relativePath(request.path);
    received.contentType = request.get_header_value("Content-Type");
    received.body = decodeBody(received.contentType, request.body);
    received.isForm = mediaType(received.contentType) == "application/x-www-form-urlencoded";
    received.bodyBytes = request.body.size();
    return received;
}

ReceivedRequest ReceivedRequest::refused(const httplib::Request& request, int status) {
    ReceivedRequest received;
    received.path = relativePath(request.path);
    received.contentType = request.get_header_value("Content-Type");
    received.bodyBytes = request.body.size();
    received.refusedWith = status;
    return received;
}

nlohmann::ordered_json ReceivedRequest::toJson() const {
    nlohmann::ordered_json line{{"path", path}, {"content_type", contentType}, {"body_bytes", bodyBytes}};
    // A line holds either "refused" or "body", so a reader can tell a refused request from one
    // with an empty body.
    if (refusedWith) {
        line["refused"] = *refusedWith;
    } else {
        line["body"] = body;
    }
    return line;
}

}  // namespace nocturna::sim
