#include "app/pages/instance_lock.h"

#include <QDir>
#include <QStandardPaths>

namespace nocturna {

InstanceLock::InstanceLock(const QString& path) : file_(path) {
    // The lock is held for hours; only a dead holder makes it stale.
    file_.setStaleLockTime(0);
}

QString InstanceLock::defaultPath() {
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty()) {
        folder = QDir::tempPath();
    }
    return folder + QStringLiteral("/nocturna.lock");
}

bool InstanceLock::tryClaim() { return file_.isLocked() || file_.tryLock(0); }

}  // namespace nocturna
