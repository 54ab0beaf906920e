#include "sim/standin/connection_drop.h"

#include <httplib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <charconv>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>

namespace nocturna::sim {
namespace {

std::optional<int> port(int fd, bool peer) {
    sockaddr_in address{};
    socklen_t length = sizeof address;
    auto* raw = reinterpret_cast<sockaddr*>(&address);
    const int result = peer ? ::getpeername(fd, raw, &length) : ::getsockname(fd, raw, &length);
    if (result != 0 || address.sin_family != AF_INET) return std::nullopt;
    return ntohs(address.sin_port);
}

}  // namespace

// The server library keeps the socket to itself, so find it among the open
// descriptors by its two ends; the stand-in listens on IPv4 loopback only.
void dropConnection(const httplib::Request& request) {
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        const auto name = entry.path().filename().string();
        int fd = -1;
        if (std::from_chars(name.data(), name.data() + name.size(), fd).ec != std::errc{}) continue;
        if (port(fd, false) == request.local_port && port(fd, true) == request.remote_port) {
            ::shutdown(fd, SHUT_RDWR);
            return;
        }
    }
    throw std::runtime_error("the connection from port " + std::to_string(request.remote_port) + " is gone");
}

}  // namespace nocturna::sim
