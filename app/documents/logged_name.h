#pragma once

#include <QString>

namespace nocturna {

// A file name, path or message as it may stand in one line of a log entry:
// control characters are written as escapes ("\n", "\r", "\t", "\x1b"), so a
// name cannot start a line of its own and pass for another entry.
QString loggedName(const QString& text);

}  // namespace nocturna
