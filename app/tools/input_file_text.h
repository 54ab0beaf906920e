#pragma once

#include <QByteArray>
#include <QString>

namespace nocturna {

// The sensor system writes its files in UTF-8 or Shift_JIS. Decodes the
// bytes as UTF-8, rejecting malformed input; failing that, prints
// `fallbackNotice` on the console and decodes them as Shift_JIS.
QString decodeSensorText(const QByteArray& bytes, const QString& fallbackNotice);

// Reads a whole XML file of the sensor system and decodes it as above,
// without a leading byte-order mark. Throws
// when the file cannot be read.
QString readSensorFile(const QString& path, const QString& fallbackNotice);

}  // namespace nocturna
