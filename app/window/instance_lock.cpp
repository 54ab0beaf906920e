#include "app/window/instance_lock.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

namespace nocturna {

InstanceLock::InstanceLock(const QString& path) : file_(path) {
    // The lock is held for hours: its age never makes it stale, only a
    // holder that no longer runs.
    file_.setStaleLockTime(0);
}

QString InstanceLock::defaultFolder() {
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return folder.isEmpty() ? QDir::tempPath() : folder;
}

QString InstanceLock::defaultPath() { return defaultFolder() + QStringLiteral("/nocturna.lock"); }

bool InstanceLock::tryClaim() {
    if (file_.isLocked() || file_.tryLock(0)) {
        return true;
    }
    // The lock takes a holder that runs under the recorded number and name
    // for alive. When that number is this start's own, the holder is dead
    // and its number was given again to us: wine does that at once, and
    // Windows can, for a program started at sign-in after a power cut. The
    // removal fails while any live process (on another machine sharing the
    // folder too) holds the file, so it never takes a lock from one.
    qint64 holder = 0;
    QString host;
    QString program;
    if (file_.error() == QLockFile::LockFailedError && file_.getLockInfo(&holder, &host, &program) &&
        holder == QCoreApplication::applicationPid()) {
        return file_.removeStaleLockFile() && file_.tryLock(0);
    }
    return false;
}

}  // namespace nocturna
