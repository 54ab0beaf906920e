#pragma once

#include <QString>

namespace nocturna {

// One sleep-log file of a listing: the key under which it is recorded once
// sent ("<sub-folder>/<file>", exactly as named), and the log folder it lies
// in, as opened and as the log writes it. The folder's texts are shared by
// every file of a listing, so that a listing of years of files holds little
// more than their keys; the paths are put together when they are used.
struct SleepLogFile {
    // The log folder as a QDir holds it: '/' between names.
    QString folder;
    // The log folder as the platform writes it, ending with its separator.
    QString listedFolder;
    QString key;

    // Where the file is, to open it.
    QString path() const;
    // How the log names it, with the platform's separators and control
    // characters escaped.
    QString listedPath() const;
};

}  // namespace nocturna
