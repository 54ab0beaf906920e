#pragma once

#include "app/documents/sleep_log_file.h"

#include <QChar>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

namespace nocturna {

class SleepLogListingMemo;

// The ".csv" files of the "_NemuriScan" sub-folders of the log folder, in
// the order the file system lists them, listed with `pathSeparator` as the
// platform writes paths;
// nothing else is looked at. Files the memo holds as settled are left out. A
// folder whose time has not moved since the memo kept its listing is not
// read again; `now` is the passes' clock, for the memo's full walks. Throws
// when a folder cannot be listed.
QList<SleepLogFile> listSleepLogFiles(QChar pathSeparator, const QString& logFolder, SleepLogListingMemo& memo,
                                      const QDateTime& now);

// The record keys of the files, in their order.
QStringList sleepLogKeys(const QList<SleepLogFile>& files);

}  // namespace nocturna
