// How the detection commands run: under the record's fair mutex, taken without holding a thread,
// with their body on the blocking pool.
#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <string>
#include <string_view>

#include "app/detect/detect_state.h"
#include "app/shell/router.h"

namespace tv {

// Runs `work` on the blocking pool once the record's mutex is this call's, releasing it before
// `done`. A body that throws fails Internal with the task's failure text.
void with_detect_state(const CommandContext& context,
                       std::function<Result<Json>(DetectState&)> work, Done done);

// Runs `work` on the blocking pool, then `done`; a body that throws fails Internal with the
// task's failure text.
void on_blocking_pool(const CommandContext& context, std::function<Result<Json>()> work, Done done);

// One step of a body that runs on the blocking pool, reported as a failed task of the pool when it
// throws: Detect `failure` + the failure's text (e.g. "截屏任务失败: ").
template <class Fn>
auto pool_step(std::string_view failure, Fn fn) -> decltype(fn()) {
    std::uint64_t id = next_task_id();
    try {
        return fn();
    } catch (...) {
        return AppError::detect(std::string(failure) +
                                task_failure_text(id, std::current_exception()));
    }
}

}  // namespace tv
