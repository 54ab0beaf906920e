#include "sim/sample_data/xml_document.h"

#include "sim/sample_data/shift_jis.h"

namespace nocturna::sim {

QByteArray shiftJisXmlDocument(const std::function<void(QXmlStreamWriter&)>& writeBody) {
    // The writer only declares an encoding when it writes to a device, and then always
    // UTF-8; the declaration is written here so that it names the encoding really used.
    QString text = QStringLiteral("<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>");
    QXmlStreamWriter writer(&text);
    writer.setAutoFormatting(true);
    writer.setAutoFormattingIndent(2);
    writeBody(writer);
    writer.writeEndDocument();
    return toShiftJis(text);
}

}  // namespace nocturna::sim
