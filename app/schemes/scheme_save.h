// Saving an edited scheme under the stem its name gives (moving its file when the name changed)
// and deleting one (remembering a deleted preset so it is not copied back).
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "app/shell/app_error.h"
#include "app/shell/json_store.h"

namespace tv {

// The text for a name that leaves no usable stem.
inline constexpr std::string_view kEmptySchemeNameText =
    "方案名不能为空，也不能用 \\ / : * ? \" < > | 这些字符";

// `old_id` is the identifier the interface loaded the scheme under; none or "" for a new one.
// Gives the stored object with `builtin`.
Result<Json> save_scheme(const std::filesystem::path& schemes, const std::filesystem::path& presets,
                         const Json& scheme, const std::optional<std::string>& old_id);

Result<void> delete_scheme(const std::filesystem::path& schemes,
                           const std::filesystem::path& presets, std::string_view id);

}  // namespace tv
