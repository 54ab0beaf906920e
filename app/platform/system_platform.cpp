/*
 * Answers the questions of Platform from Qt's view of the running system. The separator follows
 * from isWindows, and the folders and drive roots are returned in native spelling, ready to be
 * joined with it.
 */
#include "app/platform/platform.h"

#include <QDir>
#include <QStandardPaths>
#include <QStorageInfo>
#include <QSysInfo>

#include <stdexcept>

namespace nocturna {

bool SystemPlatform::isWindows() const {
    // The system does not change under a running process, and asking reads
    // the release file each time on Linux.
    static const bool windows = QSysInfo::productType() == QLatin1String("windows");
    return windows;
}

QChar SystemPlatform::pathSeparator() const { return isWindows() ? QChar('\\') : QChar('/'); }

// Keeps an unset variable apart from one set to an empty text: the first gives no value, the
// second an empty QString.
std::optional<QString> SystemPlatform::environment(const QString& name) const {
    const QByteArray key = name.toLocal8Bit();
    if (!qEnvironmentVariableIsSet(key.constData())) {
        return std::nullopt;
    }
    return qEnvironmentVariable(key.constData());
}

QString SystemPlatform::supportFolder() const {
    // Qt only names the location, and an empty answer means it could not determine one. The folder
    // itself may not exist yet.
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    if (folder.isEmpty()) {
        throw std::runtime_error("the system names no application support folder");
    }
    // mkpath creates missing parents too and also succeeds when the folder is already there, so
    // repeated calls do no harm.
    if (!QDir().mkpath(folder)) {
        throw std::runtime_error(
            QStringLiteral("cannot create the application support folder %1").arg(folder).toStdString());
    }
    return QDir::toNativeSeparators(folder);
}

std::vector<DriveSpace> SystemPlatform::drives() const {
    std::vector<DriveSpace> result;
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
        // A volume can be listed and still not be ready for use, such as a drive without a medium;
        // its sizes would mean nothing, so it is left out.
        if (!volume.isValid() || !volume.isReady()) {
            continue;
        }
        // bytesAvailable counts what the current user may write, which can be less than all the
        // free space on the volume.
        result.push_back(DriveSpace{QDir::toNativeSeparators(volume.rootPath()),
                                    QString::fromLocal8Bit(volume.device()), volume.bytesAvailable()});
    }
    return result;
}

}  // namespace nocturna
