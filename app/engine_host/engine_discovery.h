// The engines folder: every engine executable below it as an engine record, with an identifier
// from its path, the builds of one engine family in the order in which the processor suits them.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "app/engine_host/engine_cpu_level.h"
#include "app/shell/app_error.h"
#include "app/shell/json_store.h"

namespace tv {

// "local-" and the first 8 bytes of the SHA-256 of the text, in lowercase hexadecimal.
std::string engine_id_for_path(std::string_view path_text);

// The family build's tier r when the processor runs it (r at most `cpu_level`), -r when it does
// not; 0 for every name outside the family's table.
int engine_tier_rank(std::string_view name, int cpu_level);

// Appends a record for each engine file of `folder` and, at once, of each folder below it, in
// listing order. Folders are reached through links too; a link back to a folder being walked is
// not followed again. Engine files: names with the extension "exe" (the name is the stem), and
// regular files with an execute bit (the name is the whole file name). Fails with "读取目录失败: "
// or "读取目录项失败: " and the system text, the records so far left in `list`.
Result<void> walk_engine_dir(const std::filesystem::path& folder, std::vector<Json>& list);

// The records of `base_dir`/"engines" in a stable sort by tier rank, highest first; none when the
// folder is missing.
Result<std::vector<Json>> scan_engines(const std::filesystem::path& base_dir,
                                       int cpu_level = engine_cpu_level(common::read_cpuid()));

}  // namespace tv
