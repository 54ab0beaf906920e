/*
 * Turns the raw bytes of a sensor file into text. readSensorFile loads the whole file and passes
 * it to decodeSensorText, which uses the sleep-log decoder with Shift_JIS as the fallback.
 */
#include "app/tools/input_file_text.h"

#include "app/platform/console.h"
#include "app/platform/shift_jis.h"
#include "app/tools/sleep_log/sleep_log_reader.h"

#include <QFile>

#include <stdexcept>

namespace nocturna {

QString decodeSensorText(const QByteArray& bytes, const QString& fallbackNotice) {
    SleepLogText decoded = decodeSleepLog(bytes, decodeShiftJisReplacingInvalid);
    if (decoded.fromShiftJis) {
        printConsoleLine(fallbackNotice);
    }
    // A byte-order mark is no part of an XML document's content.
    if (decoded.text.startsWith(QChar(0xFEFF))) {
        // Removes one mark only, and only at the very start.
        decoded.text.remove(0, 1);
    }
    // A member of a local is not moved implicitly, so without std::move the string would be
    // copied.
    return std::move(decoded.text);
}

QString readSensorFile(const QString& path, const QString& fallbackNotice) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw std::runtime_error(QStringLiteral("cannot read %1: %2").arg(path, file.errorString()).toStdString());
    }
    return decodeSensorText(file.readAll(), fallbackNotice);
}

}  // namespace nocturna
