#pragma once

#include <string>

namespace kivrin {

// A command's output, in the system's character set (Windows: the ANSI code
// page; elsewhere the character set of the current locale), as UTF-8 up to
// its first zero byte. Bytes that do not belong to the character set become
// U+FFFD.
std::string outputToUtf8(const std::string& output);

#ifndef _WIN32
// The same from a named character set. A plain ASCII set ("C" locale) is
// read as UTF-8, its superset, so non-ASCII output is not thrown away.
std::string outputToUtf8(const std::string& output, const std::string& codeset);
#endif

}  // namespace kivrin
