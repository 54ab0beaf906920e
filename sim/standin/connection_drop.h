#pragma once

namespace httplib {
struct Request;
}

namespace nocturna::sim {

// Shuts down the server side of the connection that carried the request, so
// the client gets the connection closed without a single byte of reply.
// Throws std::runtime_error when the connection is no longer open.
void dropConnection(const httplib::Request& request);

}  // namespace nocturna::sim
