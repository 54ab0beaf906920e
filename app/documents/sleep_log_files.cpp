/*
 * Lists the .csv files in the "_NemuriScan" sub-folders of the log folder, asking a memo first so
 * that folders with an unchanged modification time need not be listed again. The sub-folder names
 * and the files of each sub-folder are remembered separately. For each folder the order is fixed:
 * read the clock, read the folder's time, ask the memo, and only then list and store.
 */
#include "app/documents/sleep_log_files.h"

#include "app/documents/files_in_folder.h"
#include "app/documents/folder_not_found.h"
#include "app/documents/sleep_log_listing_memo.h"

#include <QDir>
#include <QFileInfo>

#include <stdexcept>

namespace nocturna {

namespace {

QStringList nemuriScanSubFolders(const QDir& root) {
    QStringList names;
    for (const QString& name : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::NoSort)) {
        if (name.endsWith(QStringLiteral("_NemuriScan"))) {
            names.append(name);
        }
    }
    return names;
}

QList<SleepLogFile> filesOfSubFolder(const QDir& root, const QString& listedFolder, const QString& subName) {
    const QString folder = root.path();
    QList<SleepLogFile> files;
    // Throws if the sub-folder has gone or cannot be read, which ends the whole listing instead of
    // leaving its files out.
    for (const QString& name : fileNamesEndingWith(root.filePath(subName), QStringLiteral(".csv"))) {
        files.append({folder, listedFolder, subName + '/' + name});
    }
    return files;
}

}  // namespace

QList<SleepLogFile> listSleepLogFiles(QChar pathSeparator, const QString& logFolder, SleepLogListingMemo& memo,
                                      const QDateTime& now) {
    const QDir root(logFolder);
    // Without this check a missing folder would look like one without logs.
    if (!root.exists() || !root.isReadable()) {
        const std::string message = QStringLiteral("cannot list the log folder %1: it does not exist or cannot be read")
                                        .arg(logFolder)
                                        .toStdString();
        if (!root.exists()) {
            throw FolderNotFoundError(message);
        }
        throw std::runtime_error(message);
    }
    memo.beginListing(logFolder, now);
    // Folder times are the file system's, so they are compared with the real
    // clock, read before each folder's time so that a change made while it is
    // listed moves its time past the listing.
    QDateTime listedAt = QDateTime::currentDateTimeUtc();
    const QDateTime rootModified = QFileInfo(logFolder).lastModified();
    QStringList subNames;
    if (std::optional<QStringList> kept = memo.subFolderNames(rootModified)) {
        subNames = std::move(*kept);
    } else {
        subNames = nemuriScanSubFolders(root);
        memo.keepSubFolderNames(subNames, rootModified, listedAt);
    }
    // SleepLogFile::listedPath takes the separator from the last character of this text, so it has
    // to end with one.
    const QString listedFolder = logFolder + pathSeparator;
    QList<SleepLogFile> files;
    for (const QString& subName : subNames) {
        listedAt = QDateTime::currentDateTimeUtc();
        // Checked even when the root is unchanged, since a file added to a sub-folder alters that
        // folder's time and not the root's.
        const QDateTime subModified = QFileInfo(root.filePath(subName)).lastModified();
        if (std::optional<QList<SleepLogFile>> kept = memo.filesOf(subName, subModified)) {
            files.append(std::move(*kept));
            continue;
        }
        files.append(memo.keepFilesOf(subName, filesOfSubFolder(root, listedFolder, subName), subModified, listedAt));
    }
    return files;
}

// Gives one key for each file, in the same order.
QStringList sleepLogKeys(const QList<SleepLogFile>& files) {
    QStringList keys;
    keys.reserve(files.size());
    for (const SleepLogFile& file : files) {
        keys.append(file.key);
    }
    return keys;
}

}  // namespace nocturna
