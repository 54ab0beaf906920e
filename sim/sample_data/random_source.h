#pragma once

#include <cstdint>
#include <random>

namespace nocturna::sim {

// Derives an independent seed for one part of the sample data (a sensor, a day, ...), so
// that changing one count (days, files) does not reshuffle everything else.
std::uint64_t mixSeed(std::uint64_t seed, std::uint64_t part, std::uint64_t subPart = 0);

// Deterministic random numbers. The engine's output is fixed by the standard; the standard
// distributions are not, so the few draws we need are made here.
class RandomSource {
public:
    explicit RandomSource(std::uint64_t seed);

    // A whole number from low to high, both included.
    int between(int low, int high);
    // True in about `chance` of 100 draws.
    bool percent(int chance);

private:
    std::mt19937_64 engine_;
};

}  // namespace nocturna::sim
