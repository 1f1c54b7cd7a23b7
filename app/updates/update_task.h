// The long work of the update commands (downloads) runs on the blocking pool, so that it holds
// no command worker while it waits for the network.
#pragma once

#include <functional>

#include "app/shell/router.h"

namespace tv {

// Runs `job` on the blocking pool and answers `done` with its outcome; a job that throws
// answers Internal with the task's failure text. What `job` holds is released before the
// answer.
void spawn_update_task(Runtime& runtime, std::function<Result<Json>()> job, Done done);

}  // namespace tv
