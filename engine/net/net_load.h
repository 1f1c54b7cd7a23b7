#pragma once

// Reading, checking and installing a net file as the active net.

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace jq {
inline namespace JQ_TIER_NS {

// Opens a file by its UTF-8 path with a C mode text ("rb", "wb", "ab"); null when it cannot or
// when the name is not a regular file (a folder, FIFO or device is never waited on).
std::FILE* open_utf8(const std::string& path, const char* mode);

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using UniqueFile = std::unique_ptr<std::FILE, FileCloser>;

// Reads the whole of an open file, its size found by seeking to its end; false when the size
// cannot be determined, is 0, or fewer bytes are read.
bool read_whole_file(std::FILE* f, std::vector<std::uint8_t>& content);

// Reads the raw or compressed net file at `path` (used unchanged), checks it and installs it as
// the active net. False with a reason in `error` (when given) when the file was refused or
// unreadable; a refusal before the weights are replaced leaves the previous net active.
bool load_net(const std::string& path, std::string* error = nullptr);

}  // namespace JQ_TIER_NS
}  // namespace jq
