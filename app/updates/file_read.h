// Reading whole files of the web folder: never through a FIFO, device or folder, and inside a
// bundle never through a link.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>
#include <utility>

#include "app/config/embedded_assets.h"

namespace tv {

// An open file descriptor, closed when it goes; -1 when none.
class BundleFile {
  public:
    explicit BundleFile(int fd = -1) : fd_(fd) {}
    BundleFile(BundleFile&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
    BundleFile& operator=(BundleFile&& other) noexcept {
        std::swap(fd_, other.fd_);
        return *this;
    }
    ~BundleFile();
    int fd() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }

  private:
    int fd_;
};

// Opens the bundle-relative path `relative` ('/'-separated, as the path rule gives it) inside
// `folder` for reading. No part of it may be a link, so nothing outside the folder is reached; it
// must name a regular file. Closed when it is not.
BundleFile open_bundle_file(const std::filesystem::path& folder, std::string_view relative);

// The bytes of a regular file, or nothing when it is missing, not a regular file or unreadable.
std::optional<Bytes> read_whole_file(const std::filesystem::path& path);

// The bytes of a bundle file opened as open_bundle_file does, or nothing.
std::optional<Bytes> read_bundle_file(const std::filesystem::path& folder,
                                      std::string_view relative);

}  // namespace tv
