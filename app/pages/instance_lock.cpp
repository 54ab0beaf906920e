#include "app/pages/instance_lock.h"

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

bool InstanceLock::tryClaim() { return file_.isLocked() || file_.tryLock(0); }

}  // namespace nocturna
