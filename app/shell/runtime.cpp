#include "app/shell/runtime.h"

#include <algorithm>
#include <atomic>

#include "app/shell/compact_json.h"

namespace tv {

std::uint64_t next_task_id() {
    static std::atomic<std::uint64_t> counter{0};
    return ++counter;
}

std::string task_failure_text(std::uint64_t task_id, std::exception_ptr failure) {
    std::optional<std::string> message = failure_message(failure);
    if (!message) return "task " + std::to_string(task_id) + " panicked";
    return "task " + std::to_string(task_id) + " panicked with message " + compact_json(*message);
}

std::size_t Runtime::default_workers() {
    return std::max<std::size_t>(4, std::thread::hardware_concurrency());
}

Runtime::Runtime(std::size_t workers, std::size_t max_blocking)
    : max_blocking_(std::max<std::size_t>(1, max_blocking)) {
    for (std::size_t i = 0; i < std::max<std::size_t>(1, workers); ++i) {
        workers_.threads.emplace_back([this] { serve(workers_); });
    }
    timer_thread_ = std::thread([this] { run_timers(); });
}

Runtime::~Runtime() {
    {
        std::lock_guard lock(timer_mutex_);
        timers_stopping_ = true;
    }
    timer_wake_.notify_all();
    timer_thread_.join();
    for (Pool* pool : {&workers_, &blocking_}) {
        {
            std::lock_guard lock(pool->mutex);
            pool->stopping = true;
        }
        pool->wake.notify_all();
    }
    // Worker tasks may still hand work to the blocking pool, so the workers finish first.
    for (std::thread& thread : workers_.threads) thread.join();
    std::vector<std::thread> blocking;
    {
        std::lock_guard lock(blocking_.mutex);
        blocking.swap(blocking_.threads);
    }
    for (std::thread& thread : blocking) thread.join();
}

void Runtime::serve(Pool& pool) {
    std::unique_lock lock(pool.mutex);
    for (;;) {
        ++pool.idle;
        pool.wake.wait(lock, [&] { return pool.stopping || !pool.queue.empty(); });
        --pool.idle;
        if (pool.queue.empty()) return;
        Task task = std::move(pool.queue.front());
        pool.queue.pop_front();
        lock.unlock();
        try {
            task();
        } catch (...) {
            // A task's failure is its own; it has already reported what it could.
        }
        // What the task holds goes before the lock is taken again: releasing it may start work.
        task = nullptr;
        lock.lock();
    }
}

void Runtime::spawn(Task task) {
    {
        std::lock_guard lock(workers_.mutex);
        workers_.queue.push_back(std::move(task));
    }
    workers_.wake.notify_one();
}

void Runtime::spawn_blocking(Task task) {
    {
        std::lock_guard lock(blocking_.mutex);
        blocking_.queue.push_back(std::move(task));
        if (blocking_.idle < blocking_.queue.size() && blocking_.threads.size() < max_blocking_) {
            blocking_.threads.emplace_back([this] { serve(blocking_); });
        }
    }
    blocking_.wake.notify_one();
}

void Runtime::after(std::chrono::milliseconds delay, Task task) {
    {
        std::lock_guard lock(timer_mutex_);
        // A delay past the clock's range waits for ever instead of wrapping into the past.
        auto now = std::chrono::steady_clock::now();
        auto room = std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::time_point::max() - now);
        timers_.emplace(delay < room ? now + delay : std::chrono::steady_clock::time_point::max(),
                        std::move(task));
    }
    timer_wake_.notify_all();
}

void Runtime::run_timers() {
    std::unique_lock lock(timer_mutex_);
    while (!timers_stopping_) {
        if (timers_.empty()) {
            timer_wake_.wait(lock);
            continue;
        }
        auto first = timers_.begin();
        if (first->first > std::chrono::steady_clock::now()) {
            timer_wake_.wait_until(lock, first->first);
            continue;
        }
        Task task = std::move(first->second);
        timers_.erase(first);
        lock.unlock();
        spawn(std::move(task));
        lock.lock();
    }
}

}  // namespace tv
