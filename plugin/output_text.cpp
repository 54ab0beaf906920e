/*
 * Turns the raw bytes a command printed into UTF-8 and ends the text at its first zero byte. The
 * Windows branch goes through UTF-16, calling each conversion twice, once to measure and once to
 * fill. The other branch feeds iconv through a fixed buffer and replaces bytes it cannot read. A
 * conversion that cannot be carried out at all throws std::runtime_error.
 */
#include "plugin/output_text.h"

#include <climits>
#include <stdexcept>

#ifdef _WIN32
#include <windows.h>
#else
#include <iconv.h>
#include <langinfo.h>

#include <cerrno>
#endif

namespace kivrin {
namespace {

std::string upToFirstZero(std::string text) {
    const std::size_t zero = text.find('\0');
    if (zero != std::string::npos) {
        text.resize(zero);
    }
    return text;
}

}  // namespace

#ifdef _WIN32

std::string outputToUtf8(const std::string& output) {
    if (output.empty()) {
        return std::string();
    }
    // The Windows calls take lengths as int, so a larger size would be mangled by the casts below.
    if (output.size() > std::size_t(INT_MAX)) {
        throw std::runtime_error("the command's output is too large to convert");
    }
    // ANSI code page, not the console's OEM one, through UTF-16.
    const int n = MultiByteToWideChar(CP_ACP, 0, output.data(), int(output.size()), nullptr, 0);
    if (n <= 0) {
        throw std::runtime_error("the command's output cannot be read in the ANSI code page");
    }
    std::wstring wide(std::size_t(n), L'\0');
    MultiByteToWideChar(CP_ACP, 0, output.data(), int(output.size()), wide.data(), n);
    const int m = WideCharToMultiByte(CP_UTF8, 0, wide.data(), n, nullptr, 0, nullptr, nullptr);
    if (m <= 0) {
        throw std::runtime_error("the command's output cannot be converted to UTF-8");
    }
    std::string utf8(std::size_t(m), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), n, utf8.data(), m, nullptr, nullptr);
    // Explicit lengths made the calls convert zero bytes like any other, so the cut comes last:
    // "ab\0cd" is converted whole and returned as "ab".
    return upToFirstZero(std::move(utf8));
}

#else

namespace {

struct Converter {
    iconv_t handle;
    explicit Converter(const std::string& codeset) : handle(iconv_open("UTF-8", codeset.c_str())) {
        if (handle == iconv_t(-1)) {
            throw std::runtime_error("cannot convert from the character set " + codeset + " to UTF-8");
        }
    }
    // Does not run when the constructor throws, so iconv_close never gets the failed handle.
    ~Converter() { iconv_close(handle); }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;
};

bool isPlainAscii(const std::string& codeset) {
    return codeset == "ANSI_X3.4-1968" || codeset == "ASCII" || codeset == "US-ASCII";
}

}  // namespace

// The character set follows the process's locale, which is "C" until setlocale is called.
std::string outputToUtf8(const std::string& output) { return outputToUtf8(output, nl_langinfo(CODESET)); }

std::string outputToUtf8(const std::string& output, const std::string& codeset) {
    Converter converter(isPlainAscii(codeset) ? std::string("UTF-8") : codeset);
    const std::string input = upToFirstZero(output);
    std::string utf8;
    char* in = const_cast<char*>(input.data());
    std::size_t inLeft = input.size();
    char buffer[4096];
    while (inLeft > 0) {
        char* out = buffer;
        std::size_t outLeft = sizeof buffer;
        const std::size_t done = iconv(converter.handle, &in, &inLeft, &out, &outLeft);
        // iconv may have converted a good stretch before it stopped, so its output is kept
        // whatever the result.
        utf8.append(buffer, std::size_t(out - buffer));
        if (done != std::size_t(-1)) {
            continue;
        }
        if (errno == EILSEQ || errno == EINVAL) {
            // A byte outside the character set, or a sequence cut off at the end.
            utf8 += "\xEF\xBF\xBD";
            // Skipping one byte guarantees progress. The UTF-8 input 61 FF 62 gives "a", U+FFFD,
            // "b".
            ++in;
            --inLeft;
            // Returns the converter to its initial state, so the bad byte does not affect what
            // follows.
            iconv(converter.handle, nullptr, nullptr, nullptr, nullptr);
        } else if (errno != E2BIG) {
            throw std::runtime_error("converting the command's output to UTF-8 failed");
        }
    }
    // A last call without input writes out anything the converter still holds back.
    char* out = buffer;
    std::size_t outLeft = sizeof buffer;
    iconv(converter.handle, nullptr, nullptr, &out, &outLeft);
    utf8.append(buffer, std::size_t(out - buffer));
    return utf8;
}

#endif

}  // namespace kivrin
