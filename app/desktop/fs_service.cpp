#include "app/desktop/fs_service.h"

#include <cerrno>
#include <cstring>
#include <iterator>
#include <system_error>

#include "app/desktop/app_dirs.h"
#include "app/shell/compact_json.h"

namespace tv {
namespace {

namespace fs = std::filesystem;

AppError io_error(const std::error_code& ec) {
    return AppError::io(ec.message() + " (os error " + std::to_string(ec.value()) + ")");
}

AppError errno_error() {
    return io_error(std::error_code(errno, std::generic_category()));
}

// Text for the page: bytes that are not UTF-8 become replacement characters.
nlohmann::json text_value(const std::string& bytes) {
    return nlohmann::json::parse(compact_json(bytes));
}

Result<std::string> read_whole(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return errno_error();
    std::string data((std::istreambuf_iterator<char>(in)), {});
    if (in.bad()) return errno_error();
    return data;
}

// The folders as the system resolves them, links followed.
AppBaseDirs resolved(const AppBaseDirs& dirs) {
    auto real = [](const fs::path& folder) {
        std::error_code ec;
        fs::path path = fs::weakly_canonical(folder, ec);
        return ec ? fs::path() : path;
    };
    return {real(dirs.config), real(dirs.data), real(dirs.local_data), real(dirs.cache),
            real(dirs.log)};
}

// A link inside the scope must not lead out of it, nor into the denied folder.
bool resolves_in_scope(const fs::path& path, const AppBaseDirs& dirs) {
    std::error_code ec;
    fs::path real = fs::weakly_canonical(path, ec);
    return !ec && fs_path_in_scope(real, resolved(dirs));
}

}  // namespace

Result<fs::path> FsService::scoped_path(const nlohmann::json& args) const {
    auto text = string_arg(args, "path");
    if (!text) return text.error();
    fs::path path(*text);
    const auto* options = arg(args, "options");
    if (const auto* base = options ? arg(*options, "baseDir") : nullptr) {
        auto folder = base->is_string() ? named_folder(base->get<std::string>(), context_.dirs,
                                                       context_.resource_dir)
                                        : std::nullopt;
        if (!folder) return AppError::bad_request("unknown folder: " + base->dump());
        path = *folder / path;
    }
    if (!fs_path_in_scope(path, context_.dirs) || !resolves_in_scope(path, context_.dirs)) {
        return AppError::io("forbidden path: " + path.string());
    }
    return path.lexically_normal();
}

ServiceResult FsService::call(std::string_view command, const nlohmann::json& args) {
    if (command == "read_text_file_lines_next") {
        auto rid = id_arg(args, "rid");
        if (!rid) return rid.error();
        return next_line(*rid);
    }
    auto path = scoped_path(args);
    if (!path) return path.error();
    std::error_code ec;

    if (command == "exists") return nlohmann::json(fs::exists(*path, ec));
    if (command == "mkdir") {
        const auto* options = arg(args, "options");
        const auto* recursive = options ? arg(*options, "recursive") : nullptr;
        if (recursive && recursive->is_boolean() && recursive->get<bool>()) {
            fs::create_directories(*path, ec);
        } else if (!fs::create_directory(*path, ec) && !ec) {
            ec = std::make_error_code(std::errc::file_exists);
        }
        if (ec) return io_error(ec);
        return nlohmann::json(nullptr);
    }
    if (command == "read_dir") {
        nlohmann::json entries = nlohmann::json::array();
        for (fs::directory_iterator it(*path, ec), end; !ec && it != end; it.increment(ec)) {
            std::error_code ignored;
            entries.push_back({{"name", text_value(it->path().filename().string())},
                               {"isDirectory", it->is_directory(ignored)},
                               {"isFile", it->is_regular_file(ignored)},
                               {"isSymlink", it->is_symlink(ignored)}});
        }
        if (ec) return io_error(ec);
        return entries;
    }
    if (command == "read_file" || command == "read_text_file") {
        auto data = read_whole(*path);
        if (!data) return data.error();
        if (command == "read_text_file") return text_value(*data);
        return nlohmann::json(std::vector<std::uint8_t>(data->begin(), data->end()));
    }
    if (command == "read_text_file_lines") {
        auto reader = std::make_unique<std::ifstream>(*path, std::ios::binary);
        if (!*reader) return errno_error();
        std::lock_guard lock(mutex_);
        std::uint64_t id = next_id_++;
        readers_.emplace(id, std::move(reader));
        return nlohmann::json(id);
    }
    return unavailable("plugin:fs|" + std::string(command));
}

ServiceResult FsService::next_line(std::uint64_t resource_id) {
    std::lock_guard lock(mutex_);
    auto it = readers_.find(resource_id);
    if (it == readers_.end()) return AppError::bad_request("unknown resource id");
    std::string line;
    if (!std::getline(*it->second, line)) {
        readers_.erase(it);
        return nlohmann::json{{"line", nullptr}, {"done", true}};
    }
    if (line.ends_with('\r')) line.pop_back();
    return nlohmann::json{{"line", text_value(line)}, {"done", false}};
}

bool FsService::close(std::uint64_t resource_id) {
    std::lock_guard lock(mutex_);
    return readers_.erase(resource_id) > 0;
}

}  // namespace tv
