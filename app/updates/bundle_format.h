// What an interface bundle is: its version rule, the match with the application, the one path
// rule for every name that reaches the bundle folder, the folder test and the verification of the
// files against the SHA-256 digests of "web-manifest.json".
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "app/shell/app_error.h"

namespace tv {

inline constexpr std::string_view kBundleManifestFile = "web-manifest.json";
inline constexpr std::string_view kBundleEntryPage = "index.html";

// 1 to 32 bytes of ASCII digits and '.', exactly four '.'-separated parts (empty parts count).
bool web_bundle_version_follows_rule(std::string_view version);

// The first three parts of the version equal the first three of the application version.
bool web_bundle_version_matches(std::string_view version, std::string_view app_version);

// The name as a bundle-relative path with '/' separators: empty and "." parts skipped; "..", a
// part holding '\', ':' or a NUL byte, or no part at all refuse it.
std::optional<std::string> web_bundle_normalize_path(std::string_view name);

// A request path percent-decoded once and read as UTF-8 (U+FFFD for invalid sequences), then
// "index.html" for "" and "/", else the path rule.
std::optional<std::string> web_bundle_request_path(std::string_view path);

// "index.html" is a regular file and the manifest is a JSON object whose "version" is `version`.
bool web_bundle_folder_ready(const std::filesystem::path& folder, std::string_view version);

// Checks every file that "files" lists, in key order, against its digest (hexadecimal, either
// case). BadRequest "前端资源包路径不合法", "前端资源包缺少文件" or "前端资源包校验失败".
Result<void> web_bundle_verify(const nlohmann::json& manifest, const std::filesystem::path& folder);

}  // namespace tv
