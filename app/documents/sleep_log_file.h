#pragma once

#include <QString>

namespace nocturna {

// One sleep-log file: where it is, how the log names it (control characters
// escaped), and the key under which it is recorded once sent
// ("<sub-folder>/<file>", exactly as named).
struct SleepLogFile {
    QString path;
    QString listedPath;
    QString key;
};

}  // namespace nocturna
