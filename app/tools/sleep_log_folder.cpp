/*
 * Collects the CSV files from the log folder's direct subfolders whose names end in "_NemuriScan",
 * hidden ones included. Each entry carries the path to open, a name for the log and a path
 * relative to the log folder.
 */
#include "app/tools/sleep_log_folder.h"

#include "app/platform/seams.h"
#include "app/tools/logged_name.h"
#include "app/tools/sensor_folder.h"

#include <QDir>

#include <stdexcept>

namespace nocturna {

QList<SleepLogFile> listSleepLogFiles(const QString& logFolder) {
    const QDir root(logFolder);
    if (!root.exists() || !root.isReadable()) {
        throw std::runtime_error(QStringLiteral("cannot list the log folder %1: it does not exist or cannot be read")
                                     .arg(logFolder)
                                     .toStdString());
    }
    const Platform& platform = Seams::platform();
    QList<SleepLogFile> files;
    // NoSort leaves the subfolders in whatever order the file system gives, so callers must not
    // rely on the order of the list.
    for (const QString& subName : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::NoSort)) {
        if (!subName.endsWith(QStringLiteral("_NemuriScan"))) {
            continue;
        }
        const QString subListed = platform.join(logFolder, subName);
        for (const FoundFile& file : filesEndingWith(root.filePath(subName), QStringLiteral(".csv"))) {
            files.append({file.path, loggedName(platform.join(subListed, file.name)), subName + '/' + file.name});
        }
    }
    return files;
}

}  // namespace nocturna
