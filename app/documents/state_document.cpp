#include "app/documents/state_document.h"

#include "app/documents/sensor_document_walk.h"

namespace nocturna {
namespace {

// Deeper than any state file the sensor system writes; a file nested further
// is refused rather than read.
constexpr int deepestElement = 64;

std::optional<QString>* fieldNamed(SensorFields& sensor, QStringView name) {
    if (name == QLatin1String("SerialNumber")) {
        return &sensor.serialNumber;
    }
    if (name == QLatin1String("Name")) {
        return &sensor.name;
    }
    if (name == QLatin1String("Memo")) {
        return &sensor.memo;
    }
    return nullptr;
}

}  // namespace

std::optional<std::vector<SensorFields>> readSensors(const QString& text) {
    std::vector<SensorFields> sensors;
    std::optional<QString>* field = nullptr;
    const bool read = walkSensorDocument(
        text, QLatin1String("NemuriScanStateInfo"), deepestElement,
        [&](int depth, QStringView name) {
            if (depth == 2) {
                sensors.emplace_back();
            } else if (depth == 3) {
                // The last of repeated fields wins, as it always did.
                field = fieldNamed(sensors.back(), name);
                if (field) {
                    *field = QString();
                }
            }
        },
        [&](int depth) {
            if (depth == 3) {
                field = nullptr;
            }
        },
        [&](int, QStringView characters) {
            if (field) {
                **field += characters;
            }
        });
    if (!read) {
        return std::nullopt;
    }
    return sensors;
}

}  // namespace nocturna
