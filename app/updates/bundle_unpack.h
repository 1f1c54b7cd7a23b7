// Unpacking a downloaded interface bundle: the ZIP archive, read from memory, becomes regular
// files below the staging folder, each name through the bundle path rule, synced to the disk.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string_view>

#include "app/shell/app_error.h"

namespace tv {

// The most the file entries of one archive may declare, in all.
inline constexpr std::uint64_t kMaxBundleUnpackedBytes = 125829120;

// Writes the archive's file entries, in central-directory order, below `staging`; directory
// entries are skipped. BadRequest "前端资源包损坏: {}" (also for an entry that yields more than it
// declares), "前端资源包解压后过大", "前端资源包路径不合法"; Io with the system's or the ZIP
// reader's text. Files written before a failure stay. On success every file and folder below
// `staging`, and `staging` itself, have been synced.
Result<void> web_bundle_unpack(std::string_view archive, const std::filesystem::path& staging);

// fsync of a folder, so that the names in it last; Io with the system's text.
Result<void> sync_folder(const std::filesystem::path& folder);

}  // namespace tv
