// Reading a whole file of the web folder.
#pragma once

#include <filesystem>
#include <optional>

#include "app/config/embedded_assets.h"

namespace tv {

// The bytes of a regular file, or nothing when it is missing, not a regular file or unreadable.
std::optional<Bytes> read_whole_file(const std::filesystem::path& path);

}  // namespace tv
