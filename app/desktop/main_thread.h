// Running work on the GTK main thread from any thread.
#pragma once

#include <functional>

namespace tv {

// Queues `work` to run once on the main loop; never runs it inline.
void run_on_main_thread(std::function<void()> work);

}  // namespace tv
