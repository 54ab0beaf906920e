// Loads the Windows build of kivrin_plugin from beside this program, registers
// it as the host program does and drives its channel through the codec.
// Exit status 0 when every check holds; each failed check is printed.
//
// With --expect-version TEXT "getPlatformVersion" must answer exactly TEXT.
// Run with --print-sample it instead writes, in binary mode, a sample of
// non-ASCII text in the ANSI code page, for the conversion check.

#include "host/engine/host_registrar.h"
#include "host/engine/standard_method_codec.h"

#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

using host_engine::MethodReply;
using host_engine::Value;

// One text in two encodings: the bytes the child process writes, and the bytes exec must answer
// after conversion.
struct Sample {
    const char* ansi;
    const char* utf8;
};

// Known non-ASCII text in the code pages wine is likely to use.
bool sampleFor(unsigned codePage, Sample& sample) {
    switch (codePage) {
        case 1252:
            // In code page 1252 the single bytes E9 and C0 are é and À, which take two bytes each
            // in UTF-8.
            sample = {"caf\xE9 \xC0 la carte\n", "caf\xC3\xA9 \xC3\x80 la carte\n"};
            return true;
        case 932:
            sample = {"\x93\xFA\x96\x7B\x8C\xEA\n", "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\n"};
            return true;
        default:
            // The sample is left as it was, so callers must test the result before using its
            // pointers.
            return false;
    }
}

// Grows with each failed check; main turns it into the summary line and the exit status.
int failures = 0;

// A failed check does not end the run, so one run reports every failure it reaches.
void check(bool ok, const std::string& what) {
    std::printf("%s %s\n", ok ? "ok  " : "FAIL", what.c_str());
    if (!ok) {
        ++failures;
    }
}

// Makes line breaks and non-ASCII bytes readable in the log: byte E9 comes out as the four
// characters \xE9. Reading bytes as unsigned matters, since a negative char would be printed as
// FFFFFFE9.
std::string shown(const std::string& text) {
    std::string out;
    for (const unsigned char c : text) {
        if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c < 0x20 || c >= 0x7F) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        } else {
            out += char(c);
        }
    }
    return out;
}

// One full round trip: the call is encoded, delivered on the "kivrin" channel and its reply
// decoded. A delivery without an answer becomes an error with the code "driver", which sets it
// apart from the plugin's own error codes.
MethodReply call(host_engine::HostRegistrar& host, const std::string& method, const Value& argument) {
    const auto& codec = host_engine::StandardMethodCodec::instance();
    const host_engine::Delivery delivery = host.deliver("kivrin", codec.encodeMethodCall({method, argument}));
    if (delivery.status != host_engine::Delivery::Status::answered) {
        return MethodReply::error("driver", "no answer");
    }
    return codec.decodeReply(delivery.reply);
}

void expectText(host_engine::HostRegistrar& host, const std::string& method, const Value& argument,
                const std::string& expected, const std::string& what) {
    const MethodReply reply = call(host, method, argument);
    // Null when the reply holds no string; the log line then shows the reply's code and message
    // instead. The pointer refers into reply, which must stay alive while it is used.
    const std::string* text = reply.result.getIf<std::string>();
    const bool ok = reply.kind == MethodReply::Kind::success && text && *text == expected;
    check(ok, what + ": \"" + (text ? shown(*text) : "(" + reply.code + " " + reply.message + ")") + "\"");
}

std::string folderOfThisProgram() {
    char path[MAX_PATH];
    const DWORD size = GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string folder(path, size);
    // Keeps the trailing separator, so a file name can be appended directly. With no separator at
    // all, npos + 1 wraps to 0 and the folder is an empty string.
    return folder.substr(0, folder.find_last_of("\\/") + 1);
}

}  // namespace

int main(int argc, char** argv) {
    Sample sample{};
    // This is the child side of the conversion check below. It must come before any other output,
    // since exec's answer is compared with the sample as a whole.
    if (argc > 1 && std::strcmp(argv[1], "--print-sample") == 0) {
        if (!sampleFor(GetACP(), sample)) {
            return 1;
        }
        // In text mode the C runtime would write each "\n" as "\r\n", and the bytes would no
        // longer be the ones listed in the sample.
        _setmode(_fileno(stdout), _O_BINARY);
        std::fwrite(sample.ansi, 1, std::strlen(sample.ansi), stdout);
        return 0;
    }

    // While empty, any answer that starts with "Windows " is accepted.
    std::string expectedVersion;
    if (argc > 2 && std::strcmp(argv[1], "--expect-version") == 0) {
        expectedVersion = argv[2];
    }
    const std::string folder = folderOfThisProgram();
    // The full path makes Windows load the library beside this program rather than search for one
    // by name.
    HMODULE library = LoadLibraryA((folder + "kivrin_plugin.dll").c_str());
    if (!library) {
        std::printf("FAIL cannot load kivrin_plugin.dll (error %lu)\n", GetLastError());
        return 1;
    }
    using Register = void (*)(HostEngineRegistrarRef);
    const auto registerPlugin = reinterpret_cast<Register>(
        reinterpret_cast<void*>(GetProcAddress(library, "KivrinPluginRegisterWithRegistrar")));
    if (!registerPlugin) {
        std::printf("FAIL kivrin_plugin.dll exports no KivrinPluginRegisterWithRegistrar\n");
        return 1;
    }
    {
        // The enclosing block destroys the registrar before the summary is printed, so "all checks
        // passed" also means that its teardown was survived.
        host_engine::HostRegistrar host;
        registerPlugin(host.handle());

        // No space stands before "&", because cmd's echo would print it as part of the line.
        expectText(host, "exec", Value("echo first& echo second"), "first\nsecond\n",
                   "exec reads text mode: line breaks are single line feeds");
        expectText(host, "exec", Value("rem nothing to print"), "", "exec of a silent command answers \"\"");

        if (sampleFor(GetACP(), sample)) {
            // Runs this same program as the command. The path is quoted because the folder may
            // contain spaces, and the executable must keep the name windows_driver.exe for this to
            // work.
            expectText(host, "exec", Value("\"" + folder + "windows_driver.exe\" --print-sample"), sample.utf8,
                       "exec converts code page " + std::to_string(GetACP()) + " output to UTF-8");
        } else {
            std::printf("note no sample text for code page %u; conversion not checked\n", GetACP());
        }

        const MethodReply version = call(host, "getPlatformVersion", Value());
        const std::string* text = version.result.getIf<std::string>();
        // A missing string fails here before it is dereferenced. rfind with position 0 can match
        // only at the start, so it serves as a prefix test.
        const bool versionOk =
            text && (expectedVersion.empty() ? text->rfind("Windows ", 0) == 0 : *text == expectedVersion);
        check(version.kind == MethodReply::Kind::success && versionOk,
              "getPlatformVersion: \"" + (text ? *text : std::string("?")) + "\"");

        for (const char* method : {"Exec", "exec2", "getplatformversion"}) {
            check(call(host, method, Value("echo hi")).kind == MethodReply::Kind::notImplemented,
                  std::string(method) + " is not implemented");
        }
        const MethodReply badArgument = call(host, "exec", Value(std::int32_t(3)));
        check(badArgument.kind == MethodReply::Kind::error && badArgument.code == "bad-argument",
              "exec with a number gets an error answer");
    }
    std::printf("%s\n", failures == 0 ? "all checks passed" : "some checks failed");
    return failures == 0 ? 0 : 1;
}
