#include "app/system/file_paths.h"

#include <sys/stat.h>

#include <cerrno>

namespace tv {

Result<void> check_path_text(std::string_view path) {
    if (path.find('\0') != std::string_view::npos) return AppError::io(std::string(kNulInPathText));
    return {};
}

Result<void> make_folders(const std::string& folder) {
    // Each prefix in turn, so the error is the system's own for the level that fails.
    for (std::size_t end = 0; end != std::string::npos;) {
        end = folder.find('/', end + 1);
        std::string prefix = folder.substr(0, end);
        if (prefix.empty() || prefix.back() == '/') continue;
        if (::mkdir(prefix.c_str(), 0777) == 0) continue;
        int code = errno;
        struct stat info;
        if (code == EEXIST && ::stat(prefix.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) continue;
        return AppError::io(os_error_text(code));
    }
    return {};
}

Result<void> make_parent_folders(const std::string& path) {
    std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos || slash == 0) return {};
    return make_folders(path.substr(0, slash));
}

std::string file_get_file_name(std::string_view path) {
    std::string_view last;
    for (std::size_t start = 0; start <= path.size();) {
        std::size_t end = path.find('/', start);
        if (end == std::string_view::npos) end = path.size();
        std::string_view component = path.substr(start, end - start);
        if (!component.empty() && component != ".") last = component;
        start = end + 1;
    }
    return last == ".." ? "" : std::string(last);
}

std::string file_join_path(std::string_view base, std::string_view relative) {
    if (relative.starts_with('/')) return std::string(relative);
    std::string joined(base);
    if (!joined.empty() && !joined.ends_with('/')) joined.push_back('/');
    return joined.append(relative);
}

}  // namespace tv
