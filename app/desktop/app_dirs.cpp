#include "app/desktop/app_dirs.h"

#include <glib.h>

#include <string>

namespace tv {
namespace {

std::optional<std::filesystem::path> special(GUserDirectory dir) {
    const char* path = g_get_user_special_dir(dir);
    if (!path) return std::nullopt;
    return std::filesystem::path(path);
}

}  // namespace

AppBaseDirs app_base_dirs(std::string_view app_id) {
    std::string id(app_id);
    std::filesystem::path data = std::filesystem::path(g_get_user_data_dir()) / id;
    return AppBaseDirs{
        std::filesystem::path(g_get_user_config_dir()) / id, data,          data,
        std::filesystem::path(g_get_user_cache_dir()) / id,  data / "logs",
    };
}

std::optional<std::filesystem::path> named_folder(std::string_view name, const AppBaseDirs& dirs,
                                                  const std::filesystem::path& resource_dir) {
    if (name == "appConfig") return dirs.config;
    if (name == "appData") return dirs.data;
    if (name == "appLocalData") return dirs.local_data;
    if (name == "appCache") return dirs.cache;
    if (name == "appLog") return dirs.log;
    if (name == "resource") return resource_dir;
    if (name == "home") return std::filesystem::path(g_get_home_dir());
    if (name == "temp") return std::filesystem::path(g_get_tmp_dir());
    if (name == "config") return std::filesystem::path(g_get_user_config_dir());
    if (name == "data" || name == "localData") return std::filesystem::path(g_get_user_data_dir());
    if (name == "cache") return std::filesystem::path(g_get_user_cache_dir());
    if (name == "desktop") return special(G_USER_DIRECTORY_DESKTOP);
    if (name == "document") return special(G_USER_DIRECTORY_DOCUMENTS);
    if (name == "download") return special(G_USER_DIRECTORY_DOWNLOAD);
    if (name == "picture") return special(G_USER_DIRECTORY_PICTURES);
    return std::nullopt;
}

}  // namespace tv
