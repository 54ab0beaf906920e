/*
 * Invents a day of bed states minute by minute, then gives every minute an activity count that
 * suits its state. The day begins as entirely out of bed; afternoon stays, the night and perhaps a
 * morning rest are painted over that, and interruptions are painted into the finished block of
 * sleep. Later steps overwrite earlier ones, so their order matters. So does the order of the
 * random draws: adding or moving one changes the day that the same random sequence yields.
 */
#include "sim/sample_data/day_pattern.h"

#include <algorithm>
#include <utility>

namespace nocturna::sim {

namespace {

using States = std::vector<BedState>;

// The range is half open: the minute at `to` is left alone, and an empty range changes nothing.
void fill(States& states, int from, int to, BedState state) {
    std::fill(states.begin() + from, states.begin() + to, state);
}

// Awake in bed, now and then restless enough for the sensor to report state 3.
void fillAwakeInBed(States& states, int from, int to, RandomSource& random) {
    for (int minute = from; minute < to; ++minute) {
        states[static_cast<std::size_t>(minute)] = random.percent(3) ? BedState::Unsettled : BedState::AwakeInBed;
    }
}

// Places up to two stays in bed, naps or waking rests. Each starts 10 to 90 minutes after cursor,
// which moves to the end of the stay just placed, so two stays cannot overlap.
void fillAfternoon(States& states, RandomSource& random) {
    int cursor = minutesAfterNoon(12, 30);
    for (int event = 0; event < 2; ++event) {
        if (!random.percent(55)) {
            continue;
        }
        const int start = cursor + random.between(10, 90);
        if (random.percent(60)) {
            const int settle = random.between(2, 10);
            const int nap = random.between(15, 75);
            const int linger = random.between(2, 8);
            const int end = start + settle + nap + linger;
            // A stay that would run past 17:30 is dropped, not shortened, so no nap reaches the
            // hours that summarizeDay searches for the night. The first stay ends by minute 213 at
            // the latest and fits; a second one could reach minute 396, beyond the limit of 330.
            if (end > kAfternoonEnd) {
                return;
            }
            fillAwakeInBed(states, start, start + settle, random);
            fill(states, start + settle, start + settle + nap, BedState::Asleep);
            fillAwakeInBed(states, end - linger, end, random);
            cursor = end;
        } else {
            const int end = start + random.between(10, 45);
            if (end > kAfternoonEnd) {
                return;
            }
            fillAwakeInBed(states, start, end, random);
            cursor = end;
        }
    }
}

// The thresholds are cumulative: 25 percent of nights get no awakening, 35 percent one, 25 percent
// two and 15 percent three.
int awakeningCount(RandomSource& random) {
    const int draw = random.between(0, 99);
    if (draw < 25) {
        return 0;
    }
    if (draw < 60) {
        return 1;
    }
    return draw < 85 ? 2 : 3;
}

// Mid-sleep awakenings: lying awake for a while, or a trip out of bed (to the toilet).
// Each stays well inside the night so the first and last sleep minutes are kept.
void addAwakenings(States& states, int onset, int wake, RandomSource& random) {
    std::vector<std::pair<int, int>> placed;
    const int wanted = awakeningCount(random);
    // Clashing places use up attempts too, so a night may end up with fewer awakenings than
    // wanted.
    for (int attempt = 0; attempt < 10 && static_cast<int>(placed.size()) < wanted; ++attempt) {
        const bool outOfBed = random.percent(40);
        const int before = outOfBed ? random.between(1, 3) : 0;
        const int away = outOfBed ? random.between(3, 15) : 0;
        const int after = outOfBed ? random.between(1, 4) : random.between(3, 25);
        const int length = before + away + after;
        // Leaves at least 20 minutes of the night on either side. With wake at 1020 and a length
        // of 25, the latest start is 975 and the awakening ends by minute 1000.
        const int latest = wake - 20 - length;
        if (latest < onset + 20) {
            return;
        }
        const int start = random.between(onset + 20, latest);
        const int end = start + length;
        // Keeps 15 minutes or more between awakenings, so they stay separate episodes. One at 800
        // to 820 rules out another unless it starts at 835 or later, or ends by 785.
        const bool clashes = std::any_of(placed.begin(), placed.end(), [&](const auto& other) {
            return start < other.second + 15 && other.first < end + 15;
        });
        if (clashes) {
            continue;
        }
        placed.emplace_back(start, end);
        // When nobody leaves the bed, before and away are 0, so the first two fills are empty and
        // the last covers the whole awakening.
        fillAwakeInBed(states, start, start + before, random);
        fill(states, start + before, start + before + away, BedState::OutOfBed);
        fillAwakeInBed(states, start + before + away, end, random);
    }
}

// Single restless minutes that interrupt sleep without ending it.
void addArousals(States& states, int onset, int wake, RandomSource& random) {
    const int arousals = random.between(0, 6);
    for (int i = 0; i < arousals; ++i) {
        // The range leaves out the first and last sleep minutes, onset and wake - 1, so an arousal
        // cannot shift the borders of the night.
        const int minute = random.between(onset + 1, wake - 2);
        // Minutes already taken by an awakening are left alone; otherwise an arousal could split
        // one trip out of bed into two.
        if (states[static_cast<std::size_t>(minute)] == BedState::Asleep) {
            states[static_cast<std::size_t>(minute)] = random.percent(30) ? BedState::Unsettled : BedState::AwakeInBed;
        }
    }
}

// The ranges keep these times in order without further checks: onset is at most minute 730 and
// wake at least 1020, so the night spans 290 minutes or more.
void fillNight(States& states, RandomSource& random) {
    const int bedtime = random.between(minutesAfterNoon(20, 30), minutesAfterNoon(23, 30));
    const int onset = bedtime + random.between(4, 40);
    const int wake = random.between(minutesAfterNoon(5, 0), minutesAfterNoon(7, 30));
    const int rise = wake + random.between(3, 30);
    fillAwakeInBed(states, bedtime, onset, random);
    fill(states, onset, wake, BedState::Asleep);
    addAwakenings(states, onset, wake, random);
    addArousals(states, onset, wake, random);
    fillAwakeInBed(states, wake, rise, random);
    if (random.percent(25)) {
        // Getting up happens by minute 1200 and the rest begins at 1230 or later, so the two stay
        // apart and the rest is not counted as part of the night. It ends by minute 1410, inside
        // the day.
        const int rest = random.between(minutesAfterNoon(8, 30), minutesAfterNoon(10, 30));
        fillAwakeInBed(states, rest, rest + random.between(15, 60), random);
    }
}

// The ranges for lying awake and being unsettled overlap between 30 and 40, so a count alone does
// not reveal the state.
std::uint16_t activityCount(BedState state, RandomSource& random) {
    switch (state) {
        case BedState::Asleep:
            return static_cast<std::uint16_t>(random.percent(80) ? 0 : random.between(1, 3));
        case BedState::AwakeInBed:
            return static_cast<std::uint16_t>(random.between(2, 40));
        case BedState::Unsettled:
            return static_cast<std::uint16_t>(random.between(30, 120));
        case BedState::OutOfBed:
            break;
    }
    return 0;
}

}  // namespace

std::vector<MinuteSample> generateDay(RandomSource& random) {
    States states(kMinutesPerDay, BedState::OutOfBed);
    fillAfternoon(states, random);
    fillNight(states, random);
    std::vector<MinuteSample> samples;
    samples.reserve(states.size());
    // Counts are drawn only once all states are final, since the steps above may repaint a minute.
    for (const BedState state : states) {
        samples.push_back({state, activityCount(state, random)});
    }
    return samples;
}

}  // namespace nocturna::sim
