#pragma once

#include <cstdio>
#include <cstdlib>

namespace nocturna::fuzz {

// A property a target checks beyond "no crash": when it fails, the input is
// kept as a crash like any other.
inline void check(bool holds, const char* property) {
    if (!holds) {
        std::fprintf(stderr, "property broken: %s\n", property);
        std::abort();
    }
}

}  // namespace nocturna::fuzz
