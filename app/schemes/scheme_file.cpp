#include "app/schemes/scheme_file.h"

#include <algorithm>
#include <array>

#include "app/shell/exe_dir.h"
#include "app/shell/json_reader.h"
#include "app/shell/json_writer.h"
#include "app/shell/replace_file.h"
#include "app/shell/unicode_space.h"

namespace tv {

namespace {

bool is_replaced(char32_t c) {
    return c <= 0x1F || (c >= 0x7F && c <= 0x9F) ||
           std::u32string_view(U"\"*/:<>?\\|").find(c) != std::u32string_view::npos;
}

bool is_edge_filler(char32_t c) {
    return c == U' ' || c == U'-' || c == U'.';
}

// The text is valid UTF-8 (it comes from a JSON string).
std::u32string decode(std::string_view text) {
    std::u32string out;
    for (std::size_t i = 0; i < text.size();) {
        auto c = static_cast<unsigned char>(text[i]);
        int extra = c < 0x80 ? 0 : c < 0xE0 ? 1 : c < 0xF0 ? 2 : 3;
        char32_t value = extra == 0 ? c : c & (0x3F >> extra);
        for (int k = 1; k <= extra && i + k < text.size(); ++k) {
            value = (value << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        }
        out += value;
        i += static_cast<std::size_t>(extra) + 1;
    }
    return out;
}

std::string encode(std::u32string_view text) {
    std::string out;
    for (char32_t c : text) append_utf8(out, c);
    return out;
}

std::string ascii_lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

bool is_device_name(std::string_view stem) {
    std::string lower = ascii_lower(stem);
    if (lower == "con" || lower == "prn" || lower == "aux" || lower == "nul") return true;
    return lower.size() == 4 && (lower.starts_with("com") || lower.starts_with("lpt")) &&
           lower[3] >= '1' && lower[3] <= '9';
}

}  // namespace

AppError fs_error(const std::error_code& error) {
    return AppError::io(os_error_text(error.value()));
}

std::filesystem::path schemes_dir() {
    return exe_dir() / "schemes";
}

std::filesystem::path scheme_file_path(const std::filesystem::path& folder, std::string_view id) {
    return folder / (std::string(id) + ".json");
}

std::string clean_scheme_name(std::string_view name) {
    std::u32string text = decode(trim_unicode_space(name));
    for (char32_t& c : text) {
        if (is_replaced(c)) c = U'-';
    }
    text.erase(text.begin(), std::find_if_not(text.begin(), text.end(), is_edge_filler));
    if (text.size() > 60) text.resize(60);
    while (!text.empty() && is_edge_filler(text.back())) text.pop_back();
    return encode(text);
}

std::string scheme_file_stem(std::string_view name) {
    std::string stem = clean_scheme_name(name);
    if (ascii_lower(stem) == kGenericId || stem == kGenericName || is_device_name(stem)) return {};
    return stem;
}

Result<void> check_scheme_id(std::string_view id) {
    if (id.empty() || id.find_first_of(std::string_view("/\\\0", 3)) != std::string_view::npos ||
        id.find("..") != std::string_view::npos) {
        return AppError::bad_request("方案 id 不合法");
    }
    return {};
}

std::string scheme_id_of(const Json& value) {
    if (!value.is_object()) return {};
    auto id = value.find("id");
    return id != value.end() && id->is_string() ? id->get<std::string>() : std::string();
}

Result<void> validate_scheme(const Json& value) {
    auto format = value.is_object() ? value.find("format") : value.end();
    if (!value.is_object() || format == value.end() || *format != "tolvane-scheme") {
        return AppError::bad_request("不是有效的连线方案文件");
    }
    auto version = value.find("version");
    if (version == value.end() || !version->is_number() || version->get<double>() != 1.0) {
        return AppError::bad_request("连线方案版本不支持");
    }
    if (scheme_id_of(value).empty()) return AppError::bad_request("方案缺少 id");
    return {};
}

void set_scheme_identity(Json& value, std::string_view stem) {
    if (!value.is_object()) return;
    value["id"] = stem;
    value["name"] = stem == kGenericId ? kGenericName : stem;
}

void strip_derived_keys(Json& value) {
    if (!value.is_object()) return;
    for (const char* key : {"builtin", "builtinHash", "userModified", "legacyId"}) {
        value.erase(key);
    }
}

Result<void> write_pretty_json_file(const std::filesystem::path& path, const Json& value) {
    auto text = pretty_json(value);
    if (!text) return std::move(text).error();
    // The temporary name starts with "." so that no listing takes it for a scheme.
    std::string temporary = ".";
    temporary += path.filename().string();
    temporary += ".tmp";
    return replace_file(path, *text, temporary);
}

Result<void> write_scheme_file(const std::filesystem::path& folder, const Json& value) {
    std::string id = scheme_id_of(value);
    if (auto checked = check_scheme_id(id); !checked) return checked;
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) return fs_error(error);
    return write_pretty_json_file(scheme_file_path(folder, id), value);
}

Json default_general_scheme() {
    return {
        {"actions",
         {{"autoRestart", {{"enabled", false}, {"templates", Json::array()}}},
          {"clickPoints", Json::array()},
          {"clickPointsEnabled", false}}},
        {"format", "tolvane-scheme"},
        {"id", kGenericId},
        {"move", {{"interactMode", "auto"}, {"pollInterval", 300}}},
        {"name", kGenericName},
        {"recognize", {{"mode", "stable"}}},
        {"sortNum", 0},
        {"version", 1},
        {"window", Json::object()},
    };
}

}  // namespace tv
