#pragma once

#include <cstdint>
#include <vector>

#include "sim/sample_data/random_source.h"

namespace nocturna::sim {

// Bed states as the sensor system writes them.
enum class BedState : std::uint8_t { OutOfBed = 0, AwakeInBed = 1, Asleep = 2, Unsettled = 3 };

struct MinuteSample {
    BedState state = BedState::OutOfBed;
    std::uint16_t count = 0;  // activity count of that minute
};

// A day of the sensor system runs from noon to noon: a sleep log's period starts and ends at
// 12:00, so one night never straddles two days.
inline constexpr int kMinutesPerDay = 24 * 60;

// Minutes from the day's noon to a clock time; times before noon belong to the next morning.
constexpr int minutesAfterNoon(int hour, int minute) {
    const int sinceNoon = hour * 60 + minute - 12 * 60;
    return sinceNoon < 0 ? sinceNoon + kMinutesPerDay : sinceNoon;
}

// Naps and rests in bed fall between 12:30 and 17:30; the night's first sleep minute comes
// after 18:00 and its last before the next noon. The daily summary relies on this to tell
// the night from the naps.
inline constexpr int kAfternoonEnd = minutesAfterNoon(17, 30);
inline constexpr int kEveningStart = minutesAfterNoon(18, 0);

// One noon-to-noon day of one resident: afternoon naps, going to bed in the evening, a night
// with short arousals, mid-sleep awakenings and trips out of bed, and getting up in the
// morning. Always holds exactly kMinutesPerDay samples and one night of sleep.
std::vector<MinuteSample> generateDay(RandomSource& random);

}  // namespace nocturna::sim
