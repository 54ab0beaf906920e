#pragma once

#include "app/tasks/task_group.h"

#include <qcoro/qcorotask.h>

#include <chrono>
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>

namespace nocturna::testing {
namespace detail {

struct Unit {};

// Where a task's end lands. Shared with the coroutine that waits for the
// task, so that a task given up on at the deadline finds it still there
// when it ends later.
template <typename T>
struct Settled {
    std::optional<T> result;
    std::exception_ptr error;
};

template <typename T>
QCoro::Task<> settle(QCoro::Task<T> task, std::shared_ptr<Settled<T>> settled) {
    try {
        settled->result.emplace(co_await task);
    } catch (...) {
        settled->error = std::current_exception();
    }
}

inline QCoro::Task<> settle(QCoro::Task<> task, std::shared_ptr<Settled<Unit>> settled) {
    try {
        co_await task;
        settled->result.emplace();
    } catch (...) {
        settled->error = std::current_exception();
    }
}

}  // namespace detail

// How long awaitTask waits before it fails the test: longer than any task of
// the suite takes, far shorter than the test program's time-out.
inline constexpr std::chrono::seconds awaitTaskDeadline{60};

// Runs the task to its end in a nested event loop and returns its result or
// rethrows its exception. (QCoro::waitFor alone never returns when the task
// throws.) A task still running at the deadline fails the test with an
// exception that says so, instead of hanging until the test program is
// killed.
template <typename T>
T awaitTask(QCoro::Task<T> task, std::chrono::milliseconds deadline = awaitTaskDeadline) {
    using Value = std::conditional_t<std::is_void_v<T>, detail::Unit, T>;
    auto settled = std::make_shared<detail::Settled<Value>>();
    TaskGroup waiting;
    waiting.adopt(detail::settle(std::move(task), settled));
    if (!waiting.waitEnded(deadline)) {
        throw std::runtime_error("awaitTask: the task did not end within " + std::to_string(deadline.count()) + " ms");
    }
    if (settled->error) {
        std::rethrow_exception(settled->error);
    }
    if constexpr (!std::is_void_v<T>) {
        return std::move(*settled->result);
    }
}

}  // namespace nocturna::testing
