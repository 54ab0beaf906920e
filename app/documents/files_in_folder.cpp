/*
 * Lists the files directly in a folder whose names end with a given suffix, and can pair each with
 * a path to open and a path to log.
 */
#include "app/documents/files_in_folder.h"

#include "app/documents/folder_not_found.h"
#include "app/documents/logged_name.h"

#include <QDir>

#include <stdexcept>

namespace nocturna {

QStringList fileNamesEndingWith(const QString& folder, const QString& suffix) {
    const QDir dir(folder);
    // Checked first because entryList returns an empty list for a folder it cannot read, which
    // would look like a folder without files.
    if (!dir.exists() || !dir.isReadable()) {
        const std::string message =
            QStringLiteral("cannot list the folder %1: it does not exist or cannot be read").arg(folder).toStdString();
        if (!dir.exists()) {
            throw FolderNotFoundError(message);
        }
        throw std::runtime_error(message);
    }
    QStringList names;
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::NoSort)) {
        // Compared by hand because QDir's own name filters ignore case by default.
        if (name.endsWith(suffix, Qt::CaseSensitive)) {
            names.append(name);
        }
    }
    return names;
}

QList<FoundFile> filesEndingWith(const Platform& platform, const QString& folder, const QString& suffix) {
    const QDir dir(folder);
    QList<FoundFile> found;
    for (const QString& name : fileNamesEndingWith(folder, suffix)) {
        found.append({name, dir.filePath(name), loggedName(platform.join(folder, name))});
    }
    return found;
}

}  // namespace nocturna
