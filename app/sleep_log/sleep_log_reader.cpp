/*
 * Loads a sleep log and decodes it in two separate steps, which the last function chains. UTF-8 is
 * tried on all the bytes first, and a single malformed sequence hands the entire content to the
 * other decoder.
 */
#include "app/sleep_log/sleep_log_reader.h"

#include "app/sleep_log/sleep_log_error.h"

#include <QFile>
#include <QStringDecoder>

namespace nocturna {

SleepLogText decodeSleepLog(QByteArrayView bytes, ShiftJisDecoder decodeShiftJis) {
    // Stateless: a sequence cut off at the end is malformed, not pending.
    QStringDecoder utf8(QStringConverter::Utf8,
                        QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
    // The decoder converts only when its result becomes a QString, so the error state means
    // something only after this assignment.
    QString text = utf8.decode(bytes);
    if (!utf8.hasError()) {
        return {std::move(text), false};
    }
    return {decodeShiftJis(bytes), true};
}

QByteArray readSleepLogBytes(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw SleepLogError(path, QStringLiteral("cannot be opened: ") + file.errorString());
    }
    QByteArray bytes = file.readAll();
    // A failed read can still return some bytes, so the error is asked for separately.
    if (file.error() != QFileDevice::NoError) {
        throw SleepLogError(path, QStringLiteral("cannot be read: ") + file.errorString());
    }
    return bytes;
}

SleepLogText readSleepLogText(const QString& path, ShiftJisDecoder decodeShiftJis) {
    return decodeSleepLog(readSleepLogBytes(path), decodeShiftJis);
}

}  // namespace nocturna
