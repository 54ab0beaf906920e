#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <optional>

namespace nocturna {

// Shift_JIS as the sensor system writes it: Windows' code page 932, with the
// same result on every system (the Windows API on Windows, Qt's converter
// elsewhere). Throws std::runtime_error when this build has no converter.

// The text, or nothing when a byte sequence is not Shift_JIS: a first byte
// of a pair without its second, a pair that names no character, a byte that
// is none.
std::optional<QString> decodeShiftJis(QByteArrayView bytes);

// The text, with U+FFFD for each byte sequence that is not Shift_JIS.
QString decodeShiftJisReplacingInvalid(QByteArrayView bytes);

// The bytes, or nothing when a character has no Shift_JIS form (none is
// replaced by a look-alike).
std::optional<QByteArray> encodeShiftJis(QStringView text);

}  // namespace nocturna
