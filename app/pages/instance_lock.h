#pragma once

#include <QLockFile>
#include <QString>

namespace nocturna {

// Keeps a second copy of the program for the same user from starting. The
// lock is a file in the user's runtime folder held for the whole run; the
// system releases it when the process ends, even after a crash.
class InstanceLock {
public:
    explicit InstanceLock(const QString& path);

    // The lock file in the per-user runtime folder, else the temp folder.
    static QString defaultPath();

    // True when this process holds the lock (again true on later calls).
    bool tryClaim();

private:
    QLockFile file_;
};

}  // namespace nocturna
