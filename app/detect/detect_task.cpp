#include "app/detect/detect_task.h"

#include <memory>

namespace tv {

void with_detect_state(const CommandContext& context,
                       std::function<Result<Json>(DetectState&)> work, Done done) {
    std::shared_ptr<AppState> state = context.state;
    Runtime* runtime = &context.runtime;
    state->detect.lock.lock_async(
        [state, runtime, work = std::move(work), done](Result<AsyncMutex::Guard> guard) {
            if (!guard) return done(std::move(guard).error());
            auto held = std::make_shared<AsyncMutex::Guard>(std::move(*guard));
            runtime->spawn_blocking([state, work, done, held]() mutable {
                std::uint64_t id = next_task_id();
                Result<Json> outcome = AppError::detect("识别服务未配置");
                try {
                    if (state->detect.state) outcome = work(*state->detect.state);
                } catch (...) {
                    outcome = AppError::internal(task_failure_text(id, std::current_exception()));
                }
                held.reset();
                done(std::move(outcome));
            });
        });
}

}  // namespace tv
