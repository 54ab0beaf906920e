#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace host_engine {

// One worker thread that runs posted tasks one at a time in the order they
// were posted. Stopping lets the running task finish and drops the ones still
// waiting.
class MessageThread {
public:
    MessageThread();
    ~MessageThread();
    MessageThread(const MessageThread&) = delete;
    MessageThread& operator=(const MessageThread&) = delete;

    // Tasks posted after stop() are dropped.
    void post(std::function<void()> task);
    void stop();

private:
    void run();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> tasks_;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace host_engine
