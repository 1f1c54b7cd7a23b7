#include "app/shell/app_handle.h"

namespace tv {

Result<std::filesystem::path> app_resource_dir(const AppHandle* app) {
    auto resources =
        app ? app->resource_dir() : Result<std::filesystem::path>(AppError::io("no shell"));
    if (!resources) return AppError::io("获取资源目录失败: " + resources.error().text());
    return resources;
}

}  // namespace tv
