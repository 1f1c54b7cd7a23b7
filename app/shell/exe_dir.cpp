#include "app/shell/exe_dir.h"

#include <system_error>

namespace tv {

std::filesystem::path exe_dir() {
    std::error_code error;
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error || !exe.has_parent_path()) return ".";
    return exe.parent_path();
}

}  // namespace tv
