#pragma once

#include <QByteArray>
#include <QString>
#include <QXmlStreamWriter>
#include <functional>

namespace nocturna::sim {

// Writes an XML document the way the sensor system stores it: Shift_JIS bytes with a
// declaration that says so. `writeBody` writes the root element.
QByteArray shiftJisXmlDocument(const std::function<void(QXmlStreamWriter&)>& writeBody);

}  // namespace nocturna::sim
