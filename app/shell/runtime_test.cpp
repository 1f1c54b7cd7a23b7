#include "app/shell/runtime.h"

#include <future>
#include <regex>

#include <gtest/gtest.h>

#include "app/shell/async_mutex.h"

namespace tv {
namespace {

using namespace std::chrono_literals;

TEST(Runtime, BlockingWorkGivesItsValueOrTheTasksFailureText) {
    Runtime runtime(2);
    auto value = runtime.run_blocking([] { return 7; });
    ASSERT_TRUE(value.ok());
    EXPECT_EQ(*value, 7);
    EXPECT_TRUE(runtime.run_blocking([] {}).ok());

    auto failed = runtime.run_blocking([]() -> int { throw std::runtime_error("窗口 \"x\""); });
    ASSERT_FALSE(failed.ok());
    EXPECT_TRUE(std::regex_match(failed.error().text(),
                                 std::regex(R"(task \d+ panicked with message "窗口 \\"x\\"")")))
        << failed.error().text();
    auto silent = runtime.run_blocking([] { throw 3; });
    EXPECT_TRUE(std::regex_match(silent.error().text(), std::regex(R"(task \d+ panicked)")));
}

TEST(Runtime, AThrowingTaskLeavesItsWorkerServing) {
    Runtime runtime(1);
    runtime.spawn([] { throw std::runtime_error("lost"); });
    std::promise<void> ran;
    runtime.spawn([&] { ran.set_value(); });
    EXPECT_EQ(ran.get_future().wait_for(5s), std::future_status::ready);
}

TEST(Runtime, ATaskWhoseHeldStateStartsWorkWhenReleasedDoesNotBlockItsPool) {
    Runtime runtime(1, 1);
    std::promise<void> started;
    // Spawns on the same pool when the task that holds it is done with it.
    auto spawn_at_release = std::shared_ptr<void>(
        nullptr, [&](void*) { runtime.spawn_blocking([&] { started.set_value(); }); });
    runtime.spawn_blocking([held = std::move(spawn_at_release)] {});
    EXPECT_EQ(started.get_future().wait_for(5s), std::future_status::ready);
}

TEST(AsyncMutex, ServesWaitersInArrivalOrder) {
    Runtime runtime(4);
    AsyncMutex mutex(&runtime);
    std::mutex order_mutex;
    std::vector<int> order;
    std::promise<void> done;
    auto held = mutex.lock_blocking();
    ASSERT_TRUE(held.ok());
    for (int i = 0; i < 6; ++i) {
        mutex.lock_async([&, i](Result<AsyncMutex::Guard> guard) {
            ASSERT_TRUE(guard.ok());
            std::lock_guard lock(order_mutex);
            order.push_back(i);
            if (order.size() == 7) done.set_value();
        });
    }
    std::thread blocking([&] {
        auto guard = mutex.lock_blocking();
        std::lock_guard lock(order_mutex);
        order.push_back(6);
        if (order.size() == 7) done.set_value();
    });
    // The blocking waiter queues behind the six asynchronous ones.
    std::this_thread::sleep_for(50ms);
    { auto release = std::move(held).value(); }
    ASSERT_EQ(done.get_future().wait_for(5s), std::future_status::ready);
    blocking.join();
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4, 5, 6}));
}

TEST(AsyncMutex, AHolderThatFailsPoisonsTheLock) {
    Runtime runtime(2);
    AsyncMutex mutex(&runtime);
    try {
        auto guard = mutex.lock_blocking();
        throw std::runtime_error("failed inside");
    } catch (const std::runtime_error&) {
    }
    auto blocked = mutex.lock_blocking();
    ASSERT_FALSE(blocked.ok());
    EXPECT_EQ(blocked.error(), AppError::storage("poisoned lock: another task failed inside"));
    std::promise<AppError> refused;
    mutex.lock_async([&](Result<AsyncMutex::Guard> guard) { refused.set_value(guard.error()); });
    EXPECT_EQ(refused.get_future().get().text(), "poisoned lock: another task failed inside");
}

}  // namespace
}  // namespace tv
