#pragma once

#include <QString>

#include <SQLiteCpp/SQLiteCpp.h>

#include <atomic>
#include <thread>

namespace nocturna::testing {

// Another program reading the record, as a database browser or a backup
// does: a connection of its own holds a read transaction until released.
// While it holds it, a commit of the program cannot take the whole file.
class HeldRead {
public:
    explicit HeldRead(const QString& path);
    ~HeldRead();
    HeldRead(const HeldRead&) = delete;
    HeldRead& operator=(const HeldRead&) = delete;

    void release();

private:
    SQLite::Database connection;
    bool holding = true;
};

// A reader on a thread of its own that holds a read and lets go only while
// a commit is waiting for it: when a fresh read is refused, a writer has
// claimed the file and waits for the readers to leave. It then ends its
// read and takes a new one as soon as the file lets it, so every commit of
// the program meets a reader that leaves only once the commit waits.
class YieldingRead {
public:
    explicit YieldingRead(const QString& path);
    ~YieldingRead();
    YieldingRead(const YieldingRead&) = delete;
    YieldingRead& operator=(const YieldingRead&) = delete;

    // How often it let a waiting commit through.
    int yields() const { return yieldCount.load(); }

private:
    void run(const std::string& path);

    std::atomic<bool> stopping{false};
    std::atomic<bool> holding{false};
    std::atomic<int> yieldCount{0};
    std::thread thread;
};

}  // namespace nocturna::testing
