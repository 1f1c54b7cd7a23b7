// Running work on the GTK main thread from any thread.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <memory>

namespace tv {

// Queues `work` to run once on the main loop; never runs it inline.
void run_on_main_thread(std::function<void()> work);

// Starts `begin` on the main loop and waits, on another thread, for the outcome it hands to its
// callback, now or later. Once `ended` is set the loop may never get to it, so an outcome not
// given by then is `fallback`: a thread waiting for a dialog never outlives the program's loop.
template <class T>
T await_on_main_thread(std::function<void(std::function<void(T)>)> begin,
                       const std::atomic<bool>& ended, T fallback) {
    auto outcome = std::make_shared<std::promise<T>>();
    std::future<T> future = outcome->get_future();
    run_on_main_thread([begin = std::move(begin), outcome] {
        begin([outcome](T value) { outcome->set_value(std::move(value)); });
    });
    while (future.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready) {
        if (ended) return fallback;
    }
    return future.get();
}

}  // namespace tv
