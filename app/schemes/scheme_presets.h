// The builtin presets: scheme files shipped in the presets folder and copied into the schemes
// folder unless the user already has a scheme of that name or deleted it. The deletions are kept
// in ".builtin.json" in the schemes folder.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "app/shell/app_error.h"

namespace tv {

// Whether `presets` holds a regular file "<id>.json" (links followed).
bool is_builtin_preset(const std::filesystem::path& presets, std::string_view id);

// The identifiers the user deleted; empty when the manifest is missing or unreadable, and, with
// the warning "内置方案清单损坏，按未删除处理: ...", when it is damaged.
std::vector<std::string> read_builtin_manifest(const std::filesystem::path& schemes);
Result<void> write_builtin_manifest(const std::filesystem::path& schemes,
                                    const std::vector<std::string>& deleted);
// Adds the identifier to the deletions once and writes the manifest back.
Result<void> mark_builtin_deleted(const std::filesystem::path& schemes, std::string_view id);

// Copies the presets that are neither present nor deleted, in the byte order of their names,
// then writes the manifest back. Gives the number of schemes written; 0, touching nothing, when
// `presets` is not a folder.
Result<int> sync_builtin_schemes(const std::filesystem::path& presets,
                                 const std::filesystem::path& schemes);
// Forgets every deletion, then copies.
Result<int> restore_builtin_schemes(const std::filesystem::path& presets,
                                    const std::filesystem::path& schemes);

}  // namespace tv
