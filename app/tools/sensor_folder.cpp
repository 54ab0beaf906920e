/*
 * Lists the files directly inside a folder whose names end in a given suffix, in no particular
 * order.
 */
#include "app/tools/sensor_folder.h"

#include "app/platform/seams.h"
#include "app/tools/logged_name.h"

#include <QDir>

#include <stdexcept>

namespace nocturna {

QList<FoundFile> filesEndingWith(const QString& folder, const QString& suffix) {
    const QDir dir(folder);
    // Checked first because entryList returns an empty list for an unreadable folder, which would
    // look like one without files.
    if (!dir.exists() || !dir.isReadable()) {
        throw std::runtime_error(
            QStringLiteral("cannot list the folder %1: it does not exist or cannot be read").arg(folder).toStdString());
    }
    QList<FoundFile> found;
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::NoSort)) {
        // Case counts: "a.CSV" does not match ".csv".
        if (name.endsWith(suffix, Qt::CaseSensitive)) {
            found.append({name, dir.filePath(name), loggedName(Seams::platform().join(folder, name))});
        }
    }
    return found;
}

}  // namespace nocturna
