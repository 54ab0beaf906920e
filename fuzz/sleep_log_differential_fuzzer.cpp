// The reader splits a file's bytes and decodes only the fields used as
// text; for every input it must read what the reader that decoded the whole
// file first read (kept beside the tests only for this comparison).
#include "fuzz/fuzz_check.h"
#include "tests/sleep_log/reader_difference.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    if (const std::optional<std::string> found = nocturna::readerDifference(bytes)) {
        std::fprintf(stderr, "the readers differ in %s\n", found->c_str());
        nocturna::fuzz::check(false, "the byte reader reads what the decoding reader read");
    }
    return 0;
}
