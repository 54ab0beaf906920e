/*
 * Splits a pattern once, in the constructor, into fields and literals, then reads and writes by
 * walking that list. Reading puts numbers over a set of defaults, and resolve turns them into a
 * date and a second of the day, carrying what exceeds its unit. The constructor also marks the
 * leading elements that hold the whole date, so that a read with a memo can skip bytes it has seen
 * before. What such a run remembers lives in the caller's memo, not in the pattern.
 */
#include "app/text/date_pattern.h"

#include <QTime>

#include <array>
#include <cstring>

namespace nocturna {
namespace {

// In the order of Unit, whose number is the index into Values; a field the pattern lacks keeps its
// value from here.
constexpr std::array<qint64, 6> defaultValues = {1970, 1, 1, 0, 0, 0};

// C++ division rounds toward zero, but a carry must round down: -1 / 12 gives 0 and a remainder,
// so the result here is -1.
qint64 floorDiv(qint64 value, qint64 divisor) {
    const qint64 quotient = value / divisor;
    return (value % divisor != 0 && (value < 0) != (divisor < 0)) ? quotient - 1 : quotient;
}

// The month must be 1 to 12, as it indexes the table.
qint64 daysInMonth(qint64 year, qint64 month) {
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : days[month - 1];
}

// The width is a minimum and leaves out the sign: 2024 at width 2 stays "2024", and -5 at width 4
// becomes "-0005".
void appendPadded(QString& out, qint64 value, int width) {
    const QString digits = QString::number(value < 0 ? -value : value);
    if (value < 0) {
        out += u'-';
    }
    for (qsizetype i = digits.size(); i < width; ++i) {
        out += u'0';
    }
    out += digits;
}

}  // namespace

QDateTime CivilDateTime::toLocal() const {
    return QDateTime(date(), QTime::fromMSecsSinceStartOfDay(secondOfDay * 1000));
}

DatePattern::DatePattern(QStringView pattern) {
    for (qsizetype i = 0; i < pattern.size();) {
        const char16_t c = pattern[i].unicode();
        Unit unit = Unit::Literal;
        switch (c) {
            case u'y':
                unit = Unit::Year;
                break;
            case u'M':
                unit = Unit::Month;
                break;
            case u'd':
                unit = Unit::Day;
                break;
            case u'H':
                unit = Unit::Hour;
                break;
            case u'm':
                unit = Unit::Minute;
                break;
            case u's':
                unit = Unit::Second;
                break;
            default:
                break;
        }
        if (unit == Unit::Literal) {
            elements.push_back({unit, 1, c});
            ++i;
            continue;
        }
        qsizetype end = i;
        // A run of one letter is a single field, its length the width used for writing. The same
        // letter after a gap makes a second field, and on reading the later one wins.
        while (end < pattern.size() && pattern[end] == pattern[i]) {
            ++end;
        }
        elements.push_back({unit, int(end - i), 0});
        i = end;
    }

    const auto isDateField = [](Unit unit) { return unit == Unit::Year || unit == Unit::Month || unit == Unit::Day; };
    std::size_t lastDateField = elements.size();
    for (std::size_t index = 0; index < elements.size(); ++index) {
        if (isDateField(elements[index].unit)) {
            lastDateField = index;
        }
    }
    // Without a literal to close it, the date part could match the start of a longer number: a
    // remembered "2024/1/1" also begins "2024/1/12".
    if (lastDateField == elements.size() || lastDateField + 1 == elements.size() ||
        elements[lastDateField + 1].unit != Unit::Literal) {
        return;
    }
    // A time field before the last date field would be among the skipped bytes and its value lost.
    for (std::size_t index = 0; index < lastDateField; ++index) {
        if (!isDateField(elements[index].unit) && elements[index].unit != Unit::Literal) {
            return;
        }
    }
    // For "yyyy/M/d H:mm" the day is element 4 and the space after it element 5, so the date part
    // has 6 elements. The 3 left of 9 are hour, colon and minute, which sets clockSeparator.
    dateElements = lastDateField + 2;
    if (elements.size() - dateElements == 3 && elements[dateElements].unit == Unit::Hour &&
        elements[dateElements + 1].unit == Unit::Literal && elements[dateElements + 2].unit == Unit::Minute) {
        clockSeparator = elements[dateElements + 1].literal;
    }
}

template <typename Char>
inline bool DatePattern::readElements(std::size_t from, std::size_t to, const Char*& p, const Char* end,
                                      Values& values) const {
    for (std::size_t index = from; index < to; ++index) {
        const Element& element = elements[index];
        if (element.unit == Unit::Literal) {
            if (p == end || !isLiteral(*p, element.literal)) {
                return false;
            }
            ++p;
            continue;
        }
        if (!readDigits(p, end, values[std::size_t(element.unit)])) {
            return false;
        }
    }
    return true;
}

std::optional<CivilDateTime> DatePattern::resolve(const Values& values) {
    // Values within their units need no calendar arithmetic: the common case.
    if (values[0] >= 1 && values[0] <= 9999 && values[1] >= 1 && values[1] <= 12 && values[2] >= 1 &&
        values[2] <= daysInMonth(values[0], values[1]) && values[3] < 24 && values[4] < 60 && values[5] < 60) {
        return CivilDateTime{int(values[0]), int(values[1]), int(values[2]),
                             int(values[3] * 3600 + values[4] * 60 + values[5])};
    }
    // For 2023-12-31 24:30 the seconds are 88200, which carry one day and leave 1800; 1 December
    // plus 30 and 1 days is 2024-01-01, at 00:30.
    const qint64 seconds = values[3] * 3600 + values[4] * 60 + values[5];
    const qint64 dayCarry = floorDiv(seconds, 86400);
    // Counted from zero so that months divide evenly into years: month 0 gives index -1, which is
    // December of the year before.
    const qint64 monthIndex = values[1] - 1;
    const qint64 year = values[0] + floorDiv(monthIndex, 12);
    const int month = int(monthIndex - floorDiv(monthIndex, 12) * 12) + 1;
    if (year < 1 || year > 999'999) {
        return std::nullopt;
    }
    // Starting from the first of the month lets any day number count on from there: day 0 is the
    // last day of the month before, and 30 February 2024 is 1 March.
    const QDate date = QDate(int(year), month, 1).addDays(values[2] - 1 + dayCarry);
    // Days carried can still leave the years that read back as written: the
    // year before 1 has no digits and a seventh digit reads as refused.
    if (!date.isValid() || date.year() < 1 || date.year() > 999'999) {
        return std::nullopt;
    }
    return CivilDateTime::of(date, int(seconds - dayCarry * 86400));
}

template <typename Char>
std::optional<CivilDateTime> DatePattern::readCivilOf(const Char* p, const Char* end) const {
    Values values = defaultValues;
    if (!readElements(0, elements.size(), p, end, values)) {
        return std::nullopt;
    }
    return resolve(values);
}

std::optional<CivilDateTime> DatePattern::readCivil(QStringView text) const {
    return readCivilOf(text.utf16(), text.utf16() + text.size());
}

std::optional<CivilDateTime> DatePattern::readCivil(QByteArrayView bytes) const {
    return readCivilOf(bytes.data(), bytes.data() + bytes.size());
}

// A memo must stay with one pattern, since it holds only bytes and their date, and another pattern
// may read the same bytes differently. A failed read leaves it unchanged.
std::optional<CivilDateTime> DatePattern::readCivil(QByteArrayView bytes, DayMemo& memo) const {
    Values values = defaultValues;
    const char* p = bytes.data();
    const char* const end = p + bytes.size();
    // The date part ends in a literal, so the same bytes always read as the
    // same date, whatever follows them.
    const qsizetype memoSize = memo.datePart.size();
    if (memoSize != 0 && bytes.size() >= memoSize &&
        startsWithBytes(p, memo.datePart.constData(), std::size_t(memoSize))) {
        p += memoSize;
        if (!readElements(dateElements, elements.size(), p, end, values)) {
            return std::nullopt;
        }
        if (values[3] < 24 && values[4] < 60 && values[5] < 60) {
            return CivilDateTime{memo.date.year, memo.date.month, memo.date.day,
                                 int(values[3] * 3600 + values[4] * 60 + values[5])};
        }
        // The time runs past its day, so the carry starts from the remembered date: 25:00 becomes
        // 01:00 on the next day.
        values[0] = memo.date.year;
        values[1] = memo.date.month;
        values[2] = memo.date.day;
        return resolve(values);
    }
    // With no date part this reads nothing, and the call below reads the whole pattern.
    if (!readElements(0, dateElements, p, end, values)) {
        return std::nullopt;
    }
    const qsizetype datePartSize = p - bytes.data();
    if (!readElements(dateElements, elements.size(), p, end, values)) {
        return std::nullopt;
    }
    const std::optional<CivilDateTime> value = resolve(values);
    // Only a time within its day leaves the date part's own date behind.
    if (value && dateElements != 0 && values[3] * 3600 + values[4] * 60 + values[5] < 86400) {
        // A copy, so the memo does not depend on the caller's buffer. The date stored with it is
        // the resolved one, so "2024/2/30 " is remembered as 1 March.
        memo.datePart = bytes.first(datePartSize).toByteArray();
        memo.date = *value;
    }
    return value;
}

std::optional<QDateTime> DatePattern::read(QStringView text) const {
    const std::optional<CivilDateTime> civil = readCivil(text);
    if (!civil) {
        return std::nullopt;
    }
    return civil->toLocal();
}

std::optional<QDateTime> DatePattern::read(QByteArrayView bytes) const {
    const std::optional<CivilDateTime> civil = readCivil(bytes);
    if (!civil) {
        return std::nullopt;
    }
    return civil->toLocal();
}

QString DatePattern::write(const QDateTime& value) const {
    // Milliseconds are dropped, not rounded, so 23:59:59.999 stays within its day.
    return write(CivilDateTime::of(value.date(), value.time().msecsSinceStartOfDay() / 1000));
}

QString DatePattern::write(const CivilDateTime& value) const {
    QString out;
    out.reserve(qsizetype(elements.size()) + 4);
    for (const Element& element : elements) {
        switch (element.unit) {
            case Unit::Literal:
                out += QChar(element.literal);
                break;
            case Unit::Year:
                appendPadded(out, value.year, element.width);
                break;
            case Unit::Month:
                appendPadded(out, value.month, element.width);
                break;
            case Unit::Day:
                appendPadded(out, value.day, element.width);
                break;
            case Unit::Hour:
                appendPadded(out, value.secondOfDay / 3600, element.width);
                break;
            case Unit::Minute:
                // Whole minutes of the day, less the full hours: second 5430 is minute 90, written
                // as 30 after hour 1.
                appendPadded(out, value.secondOfDay / 60 % 60, element.width);
                break;
            case Unit::Second:
                appendPadded(out, value.secondOfDay % 60, element.width);
                break;
        }
    }
    return out;
}

}  // namespace nocturna
