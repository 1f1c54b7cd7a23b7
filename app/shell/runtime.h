// The asynchronous runtime of the command handlers: a fixed pool of worker threads for command
// tasks, an elastic pool for blocking work (dialogs, captures, process starts) and a timer thread.
// A task that throws ends alone: the thread that ran it keeps serving.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <future>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

#include "app/shell/app_error.h"

namespace tv {

// The failure text of a task that threw: "task N panicked with message \"...\"".
std::string task_failure_text(std::uint64_t task_id, std::exception_ptr failure);

class Runtime {
  public:
    using Task = std::function<void()>;

    // `workers` command threads (at least one); the blocking pool grows up to `max_blocking`.
    explicit Runtime(std::size_t workers = default_workers(), std::size_t max_blocking = 512);
    ~Runtime();  // runs what is queued, then joins every thread
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    static std::size_t default_workers();

    // Runs `task` on a worker thread.
    void spawn(Task task);
    // Runs `task` on the blocking pool, starting a thread when none is idle.
    void spawn_blocking(Task task);
    // Runs `task` on a worker thread once `delay` has passed; does not hold a thread meanwhile.
    void after(std::chrono::milliseconds delay, Task task);

    // Runs `fn` on the blocking pool and waits for its outcome. When `fn` throws, the result is
    // an Internal error whose message is the task's failure text, for the caller to wrap into
    // its own "...任务失败: " message.
    template <class Fn>
    auto run_blocking(Fn fn) -> Result<std::invoke_result_t<Fn&>>;

  private:
    struct Pool {
        std::mutex mutex;
        std::condition_variable wake;
        std::deque<Task> queue;
        std::vector<std::thread> threads;
        std::size_t idle = 0;
        bool stopping = false;
    };
    void serve(Pool& pool);
    void run_timers();

    Pool workers_;
    Pool blocking_;
    std::size_t max_blocking_;

    std::mutex timer_mutex_;
    std::condition_variable timer_wake_;
    std::multimap<std::chrono::steady_clock::time_point, Task> timers_;
    bool timers_stopping_ = false;
    std::thread timer_thread_;
};

std::uint64_t next_task_id();

template <class Fn>
auto Runtime::run_blocking(Fn fn) -> Result<std::invoke_result_t<Fn&>> {
    using T = std::invoke_result_t<Fn&>;
    using Outcome = std::conditional_t<std::is_void_v<T>, std::monostate, T>;
    std::uint64_t id = next_task_id();
    std::promise<Outcome> promise;
    std::future<Outcome> future = promise.get_future();
    spawn_blocking([&fn, &promise] {
        try {
            if constexpr (std::is_void_v<T>) {
                fn();
                promise.set_value({});
            } else {
                promise.set_value(fn());
            }
        } catch (...) {
            promise.set_exception(std::current_exception());
        }
    });
    try {
        if constexpr (std::is_void_v<T>) {
            future.get();
            return Result<void>();
        } else {
            return Result<T>(future.get());
        }
    } catch (...) {
        return AppError::internal(task_failure_text(id, std::current_exception()));
    }
}

}  // namespace tv
