#include "plugin/run_command.h"

#include <cstdio>
#include <memory>
#include <stdexcept>

namespace kivrin {
namespace {

#ifdef _WIN32
FILE* openPipe(const char* commandLine) { return _popen(commandLine, "r"); }
void closePipe(FILE* pipe) { _pclose(pipe); }
#else
FILE* openPipe(const char* commandLine) { return popen(commandLine, "r"); }
void closePipe(FILE* pipe) { pclose(pipe); }
#endif

struct PipeCloser {
    void operator()(FILE* pipe) const { closePipe(pipe); }
};

}  // namespace

std::string RunCommand(const std::string& commandLine) {
    // Mode "r" reads in text mode, so on Windows the line ends arrive as single
    // line feeds. The pipe is closed, waiting for the command, on every way out,
    // including a failure to grow the output.
    std::unique_ptr<FILE, PipeCloser> pipe(openPipe(commandLine.c_str()));
    if (!pipe) {
        throw std::runtime_error("popen() failed!");
    }
    char buffer[128];
    std::string output;
    while (std::fgets(buffer, sizeof buffer, pipe.get()) != nullptr) {
        output += buffer;
    }
    return output;
}

}  // namespace kivrin
