// The engine configuration that the interface passes to engine_start: only string members of an
// object count, anything else reads as absent.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "app/shell/json_store.h"

namespace tv {

struct EngineConfig {
    std::string path;               // "" when absent
    std::string protocol = "uci";   // taken unchanged when present
    int nice = 10;                  // from `priority`
    std::vector<std::string> args;  // from `launchArgs`
};

// The process priority as a nice value: "idle" 19, "normal" 0, "above_normal" -5, "high" -10,
// "real_time" -20, anything else (other texts, another letter case, absent) below normal, 10.
int priority_nice(std::string_view priority);
inline constexpr int kBelowNormalNice = 10;

// The launch arguments: split at every run of Unicode white space; quotes are ordinary.
std::vector<std::string> split_launch_args(std::string_view text);

EngineConfig read_engine_config(const Json& config);

// Whether anything, a folder included, is at `path` (links followed). A path holding NUL names
// nothing, rather than the file named by its part before the NUL.
bool engine_file_exists(const std::string& path);

}  // namespace tv
