#include "app/updates/file_read.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace tv {

namespace {

// Non-blocking, so that a FIFO in a file's place is refused instead of waited on.
constexpr int kReadFlags = O_RDONLY | O_CLOEXEC | O_NONBLOCK;

BundleFile regular_only(int fd) {
    BundleFile file(fd);
    struct stat info;
    if (file && (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))) return BundleFile();
    return file;
}

std::optional<Bytes> read_all(const BundleFile& file) {
    if (!file) return std::nullopt;
    Bytes bytes;
    std::uint8_t buffer[8192];
    while (true) {
        ssize_t got = ::read(file.fd(), buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return std::nullopt;
        if (got == 0) return bytes;
        bytes.insert(bytes.end(), buffer, buffer + got);
    }
}

}  // namespace

BundleFile::~BundleFile() {
    if (fd_ >= 0) ::close(fd_);
}

BundleFile open_bundle_file(const std::filesystem::path& folder, std::string_view relative) {
    BundleFile at(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    while (at) {
        std::size_t slash = relative.find('/');
        std::string part(relative.substr(0, slash));
        if (slash == std::string_view::npos) {
            return regular_only(::openat(at.fd(), part.c_str(), kReadFlags | O_NOFOLLOW));
        }
        relative.remove_prefix(slash + 1);
        at = BundleFile(
            ::openat(at.fd(), part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    }
    return BundleFile();
}

std::optional<Bytes> read_whole_file(const std::filesystem::path& path) {
    return read_all(regular_only(::open(path.c_str(), kReadFlags)));
}

std::optional<Bytes> read_bundle_file(const std::filesystem::path& folder,
                                      std::string_view relative) {
    return read_all(open_bundle_file(folder, relative));
}

}  // namespace tv
