#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringView>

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
    // The same for a text given as its bytes in an encoding in which a byte
    // below 0x80 is that ASCII character and every other character is
    // written with bytes from 0x80 up: UTF-8 or Shift_JIS, where a text reads
    // as its characters do, since a digit or an ASCII literal is never part
    // of another character. A byte from 0x80 up matches nothing, so patterns
    // read this way have ASCII literals only.
    std::optional<CivilDateTime> readCivil(QByteArrayView bytes) const;

    // Remembers the date part of the last text read through it. Texts that
    // begin with the same bytes, a log's samples of one day, then read only
    // their time.
    class DayMemo {
    public:
        // The date the remembered date part reads as; its time is of no use.
        const CivilDateTime& day() const { return date; }

    private:
        friend class DatePattern;
        QByteArray datePart;
        CivilDateTime date;
    };
    // The same as readCivil(bytes), faster for runs of texts of one day.
    std::optional<CivilDateTime> readCivil(QByteArrayView bytes, DayMemo& memo) const;
    // The common case of such a run, inline: the second of the day of a text
    // that begins with the memo's date part and goes on with an hour and a
    // minute within their ranges, on the memo's day. None for anything else,
    // which readCivil(bytes, memo) reads.
    std::optional<int> readTimeOnMemoDay(QByteArrayView bytes, const DayMemo& memo) const;
    // The same as readCivil, as a local date-time.
    std::optional<QDateTime> read(QStringView text) const;
    std::optional<QDateTime> read(QByteArrayView bytes) const;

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

    template <typename Char>
    bool readElements(std::size_t from, std::size_t to, const Char*& p, const Char* end, Values& values) const;
    template <typename Char>
    std::optional<CivilDateTime> readCivilOf(const Char* p, const Char* end) const;
    static unsigned digitOf(char16_t c) { return unsigned(c) - u'0'; }
    static unsigned digitOf(char c) { return unsigned(static_cast<unsigned char>(c)) - '0'; }
    static bool isLiteral(char16_t c, char16_t literal) { return c == literal; }
    static bool isLiteral(char c, char16_t literal) {
        return char16_t(static_cast<unsigned char>(c)) == literal && literal < 0x80;
    }
    // A field's run of one to nine digits.
    template <typename Char>
    static bool readDigits(const Char*& p, const Char* end, qint64& value);
    static bool startsWithBytes(const char* text, const char* prefix, std::size_t size);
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

template <typename Char>
Q_ALWAYS_INLINE bool DatePattern::readDigits(const Char*& p, const Char* end, qint64& value) {
    // Larger runs of digits would overflow the carry arithmetic; no date
    // written by hand or by the sensor system comes near it.
    constexpr qint64 maxFieldDigits = 9;
    const Char* const digits = p;
    // Unsigned: a run too long to hold wraps harmlessly before it is refused.
    quint64 number = 0;
    for (unsigned digit = 0; p != end && (digit = digitOf(*p)) <= 9; ++p) {
        number = number * 10 + digit;
    }
    if (p == digits || p - digits > maxFieldDigits) {
        return false;
    }
    value = qint64(number);
    return true;
}

// Whether `text` begins with the `size` bytes of `prefix`; `text` holds at
// least as many. Inline: a call to the library's comparison costs more than
// comparing a date part of about ten bytes.
Q_ALWAYS_INLINE bool DatePattern::startsWithBytes(const char* text, const char* prefix, std::size_t size) {
    // Eight bytes at a time, the last eight overlapping the ones before.
    const auto sameEight = [text, prefix](std::size_t at) {
        quint64 a;
        quint64 b;
        std::memcpy(&a, text + at, sizeof a);
        std::memcpy(&b, prefix + at, sizeof b);
        return a == b;
    };
    if (size < 8) {
        return std::memcmp(text, prefix, size) == 0;
    }
    for (std::size_t at = 0; at + 8 < size; at += 8) {
        if (!sameEight(at)) {
            return false;
        }
    }
    return sameEight(size - 8);
}

Q_ALWAYS_INLINE std::optional<int> DatePattern::readTimeOnMemoDay(QByteArrayView bytes, const DayMemo& memo) const {
    const qsizetype memoSize = memo.datePart.size();
    if (!clockSeparator || memoSize == 0 || bytes.size() < memoSize ||
        !startsWithBytes(bytes.data(), memo.datePart.constData(), std::size_t(memoSize))) {
        return std::nullopt;
    }
    const char* p = bytes.data() + memoSize;
    const char* const end = bytes.data() + bytes.size();
    // "H:mm" and "HH:mm" ending the text, as a sensor writes them, without
    // the loops; anything else is read by the rules below.
    if (end - p == 4 && digitOf(p[0]) <= 9 && isLiteral(p[1], *clockSeparator) && digitOf(p[2]) <= 9 &&
        digitOf(p[3]) <= 9) {
        const unsigned minute = digitOf(p[2]) * 10 + digitOf(p[3]);
        return minute < 60 ? std::optional<int>(int(digitOf(p[0]) * 3600 + minute * 60)) : std::nullopt;
    }
    if (end - p == 5 && digitOf(p[0]) <= 9 && digitOf(p[1]) <= 9 && isLiteral(p[2], *clockSeparator) &&
        digitOf(p[3]) <= 9 && digitOf(p[4]) <= 9) {
        const unsigned hour = digitOf(p[0]) * 10 + digitOf(p[1]);
        const unsigned minute = digitOf(p[3]) * 10 + digitOf(p[4]);
        return hour < 24 && minute < 60 ? std::optional<int>(int(hour * 3600 + minute * 60)) : std::nullopt;
    }
    qint64 hour = 0;
    qint64 minute = 0;
    if (!readDigits(p, end, hour) || p == end || !isLiteral(*p, *clockSeparator) || !readDigits(++p, end, minute) ||
        hour >= 24 || minute >= 60) {
        return std::nullopt;
    }
    return int(hour * 3600 + minute * 60);
}

}  // namespace nocturna
