#include "app/desktop/path_service.h"

#include "app/desktop/app_dirs.h"

namespace tv {
namespace {

namespace fs = std::filesystem;

// "a/b/" keeps naming "a/b" once normalised.
fs::path normal(const fs::path& path) {
    fs::path n = path.lexically_normal();
    if (!n.has_filename() && n.has_parent_path() && n != n.root_path()) n = n.parent_path();
    return n;
}

ServiceResult basename(const nlohmann::json& args) {
    auto path = string_arg(args, "path");
    if (!path) return path.error();
    std::string name = normal(*path).filename().string();
    if (name.empty() || name == "..") return AppError::bad_request("path has no base name");
    if (const auto* ext = arg(args, "ext"); ext && ext->is_string()) {
        auto suffix = ext->get<std::string>();
        if (name.size() > suffix.size() && name.ends_with(suffix)) {
            name.resize(name.size() - suffix.size());
        }
    }
    return nlohmann::json(name);
}

ServiceResult join(const nlohmann::json& args) {
    auto parts = strings_arg(args, "paths");
    if (!parts) return parts.error();
    fs::path joined;
    for (const auto& p : *parts) joined /= p;
    return nlohmann::json(normal(joined).string());
}

}  // namespace

ServiceResult call_path_service(std::string_view command, const nlohmann::json& args,
                                const PathContext& context) {
    if (command == "basename") return basename(args);
    if (command == "join") return join(args);
    if (command == "resolve_directory") {
        auto name = string_arg(args, "directory");
        if (!name) return name.error();
        auto folder = named_folder(*name, context.dirs, context.resource_dir);
        if (!folder) return AppError::bad_request("unknown folder: " + *name);
        fs::path result = *folder;
        if (const auto* rest = arg(args, "path"); rest && rest->is_string()) {
            result /= rest->get<std::string>();
        }
        return nlohmann::json(normal(result).string());
    }
    if (command == "resolve") {
        auto parts = strings_arg(args, "paths");
        if (!parts) return parts.error();
        fs::path resolved = context.cwd;
        for (const auto& p : *parts) resolved /= p;
        return nlohmann::json(normal(resolved).string());
    }

    auto path = string_arg(args, "path");
    if (!path) return path.error();
    fs::path p(*path);
    if (command == "dirname") {
        fs::path n = normal(p);
        if (!n.has_parent_path() || n == n.root_path()) {
            return AppError::bad_request("path has no parent folder");
        }
        return nlohmann::json(n.parent_path().string());
    }
    if (command == "extname") {
        std::string ext = normal(p).extension().string();
        if (ext.size() < 2) return AppError::bad_request("path has no extension");
        return nlohmann::json(ext.substr(1));
    }
    if (command == "is_absolute") return nlohmann::json(p.is_absolute());
    if (command == "normalize") return nlohmann::json(normal(p).string());
    return unavailable("plugin:path|" + std::string(command));
}

}  // namespace tv
