#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

namespace nocturna::sim {

// How one stand-in cloud service runs. The credentials default to the ones of
// the packaged development configuration.
struct CloudStandinOptions {
    // 0 picks a free port.
    int port = 0;
    std::string user = "nocturna-dev";
    std::string password = "dev-password";
    // JSON object: sensor id -> the "statics_param" object to return for it.
    // Empty: every sensor gets the default parameters.
    std::filesystem::path paramsFile;
    // Every received request is appended here as one JSON line. Empty: memory only.
    std::filesystem::path recordFile;
    // JSON object: path -> queue of fault actions, re-read on every request.
    std::filesystem::path faultsFile;
    // A request whose body is larger than this is refused with 413, as a
    // front end with a body limit does. 0: no limit.
    std::size_t maxBodyBytes = 0;
    bool https = false;
    std::filesystem::path certFile;
    std::filesystem::path keyFile;
};

}  // namespace nocturna::sim
