#include "sim/standin/connection_drop.h"

#include <httplib.h>

#ifdef _WIN32
#include <winternl.h>
#else
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <filesystem>
#endif

#include <algorithm>
#include <charconv>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace nocturna::sim {
namespace {

#ifdef _WIN32
constexpr int shutBoth = SD_BOTH;

// The system's handle list (SystemExtendedHandleInformation), which the
// Windows headers leave out: a count, then one row per open handle.
struct HandleListHead {
    ULONG_PTR count;
    ULONG_PTR reserved;
};
struct HandleEntry {
    PVOID object;
    ULONG_PTR processId;
    ULONG_PTR handle;
    ULONG grantedAccess;
    USHORT creatorBackTraceIndex;
    USHORT objectTypeIndex;
    ULONG handleAttributes;
    ULONG reserved;
};
constexpr auto systemExtendedHandleInformation = static_cast<SYSTEM_INFORMATION_CLASS>(64);
constexpr NTSTATUS infoLengthMismatch = static_cast<NTSTATUS>(0xC0000004L);

// Every handle the process has open, picked from the system's list; sockets
// are handles on Windows.
std::vector<SOCKET> openDescriptors() {
    std::vector<char> buffer(1 << 16);
    NTSTATUS status = 0;
    ULONG needed = 0;
    // The list can grow between the calls.
    while ((status = NtQuerySystemInformation(systemExtendedHandleInformation, buffer.data(),
                                              static_cast<ULONG>(buffer.size()), &needed)) == infoLengthMismatch) {
        buffer.resize(std::max<std::size_t>(buffer.size() * 2, needed));
    }
    if (status != 0) {
        char code[9] = {};
        std::to_chars(code, code + 8, static_cast<unsigned long>(status), 16);
        throw std::runtime_error(std::string("cannot list the open handles: NTSTATUS 0x") + code);
    }
    const auto* head = reinterpret_cast<const HandleListHead*>(buffer.data());
    const auto* entries = reinterpret_cast<const HandleEntry*>(buffer.data() + sizeof(HandleListHead));
    const ULONG_PTR self = GetCurrentProcessId();
    std::vector<SOCKET> handles;
    for (ULONG_PTR i = 0; i < head->count; ++i) {
        if (entries[i].processId == self) handles.push_back(static_cast<SOCKET>(entries[i].handle));
    }
    return handles;
}
#else
constexpr int shutBoth = SHUT_RDWR;

// Every descriptor the process has open.
std::vector<int> openDescriptors() {
    std::vector<int> descriptors;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        const auto name = entry.path().filename().string();
        int fd = -1;
        if (std::from_chars(name.data(), name.data() + name.size(), fd).ec == std::errc{}) descriptors.push_back(fd);
    }
    return descriptors;
}
#endif

// The port of one end of an IPv4 socket; nothing for any other descriptor.
std::optional<int> port(socket_t socket, bool peer) {
    sockaddr_in address{};
    socklen_t length = sizeof address;
    auto* raw = reinterpret_cast<sockaddr*>(&address);
    const int result = peer ? ::getpeername(socket, raw, &length) : ::getsockname(socket, raw, &length);
    if (result != 0 || address.sin_family != AF_INET) return std::nullopt;
    return ntohs(address.sin_port);
}

}  // namespace

// The server library keeps the socket to itself, so find it among the open
// descriptors (handles, on Windows) by its two ends; the stand-in listens on
// IPv4 loopback only.
void dropConnection(const httplib::Request& request) {
    for (const socket_t socket : openDescriptors()) {
        if (port(socket, false) == request.local_port && port(socket, true) == request.remote_port) {
            ::shutdown(socket, shutBoth);
            return;
        }
    }
    throw std::runtime_error("the connection from port " + std::to_string(request.remote_port) + " is gone");
}

}  // namespace nocturna::sim
