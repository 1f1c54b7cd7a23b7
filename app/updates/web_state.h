// The interface-bundle state file "web-state.json" in the web folder (the application data folder
// + "web"): which bundle is served, which was served before, which waits for the next start, how
// many starts went unconfirmed, and for which build of the application this was recorded.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "app/shell/app_error.h"

namespace tv {

struct WebState {
    std::string native_version;          // "nativeVersion"
    std::optional<std::string> current;  // nothing: the embedded interface is served
    std::optional<std::string> prev;
    std::optional<std::string> pending;
    std::uint32_t attempts = 0;

    bool operator==(const WebState&) const = default;
};

inline constexpr std::string_view kWebStateFile = "web-state.json";
inline constexpr std::string_view kWebStateTempFile = "web-state.tmp";

// The record read strictly: any order, unknown keys ignored, missing keys defaulted; nothing for
// text that is not one JSON object, a repeated key or a value of the wrong type.
std::optional<WebState> parse_web_state(std::string_view text);

// The five keys in their fixed order, two-space indent, no final line break. Storage with the
// JSON writer's message for a text that is not UTF-8.
Result<std::string> serialize_web_state(const WebState& state);

// The application data folder, or an error whose message is the cause's own text.
using AppDataFolder = std::function<Result<std::filesystem::path>()>;

// The application data folder + "web", not created. Storage, "无法获取应用数据目录: " + cause.
Result<std::filesystem::path> web_bundle_dir(const AppDataFolder& app_data_folder);

// The bundle folder for a name of 1 to 32 ASCII digits and '.' with at least one digit;
// BadRequest "前端包版本号不合法" otherwise (tested before the web folder is resolved).
Result<std::filesystem::path> web_bundle_version_valid(const AppDataFolder& app_data_folder,
                                                       std::string_view version);

// The stored record, or the default record on any failure; never reports one.
WebState web_state_load(const AppDataFolder& app_data_folder);

// Replaces "web-state.json" through its temporary file web-state.tmp (replace_file).
Result<void> web_state_save(const AppDataFolder& app_data_folder, const WebState& state);

std::optional<std::string> web_state_current_version(const AppDataFolder& app_data_folder);

// app_version + "#" + mtime seconds + "-" + size of the executable; the stamp is empty when its
// metadata cannot be read or its mtime lies before 1970.
std::string native_version_id(std::string_view app_version,
                              const std::filesystem::path& executable = "/proc/self/exe");

// "deduruv-idozo" for a product name holding "揭棋", else "desktop".
std::string_view app_flavor_id(const std::optional<std::string>& product_name);

}  // namespace tv
