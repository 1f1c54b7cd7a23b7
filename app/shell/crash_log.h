// The crash log: "crash.log" in the log folder receives one entry per fatal failure of the
// process (an uncaught exception or a fatal signal), best effort, before the process ends.
#pragma once

#include <ctime>
#include <filesystem>
#include <string>
#include <string_view>

namespace tv {

// "[YYYY-MM-DD HH:MM:SS.mmm] PANIC: " + message + "\n", the time being local.
std::string crash_entry(const std::tm& local_time, int milliseconds, std::string_view message);

// Creates `log_folder` (reporting "创建日志目录失败: ..." on standard error when it cannot) and
// installs the process-wide hooks that append to `log_folder`/"crash.log" and echo the entry,
// with one more line break, to standard error. Replaces the default terminate handler.
void install_crash_hook(const std::filesystem::path& log_folder);

}  // namespace tv
