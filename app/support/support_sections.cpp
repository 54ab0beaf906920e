/*
 * Puts together the texts of the support file from the disk and the system, each function on its
 * own and with no state kept between calls. A path that is unset, missing or unreadable becomes a
 * line or an item that says so, so one bad part does not stop the others. The folder sections
 * share the stored folders and the log folder in use, and avoid checking the latter twice.
 */
#include "app/support/support_sections.h"

#include "app/config/configuration_file.h"
#include "app/logs/log_file_dates.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>

namespace nocturna {
namespace {

// Log files of this many days, today included, go into the support file.
constexpr qint64 loggedDaysSent = 7;

struct FolderFiles {
    qint64 count = 0;
    // Stays invalid when no file was found, which folderCheck writes as "-".
    QDateTime newest;
};

// Hidden and system files count too, folders themselves do not, and links to folders are not
// followed. The whole tree is walked on the calling thread, so a large folder takes time.
FolderFiles filesUnder(const QString& folder) {
    FolderFiles files;
    QDirIterator walk(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (walk.hasNext()) {
        walk.next();
        ++files.count;
        const QDateTime changed = walk.fileInfo().lastModified();
        if (!files.newest.isValid() || changed > files.newest) {
            files.newest = changed;
        }
    }
    return files;
}

QString folderCheck(const QString& key, const QString& path) {
    QString text = key + QStringLiteral(": ");
    if (path.isEmpty()) {
        return text + QStringLiteral("not set\n");
    }
    text += path + '\n';
    const QFileInfo folder(path);
    // A link whose target is gone counts as missing here.
    if (!folder.exists()) {
        return text + QStringLiteral("  exists: no\n");
    }
    if (!folder.isDir()) {
        return text + QStringLiteral("  exists: yes, but it is not a folder\n");
    }
    if (!folder.isReadable()) {
        return text + QStringLiteral("  exists: yes, but it cannot be read\n");
    }
    const FolderFiles files = filesUnder(path);
    // The arguments fill only the literal, not the text before it, so a path containing "%1" stays
    // as it is.
    return text + QStringLiteral("  exists: yes\n  files: %1\n  newest file changed: %2\n")
                      .arg(files.count)
                      .arg(files.newest.isValid() ? files.newest.toString(Qt::ISODate) : QStringLiteral("-"));
}

}  // namespace

QString versionSection(const QString& versionText) {
    // One call with all the arguments replaces the places in a single pass, so a "%2" inside
    // versionText is not filled in. qVersion() is the Qt loaded at run time, QT_VERSION_STR the
    // one compiled against.
    return QStringLiteral("nocturna %1\nQt %2 (built with %3)\n")
        .arg(versionText, QString::fromLatin1(qVersion()), QStringLiteral(QT_VERSION_STR));
}

QString systemSection() {
    return QStringLiteral("system: %1\nkernel: %2 %3\nprocessor: %4 (built for %5)\n")
        .arg(QSysInfo::prettyProductName(), QSysInfo::kernelType(), QSysInfo::kernelVersion(),
             QSysInfo::currentCpuArchitecture(), QSysInfo::buildCpuArchitecture());
}

QString configurationSection(const QString& configPath) {
    QString text = QStringLiteral("configuration file: ") + configPath + '\n';
    QFile file(configPath);
    if (!file.open(QIODevice::ReadOnly)) {
        return text + QStringLiteral("cannot be read: ") + file.errorString() + '\n';
    }
    // The reasons name the fault and the key, never the value: it may be
    // the password.
    try {
        return text + configurationLogText(readConfiguration(file.readAll())) + '\n';
    } catch (const std::exception& error) {
        return text + QStringLiteral("not usable: ") + QString::fromUtf8(error.what()) + '\n';
    }
}

QString storedFoldersSection(const std::vector<StoredFolder>& folders, const QString& logFolder) {
    QString text;
    for (const StoredFolder& folder : folders) {
        text += folder.key + QStringLiteral(" -> ") + (folder.path.isEmpty() ? QStringLiteral("(none)") : folder.path) +
                '\n';
    }
    return text + QStringLiteral("log files in use -> ") +
           (logFolder.isEmpty() ? QStringLiteral("(none)") : logFolder) + '\n';
}

QString folderCheckSection(const std::vector<StoredFolder>& folders, const QString& logFolder) {
    QString text;
    bool logFolderChecked = false;
    for (const StoredFolder& folder : folders) {
        text += folderCheck(folder.key, folder.path);
        // Paths are compared as written. An empty stored path does not count as a match, so an
        // empty log folder still gets its "not set" line below.
        logFolderChecked = logFolderChecked || (!folder.path.isEmpty() && folder.path == logFolder);
    }
    // The log folder in use is the stored one, or the default when none is.
    return logFolderChecked ? text : text + folderCheck(QStringLiteral("log files in use"), logFolder);
}

std::vector<SupportItem> recentLogFiles(const QString& logFolder, const QDate& today) {
    std::vector<SupportItem> items;
    // QDir takes an empty path as the current directory, whose files have no place here.
    if (logFolder.isEmpty()) {
        return items;
    }
    const QFileInfoList files = QDir(logFolder).entryInfoList(QDir::Files, QDir::Name);
    for (const QFileInfo& file : files) {
        const std::optional<QDate> date = dateOfLogFileName(file.fileName());
        // With today the 10th, a file of the 4th is 6 days old and goes in, one of the 3rd is 7
        // and stays out; a date after today gives a negative count and is skipped.
        if (!date || date->daysTo(today) < 0 || date->daysTo(today) >= loggedDaysSent) {
            continue;
        }
        QFile log(file.filePath());
        const QString name = QStringLiteral("logs/") + file.fileName();
        if (log.open(QIODevice::ReadOnly)) {
            items.push_back({name, log.readAll()});
        } else {
            // The item keeps the log's name with an ending that tells the reason inside from real
            // log content.
            items.push_back({name + QStringLiteral(".unreadable.txt"), log.errorString().toUtf8()});
        }
    }
    return items;
}

}  // namespace nocturna
