/*
 * Reads a sleep log and turns its bytes into text, trying UTF-8 first and Shift_JIS second. File
 * errors become a SleepLogError with the path.
 */
#include "app/tools/sleep_log/sleep_log_reader.h"

#include "app/tools/sleep_log/sleep_log_error.h"

#include <QFile>
#include <QStringDecoder>

namespace nocturna {

SleepLogText decodeSleepLog(QByteArrayView bytes) {
    // Stateless: a sequence cut off at the end is malformed, not pending.
    QStringDecoder utf8(QStringConverter::Utf8,
                        QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
    // Malformed bytes only set the error flag here. The Shift_JIS bytes 93 FA, for example, cannot
    // start a UTF-8 character, so this text is dropped and the whole buffer decoded again.
    QString text = utf8.decode(bytes);
    if (!utf8.hasError()) {
        return {std::move(text), false};
    }
    QStringDecoder shiftJis("Shift_JIS", QStringConverter::Flag::Stateless);
    if (!shiftJis.isValid()) {
        throw std::runtime_error("this Qt build has no Shift_JIS decoder");
    }
    return {shiftJis.decode(bytes), true};
}

SleepLogText readSleepLogText(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw SleepLogError(path, QStringLiteral("cannot be opened: ") + file.errorString());
    }
    const QByteArray bytes = file.readAll();
    // readAll gives an empty array both for an empty file and for a failed read; only the error
    // state tells them apart.
    if (file.error() != QFileDevice::NoError) {
        throw SleepLogError(path, QStringLiteral("cannot be read: ") + file.errorString());
    }
    return decodeSleepLog(bytes);
}

}  // namespace nocturna
