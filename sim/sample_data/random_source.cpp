/*
 * Draws repeatable whole numbers from a seeded engine and mixes seeds for the separate parts of
 * the data.
 */
#include "sim/sample_data/random_source.h"

#include <stdexcept>
#include <string>

namespace nocturna::sim {

namespace {

std::uint64_t splitMix(std::uint64_t value) {
    value += 0x9E3779B97F4A7C15ULL;
    value = (value ^ (value >> 30)) * 0xBF58476D1CE4E5B9ULL;
    value = (value ^ (value >> 27)) * 0x94D049BB133111EBULL;
    return value ^ (value >> 31);
}

}  // namespace

std::uint64_t mixSeed(std::uint64_t seed, std::uint64_t part, std::uint64_t subPart) {
    return splitMix(splitMix(splitMix(seed) ^ part) ^ subPart);
}

RandomSource::RandomSource(std::uint64_t seed) : engine_(seed) {}

int RandomSource::between(int low, int high) {
    if (high < low) {
        throw std::invalid_argument("random range is empty: " + std::to_string(low) + " to " + std::to_string(high));
    }
    // Computed in 64 bits because the span of the full int range, 2^32, overflows int. between(1,
    // 6) has span 6, so a draw of 13 returns 1 + 1 = 2.
    const auto span = static_cast<std::uint64_t>(static_cast<std::int64_t>(high) - low) + 1;
    return static_cast<int>(low + static_cast<std::int64_t>(engine_() % span));
}

// percent(15) is true for the draws 0 to 14; 0 is never true and 100 always.
bool RandomSource::percent(int chance) { return between(0, 99) < chance; }

}  // namespace nocturna::sim
