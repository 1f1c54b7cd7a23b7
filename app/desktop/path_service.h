// The path service of the pages: path arithmetic and the folders resolved by name.
#pragma once

#include <filesystem>
#include <string_view>

#include "app/config/permissions.h"
#include "app/desktop/service_args.h"

namespace tv {

struct PathContext {
    AppBaseDirs dirs;
    std::filesystem::path resource_dir;
    std::filesystem::path cwd;
};

// `command` is the part after "plugin:path|".
ServiceResult call_path_service(std::string_view command, const nlohmann::json& args,
                                const PathContext& context);

}  // namespace tv
