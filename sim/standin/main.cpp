// nocturna-cloud-standin: serves the stand-in cloud service on 127.0.0.1 until
// it receives SIGTERM or SIGINT. The first line of standard output is the port.
#include "sim/standin/cloud_standin.h"

#include <pthread.h>
#include <charconv>
#include <csignal>
#include <cstddef>
#include <iostream>
#include <stdexcept>
#include <string>
#include <string_view>

namespace {

constexpr const char* usage =
    "usage: nocturna-cloud-standin [--port N] [--user ID] [--password PW] [--params FILE]\n"
    "                              [--record FILE] [--faults FILE] [--max-body-bytes N]\n"
    "                              [--https --cert FILE --key FILE]\n"
    "  --max-body-bytes N  answer 413 to a request whose body is larger than N bytes (default: no limit)\n";

// Kept apart from other runtime errors so that main can answer a bad command line with the usage
// text and exit code 2, where a failure of the service itself gives 1.
struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

int parsePort(const std::string& text) {
    std::size_t used = 0;
    int port = -1;
    try {
        port = std::stoi(text, &used);
    } catch (const std::exception&) {
        throw UsageError("--port needs a number, got \"" + text + "\"");
    }
    // The conversion stops at the first character that does not fit, so "80x" uses 2 of 3
    // characters and is refused here.
    if (used != text.size() || port < 0 || port > 65535)
        throw UsageError("--port needs a number from 0 to 65535, got \"" + text + "\"");
    return port;
}

std::size_t parseByteCount(const std::string& text) {
    std::size_t count = 0;
    const char* end = text.data() + text.size();
    // Unlike the port, this takes no sign or leading space; a count too large for the type is
    // reported through the error, and "10k" stops before its end.
    const auto [stop, error] = std::from_chars(text.data(), end, count);
    if (text.empty() || error != std::errc{} || stop != end)
        throw UsageError("--max-body-bytes needs a whole number of bytes, got \"" + text + "\"");
    return count;
}

// Reads flags from left to right, each but --https followed by its value; a flag given twice keeps
// the last value.
nocturna::sim::CloudStandinOptions parseOptions(int argc, char** argv) {
    nocturna::sim::CloudStandinOptions options;
    for (int i = 1; i < argc; ++i) {
        const std::string_view flag = argv[i];
        // Handled before the check for a following argument, because this flag takes none and may
        // stand last.
        if (flag == "--https") {
            options.https = true;
            continue;
        }
        if (i + 1 >= argc) throw UsageError(std::string(flag) + " needs a value");
        // The next argument is taken as the value whatever it looks like, even when it begins with
        // dashes, and the increment keeps the loop from reading it as a flag.
        const std::string value = argv[++i];
        if (flag == "--port")
            options.port = parsePort(value);
        else if (flag == "--user")
            options.user = value;
        else if (flag == "--password")
            options.password = value;
        else if (flag == "--params")
            options.paramsFile = value;
        else if (flag == "--record")
            options.recordFile = value;
        else if (flag == "--faults")
            options.faultsFile = value;
        else if (flag == "--max-body-bytes")
            options.maxBodyBytes = parseByteCount(value);
        else if (flag == "--cert")
            options.certFile = value;
        else if (flag == "--key")
            options.keyFile = value;
        else
            throw UsageError("unknown option " + std::string(flag));
    }
    // Waits until all arguments are read, so the certificate and key may come before or after
    // --https.
    if (options.https && (options.certFile.empty() || options.keyFile.empty()))
        throw UsageError("--https needs --cert and --key");
    return options;
}

}  // namespace

int main(int argc, char** argv) {
    nocturna::sim::CloudStandinOptions options;
    try {
        options = parseOptions(argc, argv);
    } catch (const UsageError& error) {
        std::cerr << "nocturna-cloud-standin: " << error.what() << '\n' << usage;
        return 2;
    }

    // Blocked before any thread starts, so the signals come to the sigwait below.
    sigset_t endSignals;
    sigemptyset(&endSignals);
    sigaddset(&endSignals, SIGTERM);
    sigaddset(&endSignals, SIGINT);
    // New threads inherit this mask, so neither signal ends the process through its default
    // action. One that arrives before the wait stays pending and is picked up there.
    pthread_sigmask(SIG_BLOCK, &endSignals, nullptr);

    try {
        nocturna::sim::CloudStandin standin(options);
        // The port is printed only once start has returned, so a failed start leaves standard
        // output empty. The flush by std::endl matters when the output is a pipe, where a waiting
        // parent process would otherwise not see the line yet.
        std::cout << standin.start() << std::endl;
        int received = 0;
        sigwait(&endSignals, &received);
        standin.stop();
    } catch (const std::exception& error) {
        std::cerr << "nocturna-cloud-standin: " << error.what() << '\n';
        return 1;
    }
    return 0;
}
