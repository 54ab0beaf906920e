#pragma once

#include <string>

namespace kivrin {

// Runs the command line under the system's command interpreter and returns
// what it wrote to its standard output, in the system's character set. The
// exit status is not looked at. Throws std::runtime_error("popen() failed!")
// when the command cannot be started.
std::string RunCommand(const std::string& commandLine);

}  // namespace kivrin
