/*
 * Posted tasks pass through a locked queue to one worker, which runs each with the lock released,
 * so a running task can post another.
 */
#include "host/engine/message_thread.h"

namespace host_engine {

// thread_ is the last member, so the mutex, queue and flag exist before run() touches them.
MessageThread::MessageThread() : thread_([this] { run(); }) {}

MessageThread::~MessageThread() { stop(); }

void MessageThread::post(std::function<void()> task) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (stopping_) {
            return;
        }
        tasks_.push_back(std::move(task));
    }
    wake_.notify_one();
}

void MessageThread::stop() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
        tasks_.clear();
    }
    wake_.notify_one();
    // A task calling stop() would wait for itself in join().
    if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) {
        thread_.join();
    }
}

void MessageThread::run() {
    for (;;) {
        std::function<void()> task;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !tasks_.empty(); });
            if (stopping_) {
                return;
            }
            task = std::move(tasks_.front());
            tasks_.pop_front();
        }
        task();
    }
}

}  // namespace host_engine
