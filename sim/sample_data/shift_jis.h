#pragma once

#include <QByteArray>
#include <QString>

namespace nocturna::sim {

// Encodes text as Shift_JIS, the encoding of the sensor system's exports. Throws
// std::invalid_argument when a character has no Shift_JIS form, so no sample file ever
// carries a replacement byte.
QByteArray toShiftJis(const QString& text);

}  // namespace nocturna::sim
