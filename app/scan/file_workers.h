#pragma once

#include <QThreadPool>

namespace nocturna {

// The worker threads that read, decode and analyse the sensor system's files,
// one per core unless set otherwise, so that a big backlog neither freezes
// the window nor leaves a core idle. Only pure work on one file runs there:
// it takes its inputs by value and touches no state of the program (see
// analyseSleepLogFile). One per run; its end waits for the files in work, and
// a pass cut short records nothing of them, as it never gets their results.
class FileWorkers {
public:
    FileWorkers() { setCount(0); }

    QThreadPool& pool() { return pool_; }

    // How many files a pass keeps in work at once: enough to keep every
    // worker busy while the loop thread takes the results in file order, few
    // enough that only a handful of files are in memory.
    int filesInWork() const { return 2 * pool_.maxThreadCount(); }

    // Sets the number of worker threads; 0 means one per core.
    void setCount(int count);

private:
    QThreadPool pool_;
};

}  // namespace nocturna
