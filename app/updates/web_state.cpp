#include "app/updates/web_state.h"

#include <sys/stat.h>

#include <limits>
#include <set>

#include <nlohmann/json.hpp>

#include "app/shell/replace_file.h"
#include "app/updates/file_read.h"

namespace tv {

namespace fs = std::filesystem;
using Json = nlohmann::json;

namespace {

constexpr std::size_t kMaxVersionName = 32;

// A version key: a string, or null for nothing; false for any other value.
bool read_version(const Json& value, std::optional<std::string>* version) {
    if (value.is_string()) {
        *version = value.get<std::string>();
        return true;
    }
    version->reset();
    return value.is_null();
}

std::optional<std::uint32_t> attempts_of(const Json& value) {
    constexpr auto kMax = std::numeric_limits<std::uint32_t>::max();
    if (value.is_number_unsigned() && value.get<std::uint64_t>() <= kMax) {
        return static_cast<std::uint32_t>(value.get<std::uint64_t>());
    }
    if (value.is_number_integer() && value.get<std::int64_t>() >= 0 &&
        value.get<std::int64_t>() <= kMax) {
        return static_cast<std::uint32_t>(value.get<std::int64_t>());
    }
    return std::nullopt;
}

Result<void> io_error(const std::error_code& error) {
    return AppError::io(os_error_text(error.value()));
}

Result<std::string> json_text(const std::string& text) {
    try {
        return Json(text).dump();
    } catch (const Json::exception& e) {
        return AppError::storage(e.what());
    }
}

Result<std::string> version_text(const std::optional<std::string>& version) {
    if (!version) return std::string("null");
    return json_text(*version);
}

}  // namespace

std::optional<WebState> parse_web_state(std::string_view text) {
    // A key given twice at the top level makes the file unreadable; the parser itself would keep
    // the last one.
    std::set<std::string> seen;
    bool repeated = false;
    auto watch_keys = [&](int depth, Json::parse_event_t event, Json& parsed) {
        if (event == Json::parse_event_t::key && depth == 1 &&
            !seen.insert(parsed.get<std::string>()).second) {
            repeated = true;
        }
        return true;
    };
    Json value = Json::parse(text.begin(), text.end(), watch_keys, false);
    if (value.is_discarded() || repeated || !value.is_object()) return std::nullopt;

    WebState state;
    if (auto it = value.find("nativeVersion"); it != value.end()) {
        if (!it->is_string()) return std::nullopt;
        state.native_version = it->get<std::string>();
    }
    for (auto [key, field] : {std::pair{"current", &state.current}, std::pair{"prev", &state.prev},
                              std::pair{"pending", &state.pending}}) {
        if (auto it = value.find(key); it != value.end() && !read_version(*it, field)) {
            return std::nullopt;
        }
    }
    if (auto it = value.find("attempts"); it != value.end()) {
        auto attempts = attempts_of(*it);
        if (!attempts) return std::nullopt;
        state.attempts = *attempts;
    }
    return state;
}

Result<std::string> serialize_web_state(const WebState& state) {
    auto native = json_text(state.native_version);
    if (!native) return std::move(native).error();
    std::string out = "{\n  \"nativeVersion\": " + *native;
    for (auto [key, field] : {std::pair{"current", &state.current}, std::pair{"prev", &state.prev},
                              std::pair{"pending", &state.pending}}) {
        auto text = version_text(*field);
        if (!text) return std::move(text).error();
        out += ",\n  \"" + std::string(key) + "\": " + *text;
    }
    out += ",\n  \"attempts\": " + std::to_string(state.attempts) + "\n}";
    return out;
}

Result<fs::path> web_bundle_dir(const AppDataFolder& app_data_folder) {
    auto folder = app_data_folder();
    if (!folder) return AppError::storage("无法获取应用数据目录: " + folder.error().message);
    return *folder / "web";
}

Result<fs::path> web_bundle_version_valid(const AppDataFolder& app_data_folder,
                                          std::string_view version) {
    bool has_digit = false;
    bool only_digits_and_points = true;
    for (char c : version) {
        has_digit |= c >= '0' && c <= '9';
        only_digits_and_points &= (c >= '0' && c <= '9') || c == '.';
    }
    if (version.size() > kMaxVersionName || !has_digit || !only_digits_and_points) {
        return AppError::bad_request("前端包版本号不合法");
    }
    auto dir = web_bundle_dir(app_data_folder);
    if (!dir) return std::move(dir).error();
    return *dir / std::string(version);
}

WebState web_state_load(const AppDataFolder& app_data_folder) {
    auto dir = web_bundle_dir(app_data_folder);
    if (!dir) return {};
    auto bytes = read_whole_file(*dir / kWebStateFile);
    if (!bytes) return {};
    return parse_web_state({reinterpret_cast<const char*>(bytes->data()), bytes->size()})
        .value_or(WebState{});
}

Result<void> web_state_save(const AppDataFolder& app_data_folder, const WebState& state) {
    auto dir = web_bundle_dir(app_data_folder);
    if (!dir) return std::move(dir).error();
    std::error_code error;
    fs::create_directories(*dir, error);
    if (error) return io_error(error);
    auto text = serialize_web_state(state);
    if (!text) return std::move(text).error();

    return replace_file(*dir / kWebStateFile, *text, kWebStateTempFile);
}

std::optional<std::string> web_state_current_version(const AppDataFolder& app_data_folder) {
    return web_state_load(app_data_folder).current;
}

std::string native_version_id(std::string_view app_version, const fs::path& executable) {
    std::string id = std::string(app_version) + "#";
    struct stat info;
    if (::stat(executable.c_str(), &info) != 0 || info.st_mtim.tv_sec < 0) return id;
    return id + std::to_string(info.st_mtim.tv_sec) + "-" + std::to_string(info.st_size);
}

std::string_view app_flavor_id(const std::optional<std::string>& product_name) {
    if (product_name && product_name->find("揭棋") != std::string::npos) return "deduruv-idozo";
    return "desktop";
}

}  // namespace tv
