// Date-time texts come from the files of the sensor system. The input's first
// line is a pattern of its own, the other lines are texts; each text is read
// with the patterns the program uses and with that one. The faster ways of
// reading (a remembered day, a time on it) must agree with the plain one, and
// what a pattern reads it must write so that it reads the same again.
#include "app/text/date_pattern.h"
#include "fuzz/fuzz_check.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

using nocturna::CivilDateTime;
using nocturna::DatePattern;
using nocturna::fuzz::check;

namespace {

// Longer patterns add nothing the fuzzer cannot find with short ones.
constexpr qsizetype longestPattern = 48;

bool same(const std::optional<CivilDateTime>& a, const std::optional<CivilDateTime>& b) {
    if (!a || !b) {
        return !a && !b;
    }
    return a->sameDay(*b) && a->secondOfDay == b->secondOfDay;
}

bool isFieldLetter(QChar c) { return QStringView(u"yMdHms").contains(c); }

// Whether what the pattern writes reads back as written: every unit is there
// (a missing one could not carry what overflowed into it), each field has at
// most nine letters (the longest run of digits read) and is followed by a
// literal that no field would take as its own digit.
bool writesWhatItReads(const QString& pattern) {
    QString units;
    for (qsizetype at = 0; at < pattern.size();) {
        const QChar c = pattern[at];
        if (!isFieldLetter(c)) {
            ++at;
            continue;
        }
        qsizetype end = at;
        while (end < pattern.size() && pattern[end] == c) {
            ++end;
        }
        if (end - at > 9 || (end < pattern.size() && (isFieldLetter(pattern[end]) || pattern[end].isDigit()))) {
            return false;
        }
        if (!units.contains(c)) {
            units += c;
        }
        at = end;
    }
    return units.size() == 6;
}

// Bytes read as their characters do when the pattern's literals are ASCII;
// the memo reads bytes, so it is tried only then.
void readAll(const DatePattern& pattern, bool roundTrips, bool asciiLiterals, const QStringList& texts) {
    DatePattern::DayMemo memo;
    for (const QString& text : texts) {
        const std::optional<CivilDateTime> plain = pattern.readCivil(text);
        if (asciiLiterals) {
            const QByteArray bytes = text.toUtf8();
            check(same(pattern.readCivil(bytes), plain), "UTF-8 bytes read as their characters");
            if (const std::optional<int> second = pattern.readTimeOnMemoDay(bytes, memo)) {
                check(plain && plain->sameDay(memo.day()) && plain->secondOfDay == *second,
                      "a time on the remembered day is the plain reading");
            }
            check(same(pattern.readCivil(bytes, memo), plain), "reading with a remembered day is the plain reading");
        }
        if (plain && roundTrips) {
            check(same(pattern.readCivil(pattern.write(*plain)), plain), "what is read is written to read the same");
        }
        if (const std::optional<QDateTime> local = pattern.read(text)) {
            pattern.write(*local);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const DatePattern programPatterns[] = {
        DatePattern(u"yyyy/M/d H:mm"),       DatePattern(u"yyyy/MM/dd H:mm"),     DatePattern(u"yyyy/MM/dd HH:mm"),
        DatePattern(u"yyyy-MM-dd H:mm:ss"),  DatePattern(u"yyyy-MM-dd HH:mm:ss"), DatePattern(u"yyyy/MM/dd H:mm:ss"),
        DatePattern(u"yyyy/MM/dd HH:mm:ss"),
    };
    const QString input = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const qsizetype lineEnd = input.indexOf(u'\n');
    const QString ownPattern = input.left(std::min(lineEnd < 0 ? input.size() : lineEnd, longestPattern));
    const QStringList texts = lineEnd < 0 ? QStringList() : input.mid(lineEnd + 1).split(u'\n');
    for (const DatePattern& pattern : programPatterns) {
        readAll(pattern, true, true, texts);
    }
    const bool asciiPattern =
        std::all_of(ownPattern.begin(), ownPattern.end(), [](QChar c) { return c.unicode() < 0x80; });
    readAll(DatePattern(ownPattern), writesWhatItReads(ownPattern), asciiPattern, texts);
    return 0;
}
