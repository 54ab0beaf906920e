#pragma once

#include <QString>

namespace nocturna {

struct Runtime;

// The support file saved without a window (--save-support-file): `target`
// is a folder, which receives a file named as the menu names it, or the
// zip file's own path. Nothing is logged and no folder is created or
// tidied: the file shows the machine as it is. Prints the path written on
// standard output and yields 0, or prints why on standard error and yields 1.
int saveSupportFileFromCommandLine(Runtime& runtime, QString target);

}  // namespace nocturna
