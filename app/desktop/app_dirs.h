// The per-user folders named after the application identifier, and the other folders that the
// path service resolves by name.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

#include "app/config/permissions.h"

namespace tv {

// $XDG_CONFIG_HOME/<id>, $XDG_DATA_HOME/<id> (data and local data alike), $XDG_CACHE_HOME/<id>,
// and the data folder's "logs".
AppBaseDirs app_base_dirs(std::string_view app_id);

// A folder by its name ("appData", "home", "temp", "resource", ...); nothing for an unknown name
// or a folder the system does not name.
std::optional<std::filesystem::path> named_folder(std::string_view name, const AppBaseDirs& dirs,
                                                  const std::filesystem::path& resource_dir);

}  // namespace tv
