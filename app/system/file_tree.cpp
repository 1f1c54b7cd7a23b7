#include "app/system/file_tree.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

#include "app/shell/json_reader.h"
#include "app/shell/json_writer.h"
#include "app/system/file_paths.h"

namespace tv {

namespace {

using Dir = std::unique_ptr<DIR, int (*)(DIR*)>;

AppError os_error(int code) {
    return AppError::io(os_error_text(code));
}

double mtime_ms(const struct stat& info) {
    if (info.st_mtim.tv_sec < 0) return 0;
    return (static_cast<double>(info.st_mtim.tv_sec) +
            static_cast<double>(info.st_mtim.tv_nsec) / 1e9) *
           1000;
}

// Removes the entry `name` of the folder `parent` (a descriptor, or AT_FDCWD with a whole path).
int remove_entry(int parent, const char* name) {
    int fd = ::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        // A link (ELOOP) or anything that is no folder goes as it is.
        if (errno == ELOOP || errno == ENOTDIR) return ::unlinkat(parent, name, 0) == 0 ? 0 : errno;
        if (errno != EACCES) return errno;
        // A folder that cannot even be read: give it the owner's rights first.
        if (::fchmodat(parent, name, S_IRWXU, 0) != 0) return errno;
        fd = ::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) return errno;
    }
    struct stat info;
    if (::fstat(fd, &info) == 0 && (info.st_mode & S_IRWXU) != S_IRWXU) {
        ::fchmod(fd, info.st_mode | S_IRWXU);
    }
    Dir dir(::fdopendir(fd), ::closedir);
    if (!dir) {
        int code = errno;
        ::close(fd);
        return code;
    }
    for (;;) {
        errno = 0;
        const dirent* entry = ::readdir(dir.get());
        if (!entry) {
            if (errno != 0) return errno;
            break;
        }
        std::string_view child = entry->d_name;
        if (child == "." || child == "..") continue;
        if (int code = remove_entry(::dirfd(dir.get()), entry->d_name); code != 0) return code;
    }
    dir.reset();
    return ::unlinkat(parent, name, AT_REMOVEDIR) == 0 ? 0 : errno;
}

}  // namespace

Result<std::string> file_get_stats(const std::string& path) {
    if (auto checked = check_path_text(path); !checked) return std::move(checked).error();
    struct stat info;
    if (::stat(path.c_str(), &info) != 0) return os_error(errno);
    bool folder = S_ISDIR(info.st_mode);
    // The engine pages add only files that can be run: a regular file with an execute bit.
    bool executable = S_ISREG(info.st_mode) && (info.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH)) != 0;
    std::string size = std::to_string(folder ? 0 : static_cast<std::uint64_t>(info.st_size));
    return R"({"size":)" + size + R"(,"mtime":)" + json_double_text(mtime_ms(info)) +
           R"(,"isFile":)" + (folder ? "false" : "true") + R"(,"isDirectory":)" +
           (folder ? "true" : "false") + R"(,"isExecutable":)" + (executable ? "true" : "false") +
           "}";
}

Result<Json> file_read_directory(const std::string& path) {
    if (auto checked = check_path_text(path); !checked) return std::move(checked).error();
    Dir dir(::opendir(path.c_str()), ::closedir);
    if (!dir) return os_error(errno);
    Json names = Json::array();
    for (;;) {
        errno = 0;
        const dirent* entry = ::readdir(dir.get());
        if (!entry) {
            if (errno != 0) return os_error(errno);
            break;
        }
        std::string_view name = entry->d_name;
        if (name == "." || name == ".." || !valid_utf8(name)) continue;
        names.push_back(std::string(name));
    }
    return names;
}

bool file_exists(const std::string& path) {
    struct stat info;
    return check_path_text(path) && ::stat(path.c_str(), &info) == 0;
}

Result<Json> file_create_directory(const std::string& path) {
    if (auto checked = check_path_text(path); !checked) return std::move(checked).error();
    if (auto made = make_folders(path); !made) return std::move(made).error();
    return Json(true);
}

Result<Json> file_delete_file(const std::string& path) {
    if (auto checked = check_path_text(path); !checked) return std::move(checked).error();
    if (::unlink(path.c_str()) != 0) return os_error(errno);
    return Json(true);
}

Result<Json> file_delete_directory(const std::string& path) {
    if (!file_exists(path)) return Json(true);
    struct stat own;
    if (::lstat(path.c_str(), &own) != 0) return os_error(errno);
    if (!S_ISDIR(own.st_mode) && !S_ISLNK(own.st_mode)) return os_error(ENOTDIR);
    if (int code = remove_entry(AT_FDCWD, path.c_str()); code != 0) return os_error(code);
    return Json(true);
}

}  // namespace tv
