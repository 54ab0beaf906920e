#pragma once

#include <QString>

namespace nocturna {

// One diagnostic line on standard output (UTF-8), flushed at once.
void printConsoleLine(const QString& line);

}  // namespace nocturna
