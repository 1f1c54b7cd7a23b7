#include "app/detect/detect_task.h"

#include <memory>

namespace tv {

namespace {

Result<Json> run_body(const std::function<Result<Json>()>& work) {
    std::uint64_t id = next_task_id();
    try {
        return work();
    } catch (...) {
        return AppError::internal(task_failure_text(id, std::current_exception()));
    }
}

}  // namespace

void with_detect_state(const CommandContext& context,
                       std::function<Result<Json>(DetectState&)> work, Done done) {
    std::shared_ptr<AppState> state = context.state;
    Runtime* runtime = &context.runtime;
    state->detect.lock.lock_async(
        [state, runtime, work = std::move(work), done](Result<AsyncMutex::Guard> guard) {
            if (!guard) return done(std::move(guard).error());
            auto held = std::make_shared<AsyncMutex::Guard>(std::move(*guard));
            runtime->spawn_blocking([state, work, done, held]() mutable {
                Result<Json> outcome = AppError::detect("识别服务未配置");
                if (state->detect.state) {
                    outcome = run_body([&] { return work(*state->detect.state); });
                }
                held.reset();
                done(std::move(outcome));
            });
        });
}

void on_blocking_pool(const CommandContext& context, std::function<Result<Json>()> work,
                      Done done) {
    context.runtime.spawn_blocking(
        [work = std::move(work), done = std::move(done)] { done(run_body(work)); });
}

}  // namespace tv
