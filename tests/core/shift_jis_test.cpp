#include "app/text/shift_jis.h"
#include "tests/support/qt_printers.h"

#include <gtest/gtest.h>

#include <optional>

namespace nocturna::testing {
namespace {

using namespace Qt::StringLiterals;

// The same bytes give the same text on every build: Windows converts them
// with its code page 932, Linux with Qt's converter.
struct DecodeCase {
    const char* name;
    QByteArray bytes;
    std::optional<QString> text;  // nothing: not Shift_JIS
    QString replacing;            // what the replacing reader makes of it
};

const DecodeCase decodeCases[] = {
    {"empty", "", u""_s, u""_s},
    {"ASCII, with 0x5C and 0x7E as themselves", "a,1\\~\r\n", u"a,1\\~\r\n"_s, u"a,1\\~\r\n"_s},
    {"names whose second byte is 0x5C", "\x94\x5C\x93o \x83\x5C\x83m", u"能登 ソノ"_s, u"能登 ソノ"_s},
    {"room memo", "\x95\x5C\x93\x8F 12\x8D\x86\x8E\xBA", u"表棟 12号室"_s, u"表棟 12号室"_s},
    {"alarm message", "\x97\xA3\x8F\xB0\x8C\x9F\x92m", u"離床検知"_s, u"離床検知"_s},
    {"sleep-log header", "\x90\x87\x96\xB0\x8E\x9E\x8A\xD4[\x95\xAA]", u"睡眠時間[分]"_s, u"睡眠時間[分]"_s},
    {"full-width letters", "\x82r\x82\x85\x82\x92\x82\x89\x82\x81\x82\x8C\x82m\x82\x8F", u"ＳｅｒｉａｌＮｏ"_s,
     u"ＳｅｒｉａｌＮｏ"_s},
    {"half-width katakana", "\xB1\xB2\xB3 \xC8\xD1\xD8 \xDF", u"ｱｲｳ ﾈﾑﾘ ﾟ"_s, u"ｱｲｳ ﾈﾑﾘ ﾟ"_s},
    // Windows' forms: the full-width tilde and minus, circled numbers and
    // the extension rows, not the JIS wave dash and minus sign.
    {"Windows' own characters", "\x81`\x81|\x87@\xFA@\x81\xE6", u"～－①ⅰ∵"_s, u"～－①ⅰ∵"_s},
    {"user-defined area", "\xF0\x40", u"\uE000"_s, u"\uE000"_s},
    {"control codes", "\x1A\x1C\x7F\t", u"\x1A\x1C\x7F\t"_s, u"\x1A\x1C\x7F\t"_s},
    {"first byte of a pair cut off at the end", "ok\x81", std::nullopt, u"ok\uFFFD"_s},
    {"first byte of a pair before one that cannot follow", "\x81 x", std::nullopt, u"\uFFFD x"_s},
    {"a pair that names no character", "\x85\x40\x93\xFA", std::nullopt, u"\uFFFD日"_s},
};

TEST(ShiftJis, DecodesTheSameTextOnEveryBuild) {
    for (const DecodeCase& c : decodeCases) {
        EXPECT_EQ(decodeShiftJis(c.bytes), c.text) << c.name;
        EXPECT_EQ(decodeShiftJisReplacingInvalid(c.bytes), c.replacing) << c.name;
        if (c.text) {
            EXPECT_EQ(encodeShiftJis(*c.text), c.bytes) << c.name << ": written back";
        }
    }
}

TEST(ShiftJis, WritesNoLookAlikeForACharacterWithoutAForm) {
    const struct {
        const char* name;
        QString text;
    } cases[] = {
        {"JIS wave dash", u"〜"_s},
        {"yen sign", u"¥"_s},
        {"double vertical line", u"‖"_s},
        {"outside the basic plane", u"😀"_s},
        {"lone surrogate", QString(QChar(0xD800))},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(encodeShiftJis(u"a"_s + c.text), std::nullopt) << c.name;
    }
}

}  // namespace
}  // namespace nocturna::testing
