/*
 * Names the running system: on Windows from yes-or-no version questions, elsewhere from what uname
 * reports.
 */
#include "plugin/platform_version.h"

#ifdef _WIN32
#include <windows.h>

// Needs the types windows.h declares.
#include <versionhelpers.h>
#else
#include <sys/utsname.h>
#endif

namespace kivrin {

std::string windowsVersionText(const std::function<bool(int major, int minor)>& atLeast) {
    std::string text = "Windows ";
    // Each question means "this version or newer", so the newest must come first. Version 6.1
    // fails the first two and gets "7"; asked in reverse order, version 10 would get "7" as well.
    if (atLeast(10, 0)) {
        text += "10+";
    } else if (atLeast(6, 2)) {
        text += "8";
    } else if (atLeast(6, 1)) {
        text += "7";
    }
    return text;
}

std::string platformVersion() {
#ifdef _WIN32
    // Compares major, minor and service-pack major (0), each greater or equal.
    return windowsVersionText(
        [](int major, int minor) { return IsWindowsVersionOrGreater(WORD(major), WORD(minor), 0) != FALSE; });
#else
    struct utsname name {};
    if (uname(&name) != 0) {
        return "unknown system";
    }
    return std::string(name.sysname) + " " + name.release;
#endif
}

}  // namespace kivrin
