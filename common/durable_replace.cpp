#include "common/durable_replace.h"

#include <cerrno>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace common {

namespace {

int write_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return errno;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return 0;
}

int fsync_folder(const std::filesystem::path& folder) {
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return errno;
    int code = ::fsync(fd) == 0 ? 0 : errno;
    ::close(fd);
    return code;
}

}  // namespace

int durable_replace(const std::filesystem::path& requested, std::string_view bytes,
                    const std::filesystem::path& temporary_name) {
    std::filesystem::path target = requested;
    struct stat info;
    bool exists = ::stat(requested.c_str(), &info) == 0;
    if (!exists && errno != ENOENT) return errno;
    if (exists && !S_ISREG(info.st_mode)) return kNotRegularFile;
    struct stat own;
    if (::lstat(requested.c_str(), &own) == 0 && S_ISLNK(own.st_mode)) {
        if (!exists) return kNotRegularFile;  // a dangling link
        std::error_code error;
        target = std::filesystem::canonical(requested, error);
        if (error) return error.value();
    }

    std::filesystem::path temporary = target;
    if (temporary_name.empty()) {
        temporary += ".tmp";
    } else {
        temporary.replace_filename(temporary_name);
    }
    // Never through a link, FIFO or device found under the temporary name.
    int fd = ::open(temporary.c_str(),
                    O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0666);
    if (fd < 0) return errno;
    struct stat made;
    if (::fstat(fd, &made) != 0 || !S_ISREG(made.st_mode)) {
        ::close(fd);
        return kNotRegularFile;
    }
    int code = write_all(fd, bytes);
    if (code == 0 && exists && ::fchmod(fd, info.st_mode & 07777) != 0) code = errno;
    if (code == 0 && ::fsync(fd) != 0) code = errno;
    if (::close(fd) != 0 && code == 0) code = errno;
    if (code == 0 && ::rename(temporary.c_str(), target.c_str()) != 0) code = errno;
    if (code != 0) {
        ::unlink(temporary.c_str());
        return code;
    }
    std::filesystem::path folder = target.parent_path();
    return fsync_folder(folder.empty() ? "." : folder);
}

}  // namespace common
