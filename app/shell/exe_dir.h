// The folder of the running executable, where logs, engines, schemes, presets and books live.
#pragma once

#include <filesystem>

namespace tv {

// The executable's path without its last component; "." when it cannot be had.
std::filesystem::path exe_dir();

}  // namespace tv
