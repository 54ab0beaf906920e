#include "app/text/date_pattern.h"
#include "app/text/local_instants.h"

#include <gtest/gtest.h>

#include <QTime>

#include <cstdlib>
#include <ctime>
#include <vector>

namespace nocturna {
namespace {

TEST(DatePattern, ReadsLenientlyAndCarriesValuesIntoTheNextUnit) {
    struct Case {
        const char16_t* pattern;
        const char16_t* text;
        QDateTime expected;
    };
    const auto at = [](int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
        return QDateTime(QDate(y, mo, d), QTime(h, mi, s));
    };
    const Case cases[] = {
        {u"yyyy/M/d", u"2023/10/01", at(2023, 10, 1)},
        {u"yyyy/M/d", u"2023/10/1", at(2023, 10, 1)},
        {u"yyyy/MM/dd H:mm", u"2023/10/08 12:00 and the rest", at(2023, 10, 8, 12)},
        {u"yyyy/MM/dd H:mm", u"2023/1/8 7:05", at(2023, 1, 8, 7, 5)},
        {u"H:mm", u"0:30", at(1970, 1, 1, 0, 30)},
        {u"H:mm", u"6:75", at(1970, 1, 1, 7, 15)},
        {u"H:mm", u"24:00", at(1970, 1, 2)},
        {u"yyyy/M/d", u"2023/13/1", at(2024, 1, 1)},
        {u"yyyy/M/d", u"2023/2/30", at(2023, 3, 2)},
        {u"yyyy/M/d", u"2023/0/1", at(2022, 12, 1)},
        {u"yyyy/M/d", u"2023/3/0", at(2023, 2, 28)},
        {u"yyyy-MM-dd HH:mm:ss", u"1999-01-02 25:00:00", at(1999, 1, 3, 1)},
        {u"yyyy-MM-dd HH:mm:ss", u"1999-01-01 20:30:90", at(1999, 1, 1, 20, 31, 30)},
    };
    for (const Case& c : cases) {
        const std::optional<QDateTime> read = DatePattern(c.pattern).read(c.text);
        ASSERT_TRUE(read.has_value()) << QStringView(c.text).toString().toStdString();
        EXPECT_EQ(*read, c.expected) << QStringView(c.text).toString().toStdString();
    }
}

TEST(DatePattern, RejectsMissingDigitsAndMismatchingLiterals) {
    const std::pair<const char16_t*, const char16_t*> cases[] = {
        {u"yyyy/M/d", u"2023-10-01"},
        {u"yyyy/M/d", u"2023/10"},
        {u"yyyy/M/d", u""},
        {u"H:mm", u"ab:00"},
        {u"H:mm", u"6:"},
        {u"H:mm", u" 6:00"},
        {u"yyyy/M/d H:mm", u"合計"},
        {u"yyyy/M/d", u"99999999999/1/1"},
    };
    for (const auto& [pattern, text] : cases) {
        EXPECT_FALSE(DatePattern(pattern).read(text).has_value()) << QStringView(text).toString().toStdString();
    }
}

// A date the pattern reads is one it can write and read again: carries that
// leave the years 1 to 999999 are refused as the years themselves are.
TEST(DatePattern, ReadsOnlyDatesItWritesBackTheSame) {
    const DatePattern pattern(u"yyyy-MM-dd H:mm:ss");
    const std::pair<const char16_t*, bool> cases[] = {
        {u"999999-12-31 23:59:59", true}, {u"999999-12-31 23:60:00", false}, {u"999999-12-32 0:00:00", false},
        {u"999999-13-01 0:00:00", false}, {u"0001-01-01 0:00:00", true},     {u"0001-01-00 0:00:00", false},
    };
    for (const auto& [text, readable] : cases) {
        const std::string name = QStringView(text).toString().toStdString();
        const std::optional<CivilDateTime> read = pattern.readCivil(text);
        ASSERT_EQ(read.has_value(), readable) << name;
        if (read) {
            const std::optional<CivilDateTime> again = pattern.readCivil(pattern.write(*read));
            ASSERT_TRUE(again.has_value()) << name;
            EXPECT_TRUE(again->sameDay(*read) && again->secondOfDay == read->secondOfDay) << name;
        }
    }
}

// Reading through a memo of the last date part must give what reading each
// text afresh gives, whatever the order: carries, odd dates, failures between.
TEST(DatePattern, ReadsTheSameThroughADayMemo) {
    const char16_t* const texts[] = {
        u"2023/10/7 24:30",
        u"2023/10/7 20:00",
        u"2023/10/7 20:01",
        u"2023/10/7 23:59",
        u"2023/10/7 0:75",
        u"2023/10/7 x",
        u"2023/10/7 9",
        u"2023/10/7 9:05",
        u"2023/10/8 0:00",
        u"2023/10/08 0:01",
        u"2023/10/8 1:00",
        u"2023/2/30 1:00",
        u"2023/2/30 23:00",
        u"2023/2/30 48:00",
        u"2023/10/7",
        u"2023/10/7 ",
        u"2023/10/7 1:00",
        u"2023/10/77 1:00",
        u"合計",
        u"2023/13/1 0:00",
        u"2023/13/1 5:00",
        u"7/20:00",
        u"7/9:05",
        u"8/9:05",
        u"17/9:05",
        u"2023/10/7 0:00",
        u"2023/10/7 23:75",
        u"2023/10/7 24:30",
        u"2023/10/7 9:60",
        u"2023/10/7 19:5",
    };
    const auto shown = [](const std::optional<CivilDateTime>& value) {
        return value ? QStringLiteral("%1-%2-%3 +%4s")
                           .arg(value->year)
                           .arg(value->month)
                           .arg(value->day)
                           .arg(value->secondOfDay)
                     : QStringLiteral("none");
    };
    for (const char16_t* pattern : {u"yyyy/M/d H:mm", u"yyyy-MM-dd HH:mm:ss", u"H:mm", u"yyyy/M/d", u"d/H:mm"}) {
        const DatePattern reader(pattern);
        DatePattern::DayMemo memo;
        for (const char16_t* text : texts) {
            // The memo reads bytes; UTF-8 reads as its characters do.
            const QByteArray bytes = QStringView(text).toUtf8();
            if (const std::optional<int> secondOfDay = reader.readTimeOnMemoDay(bytes, memo)) {
                const CivilDateTime& day = memo.day();
                EXPECT_EQ(shown(CivilDateTime{day.year, day.month, day.day, *secondOfDay}),
                          shown(reader.readCivil(text)))
                    << QStringView(pattern).toString().toStdString() << " reading the time of "
                    << QStringView(text).toString().toStdString();
            }
            EXPECT_EQ(shown(reader.readCivil(bytes)), shown(reader.readCivil(text)))
                << QStringView(pattern).toString().toStdString() << " reading bytes of "
                << QStringView(text).toString().toStdString();
            EXPECT_EQ(shown(reader.readCivil(bytes, memo)), shown(reader.readCivil(text)))
                << QStringView(pattern).toString().toStdString() << " reading "
                << QStringView(text).toString().toStdString();
        }
    }
}

TEST(DatePattern, WritesEachFieldPaddedToItsLetterCount) {
    const QDateTime value(QDate(2023, 10, 7), QTime(5, 3, 9));
    EXPECT_EQ(DatePattern(u"yyyy/MM/dd HH:mm").write(value), QStringLiteral("2023/10/07 05:03"));
    EXPECT_EQ(DatePattern(u"yyyy/M/d H:mm").write(value), QStringLiteral("2023/10/7 5:03"));
    EXPECT_EQ(DatePattern(u"yyyy/MM/dd H:mm:ss").write(value), QStringLiteral("2023/10/07 5:03:09"));
    EXPECT_EQ(DatePattern(u"HHmm").write(value), QStringLiteral("0503"));
    EXPECT_EQ(DatePattern(u"yyyy").write(QDateTime(QDate(999, 1, 1), QTime(0, 0))), QStringLiteral("0999"));
}

// Sets the zone of the process for a while and loads it into the C library,
// then puts back the one before.
class ZoneGuard {
public:
    explicit ZoneGuard(const char* zone) {
        qputenv("TZ", zone);
        tzset();
    }
    ~ZoneGuard() {
        if (saved.isNull()) {
            qunsetenv("TZ");
        } else {
            qputenv("TZ", saved);
        }
        tzset();
    }
    ZoneGuard(const ZoneGuard&) = delete;
    ZoneGuard& operator=(const ZoneGuard&) = delete;

private:
    QByteArray saved = qgetenv("TZ");
};

// The midnights kept per day must give the zone's own answer minute by minute
// on the days the clocks change, the days around them and days far from them:
// at 2:00 and 3:00 in Berlin, at midnight in São Paulo, whose days then
// began at 1:00 or ended at 23:00 twice, and at 1:00 in Havana, whose 00:00
// to 01:00 then came twice.
TEST(LocalInstants, AgreesWithTheTimeZoneAcrossClockChanges) {
    const struct {
        const char* zone;
        // A summer noon and its offset, to see that the zone took effect.
        QDate summerDay;
        int summerOffset;
        std::vector<QDate> days;
    } cases[] = {
        {"Europe/Berlin",
         QDate(2023, 7, 1),
         7200,
         {QDate(2023, 1, 15), QDate(2023, 3, 25), QDate(2023, 3, 26), QDate(2023, 3, 27), QDate(2023, 7, 1),
          QDate(2023, 10, 28), QDate(2023, 10, 29), QDate(2023, 10, 30)}},
        {"America/Sao_Paulo",
         QDate(2019, 1, 1),
         -7200,
         {QDate(2018, 11, 3), QDate(2018, 11, 4), QDate(2018, 11, 5), QDate(2019, 2, 16), QDate(2019, 2, 17)}},
        {"America/Havana",
         QDate(2023, 7, 1),
         -14400,
         {QDate(2023, 3, 12), QDate(2023, 3, 13), QDate(2023, 11, 5), QDate(2023, 11, 6)}},
    };
    for (const auto& [zoneName, summerDay, summerOffset, days] : cases) {
        const ZoneGuard zone(zoneName);
        if (QDateTime(summerDay, QTime(12, 0)).offsetFromUtc() != summerOffset) {
            GTEST_SKIP() << "the local zone cannot be switched to " << zoneName << " here";
        }
        LocalInstants instants;
        for (const QDate day : days) {
            for (int minute = 0; minute < 24 * 60; ++minute) {
                const CivilDateTime civil = CivilDateTime::of(day, minute * 60);
                ASSERT_EQ(instants.msecs(civil), civil.toLocal().toMSecsSinceEpoch())
                    << zoneName << " " << day.toString(Qt::ISODate).toStdString() << " minute " << minute;
            }
        }
    }
}

// The C library keeps the zone it loaded last until it is told to reload it,
// and nothing says that anyone did since the zone changed.
TEST(LocalInstants, ReloadsTheZoneItself) {
    const ZoneGuard berlin("Europe/Berlin");
    if (QDateTime(QDate(2023, 7, 1), QTime(12, 0)).offsetFromUtc() != 7200) {
        GTEST_SKIP() << "the local zone cannot be switched to Europe/Berlin here";
    }
    const ZoneGuard utc("UTC");
    qputenv("TZ", "Europe/Berlin");
    LocalInstants instants;
    // Midnight of 2023-07-01 in Berlin, two hours ahead of UTC.
    EXPECT_EQ(instants.msecs(CivilDateTime::of(QDate(2023, 7, 1), 0)),
              QDateTime(QDate(2023, 6, 30), QTime(22, 0), Qt::UTC).toMSecsSinceEpoch());
}

}  // namespace
}  // namespace nocturna
