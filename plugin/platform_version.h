#pragma once

#include <functional>
#include <string>

namespace kivrin {

// "Windows " and a version mark on Windows; the system's name and release
// elsewhere ("Linux 6.1.0-18-amd64").
std::string platformVersion();

// "Windows " followed by "10+", "8", "7" or nothing, chosen by asking
// atLeast(major, minor) from the newest version down.
std::string windowsVersionText(const std::function<bool(int major, int minor)>& atLeast);

}  // namespace kivrin
