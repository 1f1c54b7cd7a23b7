#pragma once

// Test helpers: raw net images of a chosen shape, and files holding given bytes.

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace jq_testing {

struct Shape {
    std::uint32_t version = 1, width = 128, scheme = 0, l1 = 16, l2 = 32, flags = 0;
};

inline std::uint32_t feature_count(std::uint32_t scheme) {
    constexpr std::uint32_t buckets[] = {1, 3, 2, 6};
    return buckets[scheme] * 1440 + 30;
}

// The exact image size of a shape, transcribed from the format's size rules.
inline std::uint64_t image_size(const Shape& s) {
    std::uint64_t w = s.width, f = feature_count(s.scheme);
    std::uint64_t l1 = s.l1, l2 = s.l2, p = l1 == 32 ? 64 : 32, o = l2 * (1 + (s.flags & 1));
    std::uint64_t stack = l1 * w + 4 * l1 + 4 * l2 + l2 * p + o + 4;
    return (s.version == 3 ? 56 : 40) + 2 * w + 2 * w * f + 64 * f + 16 * stack;
}

inline void put_u32(std::vector<std::uint8_t>& image, std::size_t offset, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) image[offset + i] = std::uint8_t(v >> (8 * i));
}

// The raw header of the shape alone: 40 bytes for version 1, 56 for version 3.
inline std::vector<std::uint8_t> raw_header(const Shape& s) {
    std::vector<std::uint8_t> header(s.version == 3 ? 56 : 40);
    const char magic[] = "JQQNNUE1";
    std::copy(magic, magic + 8, header.begin());
    std::uint32_t fields[] = {s.version, s.width, feature_count(s.scheme), s.scheme, 16, 16, s.l1,
                              s.l2,      s.flags};
    for (int i = 0; i < (s.version == 3 ? 9 : 8); ++i) put_u32(header, 8 + 4 * i, fields[i]);
    return header;
}

// A well-formed image of the shape with an all-zero body.
inline std::vector<std::uint8_t> zero_image(const Shape& s) {
    std::vector<std::uint8_t> image = raw_header(s);
    image.resize(image_size(s));
    return image;
}

// Caps the address space of this (child) process at its present size plus `headroom` bytes.
inline void limit_memory(std::size_t headroom) {
    std::size_t pages = 0;
    std::ifstream("/proc/self/statm") >> pages;
    rlimit limit{};
    limit.rlim_cur = limit.rlim_max = pages * sysconf(_SC_PAGESIZE) + headroom;
    setrlimit(RLIMIT_AS, &limit);
}

inline std::string temp_path(const std::string& name) {
    return (std::filesystem::temp_directory_path() / (std::to_string(getpid()) + "_" + name))
        .string();
}

inline std::string write_temp(const std::string& name, const std::vector<std::uint8_t>& bytes) {
    std::string path = temp_path(name);
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    return path;
}

inline std::vector<std::uint8_t> read_bytes(const std::string& path) {
    std::vector<std::uint8_t> bytes;
    if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
        std::uint8_t chunk[65536];
        std::size_t n;
        while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0)
            bytes.insert(bytes.end(), chunk, chunk + n);
        std::fclose(f);
    }
    return bytes;
}

inline std::vector<std::uint8_t> text_bytes(const std::string& text) {
    return {text.begin(), text.end()};
}

// A named pipe that hands a few bytes (fewer than a pipe holds) to its first reader: a file whose
// size cannot be found by seeking to its end.
class FeedingPipe {
  public:
    FeedingPipe(const std::string& name, std::vector<std::uint8_t> bytes) : path_(temp_path(name)) {
        mkfifo(path_.c_str(), 0600);
        writer_ = std::thread([this, bytes = std::move(bytes)] {
            sigset_t pipe_signal;  // a reader that leaves early is no failure of the test
            sigemptyset(&pipe_signal);
            sigaddset(&pipe_signal, SIGPIPE);
            pthread_sigmask(SIG_BLOCK, &pipe_signal, nullptr);
            int fd = ::open(path_.c_str(), O_WRONLY);  // waits for the reader
            if (fd < 0) return;
            [[maybe_unused]] ssize_t n = ::write(fd, bytes.data(), bytes.size());
            ::close(fd);
        });
    }
    ~FeedingPipe() {
        // A reader that never came: open the read end here so that the writer can finish.
        int fd = ::open(path_.c_str(), O_RDONLY | O_NONBLOCK);
        writer_.join();
        if (fd >= 0) ::close(fd);
        std::remove(path_.c_str());
    }
    const std::string& path() const { return path_; }

  private:
    std::string path_;
    std::thread writer_;
};

}  // namespace jq_testing
