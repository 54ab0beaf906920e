/*
 * Reads the sensors' serial number, name and memo from a state-info XML text. A single pass over
 * the stream tracks the element depth: the root is at 1, each element at 2 is a sensor whatever
 * its name, and the fields are at 3. The result is all or nothing, since an error anywhere
 * discards the sensors already read.
 */
#include "app/tools/state_document.h"

#include <QXmlStreamReader>

namespace nocturna {
namespace {

// Deeper than any state file the sensor system writes; a file nested further
// is refused rather than read.
constexpr int deepestElement = 64;

// Blank text between elements, such as indentation, is dropped, but a CDATA section counts even
// when it is blank.
bool keepsText(const QXmlStreamReader& reader) { return reader.isCDATA() || !reader.text().trimmed().isEmpty(); }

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
    QXmlStreamReader reader(text);
    reader.setNamespaceProcessing(false);
    std::vector<SensorFields> sensors;
    // Points into the last sensor of the vector. It is cleared when the depth 3 element ends,
    // before the next sensor can make the vector grow and move its elements.
    std::optional<QString>* field = nullptr;
    QString rootName;
    int depth = 0;
    int documentTypes = 0;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
            case QXmlStreamReader::StartElement:
                if (++depth > deepestElement) {
                    return std::nullopt;
                }
                if (depth == 1) {
                    rootName = reader.qualifiedName().toString();
                } else if (depth == 2) {
                    sensors.emplace_back();
                } else if (depth == 3) {
                    // The last of repeated fields wins, as it always did.
                    field = fieldNamed(sensors.back(), reader.qualifiedName());
                    // An empty element such as <Memo/> thus gives an empty string, while a missing
                    // one stays without a value.
                    if (field) {
                        *field = QString();
                    }
                }
                break;
            case QXmlStreamReader::EndElement:
                if (depth == 3) {
                    field = nullptr;
                }
                --depth;
                break;
            case QXmlStreamReader::Characters:
                if (field && keepsText(reader)) {
                    **field += reader.text();
                }
                break;
            case QXmlStreamReader::DTD:
                if (++documentTypes > 1) {
                    return std::nullopt;
                }
                break;
            default:
                break;
        }
    }
    // A root without children passes this test and gives an empty list, which is not the same as
    // no value.
    if (reader.hasError() || rootName != QLatin1String("NemuriScanStateInfo")) {
        return std::nullopt;
    }
    return sensors;
}

}  // namespace nocturna
