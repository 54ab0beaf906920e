#pragma once

#include <QLockFile>
#include <QString>

namespace nocturna {

// Keeps a second copy of the program for the same user from starting. The
// lock is a file in the user's runtime folder held for the whole run. A lock
// file left by a process that no longer runs (killed, crashed), or whose
// number now belongs to another program or to this very start, is stale and
// taken over.
class InstanceLock {
public:
    explicit InstanceLock(const QString& path);

    // The per-user runtime folder, else the temp folder.
    static QString defaultFolder();
    // The lock file in that folder.
    static QString defaultPath();

    // True when this process holds the lock (again true on later calls).
    bool tryClaim();

private:
    QLockFile file_;
};

}  // namespace nocturna
