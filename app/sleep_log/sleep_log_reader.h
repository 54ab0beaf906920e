#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace nocturna {

struct SleepLogText {
    QString text;
    // The bytes were not valid UTF-8 and were read as Shift_JIS.
    bool fromShiftJis = false;
};

// Shift_JIS bytes as text, each byte sequence that is not Shift_JIS read as
// U+FFFD. The program passes the platform's own conversion (on Windows the
// system's code page 932, which this Qt cannot do there).
using ShiftJisDecoder = QString (*)(QByteArrayView bytes);

// UTF-8 when the bytes are valid UTF-8 throughout (a byte order mark is kept
// as a character), else Shift_JIS read by `decodeShiftJis`.
SleepLogText decodeSleepLog(QByteArrayView bytes, ShiftJisDecoder decodeShiftJis);

// The whole file's bytes. Throws SleepLogError when it cannot be read.
QByteArray readSleepLogBytes(const QString& path);

// The whole file, decoded as above. Throws SleepLogError when it cannot be read.
SleepLogText readSleepLogText(const QString& path, ShiftJisDecoder decodeShiftJis);

}  // namespace nocturna
