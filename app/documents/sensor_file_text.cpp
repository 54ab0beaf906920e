/*
 * Loads a sensor file whole and decodes it to text. readSensorText does the work without console
 * output; readSensorFile adds the notice on top of it.
 */
#include "app/documents/sensor_file_text.h"

#include "app/platform/console.h"
#include "app/sleep_log/sleep_log_reader.h"
#include "app/text/shift_jis.h"

#include <QFile>

#include <stdexcept>

namespace nocturna {

namespace {

SensorText decodedSensorText(const QByteArray& bytes) {
    SleepLogText decoded = decodeSleepLog(bytes, decodeShiftJisReplacingInvalid);
    // A byte-order mark is no part of an XML document's content.
    if (decoded.text.startsWith(QChar(0xFEFF))) {
        // Removed after decoding, when the mark is a single character; left in, it would stand
        // before the root element.
        decoded.text.remove(0, 1);
    }
    return {std::move(decoded.text), decoded.fromShiftJis};
}

}  // namespace

SensorText readSensorText(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw std::runtime_error(QStringLiteral("cannot read %1: %2").arg(path, file.errorString()).toStdString());
    }
    return decodedSensorText(file.readAll());
}

QString readSensorFile(const QString& path, const QString& fallbackNotice) {
    SensorText read = readSensorText(path);
    if (read.fromShiftJis) {
        printConsoleLine(fallbackNotice);
    }
    // The explicit move is needed because a member of a local variable is otherwise copied on
    // return.
    return std::move(read.text);
}

}  // namespace nocturna
