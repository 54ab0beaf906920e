/*
 * Writes the roster as XML, one Sensor element per entry in roster order; shiftJisXmlDocument
 * supplies the declaration, the indentation and the encoding.
 */
#include "sim/sample_data/state_document.h"

#include "sim/sample_data/xml_document.h"

namespace nocturna::sim {

QByteArray stateDocument(const std::vector<SensorInfo>& sensors) {
    return shiftJisXmlDocument([&](QXmlStreamWriter& writer) {
        writer.writeStartElement(QStringLiteral("NemuriScanStateInfo"));
        for (const SensorInfo& sensor : sensors) {
            writer.writeStartElement(QStringLiteral("Sensor"));
            writer.writeTextElement(QStringLiteral("SerialNumber"), sensor.serial);
            writer.writeTextElement(QStringLiteral("Name"), sensor.name);
            // An empty memo still gets its element, so every Sensor has the same three children.
            writer.writeTextElement(QStringLiteral("Memo"), sensor.memo);
            writer.writeEndElement();
        }
        writer.writeEndElement();
    });
}

}  // namespace nocturna::sim
