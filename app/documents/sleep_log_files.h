#pragma once

#include "app/platform/platform.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace nocturna {

// One sleep-log file: where it is, how the log names it (control characters
// escaped), and the key under which it is recorded once sent
// ("<sub-folder>/<file>", exactly as named).
struct SleepLogFile {
    QString path;
    QString listedPath;
    QString key;
};

// The ".csv" files of the "_NemuriScan" sub-folders of the log folder, in
// the order the file system lists them; nothing else is looked at. Throws
// when a folder cannot be listed.
QList<SleepLogFile> listSleepLogFiles(const Platform& platform, const QString& logFolder);

// The record keys of the files, in their order.
QStringList sleepLogKeys(const QList<SleepLogFile>& files);

}  // namespace nocturna
