#pragma once

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <optional>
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
    // A request whose body is larger than this many bytes is answered 413
    // (Payload Too Large), as a front end with a body limit answers: before
    // any fault is taken, and recorded as refused. None: no limit.
    std::optional<std::size_t> maxBodyBytes;
    // Alarm and analysis uploads as a cloud that cannot take large ones in
    // time answers them.
    struct SlowUploads {
        // An upload whose "statics_param" holds more items than this ...
        std::size_t itemsOver = 0;
        // ... is taken and recorded as usual, but answered only this late ...
        std::chrono::milliseconds delay{0};
        // ... and with this status (a gateway's 504) instead of the normal
        // answer when it is set.
        int status = 0;
    };
    // None: every upload is answered at once.
    std::optional<SlowUploads> slowUploads;
    bool https = false;
    std::filesystem::path certFile;
    std::filesystem::path keyFile;
};

}  // namespace nocturna::sim
