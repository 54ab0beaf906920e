#pragma once

#include "app/tools/sleep_log/sleep_log.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace nocturna {

struct SleepLogText {
    QString text;
    // The bytes were not valid UTF-8 and were read as Shift_JIS.
    bool fromShiftJis = false;
};

// UTF-8 when the bytes are valid UTF-8 throughout (a byte order mark is kept
// as a character), else Shift_JIS.
SleepLogText decodeSleepLog(QByteArrayView bytes);

// The whole file, decoded. Throws SleepLogError when it cannot be read.
SleepLogText readSleepLogText(const QString& path);

}  // namespace nocturna
