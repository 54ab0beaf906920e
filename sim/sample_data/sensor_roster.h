#pragma once

#include <QString>
#include <cstdint>
#include <vector>

namespace nocturna::sim {

// The analysis parameters the stand-in cloud returns for one sensor, as texts on the wire.
struct StaticsParams {
    QString startTime = QStringLiteral("2000");
    QString endTime = QStringLiteral("0600");
    QString awakhalfTime = QStringLiteral("10");
    QString analysisTime = QStringLiteral("0800");
    QString analysisKnd = QStringLiteral("02");
};

// One bed sensor of the sample facility.
struct SensorInfo {
    QString serial;
    QString name;  // the resident's name
    QString memo;  // room and care note, sometimes empty
    StaticsParams params;
};

// `count` sensors with unique serial numbers, Japanese names and a mix of analysis kinds:
// about one in ten "00", four in ten "01", the rest "02", each kind present from three
// sensors on; some sensors get their own night window.
std::vector<SensorInfo> makeSensors(int count, std::uint64_t seed);

}  // namespace nocturna::sim
