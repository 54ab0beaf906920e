#pragma once

class QThreadPool;

namespace nocturna {

// The worker threads that read, decode and analyse the sensor system's files,
// one per core, so that a big backlog neither freezes the window nor leaves a
// core idle. Only pure work on one file runs there: it takes its inputs by
// value and touches no state of the program (see analyseSleepLogFile).
QThreadPool& fileWorkers();

// How many files a pass keeps in work at once: enough to keep every worker
// busy while the loop thread takes the results in file order, few enough
// that only a handful of files are in memory.
int filesInWork();

// Sets the number of worker threads; 0 means one per core. A pass that
// compares one worker with several sets it; nothing else needs to.
void setFileWorkerCount(int count);

}  // namespace nocturna
