// Replacing a whole file so that a crash or a failed write never leaves it half-written: the one
// procedure behind every file the engine and the application replace. No dependency beyond the
// C++ library and POSIX, so that both trees link it.
#pragma once

#include <filesystem>
#include <string_view>

namespace common {

// The failure code of a target that exists and is not a regular file (after following links).
inline constexpr int kNotRegularFile = -1;

// Writes `bytes` to the temporary file `temporary_name` (default: the target's name + ".tmp") in
// the target's folder, flushes it to the disk, renames it over the target and flushes the folder. A
// link to a regular file replaces the file it names; a name that is not a regular file (folder,
// device, FIFO, socket, dangling link) is refused before anything is written. The temporary file is
// removed on every failure; an existing target keeps its permission bits. 0, an errno code, or
// kNotRegularFile.
int durable_replace(const std::filesystem::path& target, std::string_view bytes,
                    const std::filesystem::path& temporary_name = {});

}  // namespace common
