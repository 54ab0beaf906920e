#include "app/documents/sleep_log_files.h"

#include "app/documents/files_in_folder.h"
#include "app/documents/folder_not_found.h"
#include "app/documents/logged_name.h"

#include <QDir>

#include <stdexcept>

namespace nocturna {

QList<SleepLogFile> listSleepLogFiles(const Platform& platform, const QString& logFolder) {
    const QDir root(logFolder);
    if (!root.exists() || !root.isReadable()) {
        const std::string message = QStringLiteral("cannot list the log folder %1: it does not exist or cannot be read")
                                        .arg(logFolder)
                                        .toStdString();
        if (!root.exists()) {
            throw FolderNotFoundError(message);
        }
        throw std::runtime_error(message);
    }
    QList<SleepLogFile> files;
    for (const QString& subName : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::NoSort)) {
        if (!subName.endsWith(QStringLiteral("_NemuriScan"))) {
            continue;
        }
        const QString subListed = platform.join(logFolder, subName);
        for (const FoundFile& file : filesEndingWith(platform, root.filePath(subName), QStringLiteral(".csv"))) {
            files.append({file.path, loggedName(platform.join(subListed, file.name)), subName + '/' + file.name});
        }
    }
    return files;
}

QStringList sleepLogKeys(const QList<SleepLogFile>& files) {
    QStringList keys;
    keys.reserve(files.size());
    for (const SleepLogFile& file : files) {
        keys.append(file.key);
    }
    return keys;
}

}  // namespace nocturna
