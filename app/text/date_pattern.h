#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringView>

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <vector>

namespace nocturna {

// A calendar date and a time of day, before they are placed in the local time
// zone. Cheap to read and compare; see LocalInstants for the instant.
struct CivilDateTime {
    int year = 1970;
    int month = 1;
    int day = 1;
    int secondOfDay = 0;

    static CivilDateTime of(QDate date, int secondOfDay) {
        return {date.year(), date.month(), date.day(), secondOfDay};
    }
    QDate date() const { return QDate(year, month, day); }
    bool sameDay(const CivilDateTime& other) const {
        return day == other.day && month == other.month && year == other.year;
    }
    QDateTime toLocal() const;
};

// Reads and writes date-time texts by a pattern in which y, M, d, H, m and s
// stand for year, month, day, hour, minute and second; every other character
// is literal. Fields the pattern lacks read as 1970-01-01 00:00:00.
class DatePattern {
public:
    explicit DatePattern(QStringView pattern);

    // Lenient: each field takes every consecutive digit that stands there,
    // however many letters the pattern gives it; literals must match exactly;
    // text after the last element is ignored. Values out of their range carry
    // into the next larger unit (minute 75 is one hour and 15 minutes). None
    // when a field has no digit, a literal does not match or the date leaves
    // the calendar.
    std::optional<CivilDateTime> readCivil(QStringView text) const;

    // Remembers the date part of the last text read through it. Texts that
    // begin with the same characters, a log's samples of one day, then read
    // only their time.
    class DayMemo {
    public:
        // The date the remembered date part reads as; its time is of no use.
        const CivilDateTime& day() const { return date; }

    private:
        friend class DatePattern;
        QString datePart;
        CivilDateTime date;
    };
    // The same as readCivil(text), faster for runs of texts of one day.
    std::optional<CivilDateTime> readCivil(QStringView text, DayMemo& memo) const;
    // The common case of such a run, inline: the second of the day of a text
    // that begins with the memo's date part and goes on with an hour and a
    // minute within their ranges, on the memo's day. None for anything else,
    // which readCivil(text, memo) reads.
    std::optional<int> readTimeOnMemoDay(QStringView text, const DayMemo& memo) const;
    // The same, as a local date-time.
    std::optional<QDateTime> read(QStringView text) const;

    // Each field padded with zeros to its number of letters.
    QString write(const QDateTime& value) const;
    QString write(const CivilDateTime& value) const;

private:
    enum class Unit : char { Year, Month, Day, Hour, Minute, Second, Literal };
    struct Element {
        Unit unit;
        int width;
        char16_t literal;
    };
    // Year, month, day, hour, minute, second.
    using Values = std::array<qint64, 6>;

    bool readElements(std::size_t from, std::size_t to, const char16_t*& p, const char16_t* end, Values& values) const;
    // A field's run of one to nine digits.
    static bool readDigits(const char16_t*& p, const char16_t* end, qint64& value);
    static bool startsWithUnits(const char16_t* text, const char16_t* prefix, std::size_t size);
    static std::optional<CivilDateTime> resolve(const Values& values);

    std::vector<Element> elements;
    // How many leading elements make up the date part: year, month and day
    // fields and literals, ending in a literal, with no date field after
    // them. Zero when the pattern has no such part.
    std::size_t dateElements = 0;
    // The literal between hour and minute when the elements after the date
    // part are exactly an hour, that literal and a minute, as in the times
    // of a log's samples; those are read without walking the elements.
    std::optional<char16_t> clockSeparator;
};

Q_ALWAYS_INLINE bool DatePattern::readDigits(const char16_t*& p, const char16_t* end, qint64& value) {
    // Larger runs of digits would overflow the carry arithmetic; no date
    // written by hand or by the sensor system comes near it.
    constexpr qint64 maxFieldDigits = 9;
    const char16_t* const digits = p;
    // Unsigned: a run too long to hold wraps harmlessly before it is refused.
    quint64 number = 0;
    for (unsigned digit = 0; p != end && (digit = unsigned(*p) - u'0') <= 9; ++p) {
        number = number * 10 + digit;
    }
    if (p == digits || p - digits > maxFieldDigits) {
        return false;
    }
    value = qint64(number);
    return true;
}

// Whether `text` begins with the `size` characters of `prefix`; `text` holds
// at least as many.
Q_ALWAYS_INLINE bool DatePattern::startsWithUnits(const char16_t* text, const char16_t* prefix, std::size_t size) {
    // Four characters at a time, the last four overlapping the ones before.
    const auto sameFour = [text, prefix](std::size_t at) {
        quint64 a;
        quint64 b;
        std::memcpy(&a, text + at, sizeof a);
        std::memcpy(&b, prefix + at, sizeof b);
        return a == b;
    };
    if (size < 4) {
        return std::equal(prefix, prefix + size, text);
    }
    if (size <= 8) {
        return sameFour(0) && sameFour(size - 4);
    }
    if (size <= 12) {
        return sameFour(0) && sameFour(4) && sameFour(size - 4);
    }
    for (std::size_t at = 0; at + 4 < size; at += 4) {
        if (!sameFour(at)) {
            return false;
        }
    }
    return sameFour(size - 4);
}

Q_ALWAYS_INLINE std::optional<int> DatePattern::readTimeOnMemoDay(QStringView text, const DayMemo& memo) const {
    const std::size_t memoSize = std::size_t(memo.datePart.size());
    if (!clockSeparator || memoSize == 0 || std::size_t(text.size()) < memoSize ||
        !startsWithUnits(text.utf16(), reinterpret_cast<const char16_t*>(memo.datePart.constData()), memoSize)) {
        return std::nullopt;
    }
    const char16_t* p = text.utf16() + memoSize;
    const char16_t* const end = text.utf16() + text.size();
    // "H:mm" and "HH:mm" ending the text, as a sensor writes them, without
    // the loops; anything else is read by the rules below.
    const auto digit = [](char16_t c) { return unsigned(c) - u'0'; };
    if (end - p == 4 && digit(p[0]) <= 9 && p[1] == *clockSeparator && digit(p[2]) <= 9 && digit(p[3]) <= 9) {
        const unsigned minute = digit(p[2]) * 10 + digit(p[3]);
        return minute < 60 ? std::optional<int>(int(digit(p[0]) * 3600 + minute * 60)) : std::nullopt;
    }
    if (end - p == 5 && digit(p[0]) <= 9 && digit(p[1]) <= 9 && p[2] == *clockSeparator && digit(p[3]) <= 9 &&
        digit(p[4]) <= 9) {
        const unsigned hour = digit(p[0]) * 10 + digit(p[1]);
        const unsigned minute = digit(p[3]) * 10 + digit(p[4]);
        return hour < 24 && minute < 60 ? std::optional<int>(int(hour * 3600 + minute * 60)) : std::nullopt;
    }
    qint64 hour = 0;
    qint64 minute = 0;
    if (!readDigits(p, end, hour) || p == end || *p != *clockSeparator || !readDigits(++p, end, minute) || hour >= 24 ||
        minute >= 60) {
        return std::nullopt;
    }
    return int(hour * 3600 + minute * 60);
}

}  // namespace nocturna
