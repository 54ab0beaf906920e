#pragma once

#include "app/text/shift_jis.h"

#include <QByteArray>
#include <QString>

namespace nocturna::testing {

// Text in the bytes the sensor system writes. Throws when a character has no
// Shift_JIS form: the fixture's own mistake.
inline QByteArray shiftJis(const QString& text) { return encodeShiftJis(text).value(); }

}  // namespace nocturna::testing
