#pragma once

#include <QByteArray>
#include <QString>

namespace nocturna {

// A whole XML file of the sensor system, which it writes in UTF-8 or
// Shift_JIS: decoded as UTF-8, rejecting malformed input, failing that as
// Shift_JIS, without a leading byte-order mark, and whether it was read as Shift_JIS. Prints nothing, so
// that it may run on a worker. Throws when the file cannot be read.
struct SensorText {
    QString text;
    bool fromShiftJis = false;
};
SensorText readSensorText(const QString& path);

// The same, printing `fallbackNotice` when the file was read as Shift_JIS.
QString readSensorFile(const QString& path, const QString& fallbackNotice);

}  // namespace nocturna
