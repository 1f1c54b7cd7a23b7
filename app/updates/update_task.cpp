#include "app/updates/update_task.h"

#include <exception>
#include <memory>

namespace tv {

void spawn_update_task(Runtime& runtime, std::function<Result<Json>()> job, Done done) {
    runtime.spawn_blocking([job = std::move(job), done = std::move(done)]() mutable {
        std::uint64_t id = next_task_id();
        Result<Json> outcome = AppError::internal("");
        try {
            outcome = job();
        } catch (...) {
            outcome = AppError::internal(task_failure_text(id, std::current_exception()));
        }
        job = nullptr;
        done(std::move(outcome));
    });
}

}  // namespace tv
