/*
 * Checks three helpers of the plugin directly, with no engine or channel: the text for a Windows
 * version, the conversion of command output to UTF-8 and the running of a command. The first two
 * walk tables of cases and print the failing case; the last runs real commands, so it needs a
 * POSIX shell.
 */
#include "plugin/output_text.h"
#include "plugin/platform_version.h"
#include "plugin/run_command.h"

#include <gtest/gtest.h>

namespace kivrin {
namespace {

TEST(KivrinPluginParts, WindowsVersionMarkFollowsTheNewestVersionReached) {
    struct Case {
        int major;
        int minor;
        const char* text;
    };
    const Case cases[] = {
        {11, 0, "Windows 10+"}, {10, 0, "Windows 10+"}, {6, 3, "Windows 8"}, {6, 2, "Windows 8"},
        {6, 1, "Windows 7"},    {6, 0, "Windows "},     {5, 1, "Windows "},
    };
    for (const Case& c : cases) {
        // Plays the system's version query by comparing major first, then minor: for 6.3 it says
        // yes to (6, 2) and no to (10, 0).
        const auto atLeast = [&c](int major, int minor) {
            return c.major > major || (c.major == major && c.minor >= minor);
        };
        EXPECT_EQ(windowsVersionText(atLeast), c.text) << c.major << "." << c.minor;
    }
}

TEST(KivrinPluginParts, OutputIsConvertedFromTheCharacterSetToUtf8) {
    struct Case {
        const char* name;
        std::string bytes;
        const char* codeset;
        std::string utf8;
    };
    // Split literals keep the letter "b" from being read as part of the hex escape before it. E6
    // 97 begins a three-byte sequence, and each of the two stranded bytes becomes its own U+FFFD.
    const Case cases[] = {
        {"Japanese in EUC-JP", "\xC6\xFC\xCB\xDC \xA5\xCD\xA5\xC3\xA5\xC8\n", "EUC-JP", "日本 ネット\n"},
        {"Japanese in Shift_JIS", "\x93\xfa\x96\x7b", "SHIFT_JIS", "日本"},
        {"Latin-1", "caf\xE9", "ISO-8859-1", "café"},
        {"UTF-8 locale", "構成\r\n", "UTF-8", "構成\r\n"},
        {"ASCII locale keeps UTF-8 output", "caf\xC3\xA9", "ANSI_X3.4-1968", "café"},
        {"byte outside the set",
         "a\xFF"
         "b",
         "UTF-8",
         "a\xEF\xBF\xBD"
         "b"},
        {"sequence cut off at the end", "ab\xE6\x97", "UTF-8", "ab\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"text after a zero byte is dropped", std::string("ab\0cd", 5), "UTF-8", "ab"},
        {"empty", "", "EUC-JP", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(outputToUtf8(c.bytes, c.codeset), c.utf8) << c.name;
    }
    EXPECT_THROW(outputToUtf8("x", "NO-SUCH-CHARSET"), std::runtime_error);
}

TEST(KivrinPluginParts, RunCommandCollectsTheWholeStandardOutput) {
    const std::string longLine(1000, 'x');
    EXPECT_EQ(RunCommand("printf '" + longLine + "\\nshort\\nend'"), longLine + "\nshort\nend");
    // Neither error output nor a non-zero exit status shows in the result.
    EXPECT_EQ(RunCommand("echo to-stderr >&2; exit 3"), "");
    EXPECT_EQ(RunCommand("no-such-command-here 2>/dev/null"), "");
}

}  // namespace
}  // namespace kivrin
