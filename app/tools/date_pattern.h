#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringView>

#include <array>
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

    static CivilDateTime of(QDate date, int secondOfDay) { return {date.year(), date.month(), date.day(), secondOfDay}; }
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
        friend class DatePattern;
        QString datePart;
        CivilDateTime day;
    };
    // The same as readCivil(text), faster for runs of texts of one day.
    std::optional<CivilDateTime> readCivil(QStringView text, DayMemo& memo) const;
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

    bool readElements(std::size_t from, std::size_t to, const char16_t*& p, const char16_t* end,
                      Values& values) const;
    static std::optional<CivilDateTime> resolve(const Values& values);

    std::vector<Element> elements;
    // How many leading elements make up the date part: year, month and day
    // fields and literals, ending in a literal, with no date field after
    // them. Zero when the pattern has no such part.
    std::size_t dateElements = 0;
};

}  // namespace nocturna
