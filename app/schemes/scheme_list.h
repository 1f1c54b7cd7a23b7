// The listing of the user's schemes: presets copied first, files of older versions moved to
// their present names, identity and builtin mark set from the file names, the general scheme
// created when missing, duplicates dropped, the display order applied.
#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "app/shell/app_error.h"
#include "app/shell/json_store.h"

namespace tv {

// (sortNum as a double, 0 when missing or not a number; name, "" when not a string).
std::pair<double, std::string> scheme_sort_key(const Json& value);

// Every scheme of `schemes` in display order. Fails only when the general scheme is missing and
// cannot be written.
Result<std::vector<Json>> list_schemes(const std::filesystem::path& schemes,
                                       const std::filesystem::path& presets);

}  // namespace tv
