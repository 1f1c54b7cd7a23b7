#include "app/detect/vision_settings.h"

#include "app/shell/json_reader.h"

namespace tv {

namespace {

std::optional<VisionKey> decode_key(const std::string& hex) {
    auto digit = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    if (hex.size() != 64) return std::nullopt;
    VisionKey key;
    for (std::size_t i = 0; i < key.size(); ++i) {
        int high = digit(hex[2 * i]);
        int low = digit(hex[2 * i + 1]);
        if (high < 0 || low < 0) return std::nullopt;
        key[i] = static_cast<std::uint8_t>(high * 16 + low);
    }
    return key;
}

bool valid_base(const std::string& url) {
    if (!url.starts_with("https://") || !url.ends_with("/vision")) return false;
    auto parsed = HttpUrl::parse(url);
    return parsed && !parsed->host().empty() && !parsed->has_user_info();
}

}  // namespace

VisionSettings read_vision_settings(const std::filesystem::path& file, std::string& warning) {
    VisionSettings settings;
    std::error_code error;
    if (!std::filesystem::exists(file, error)) return settings;
    auto json = read_json_file(file);
    if (!json || !json->is_object()) {
        warning = "vision.json: " + (json ? std::string("not an object") : json.error().message);
        return settings;
    }
    auto text = [&](const char* key) -> std::optional<std::string> {
        auto it = json->find(key);
        if (it == json->end() || !it->is_string()) return std::nullopt;
        return it->get<std::string>();
    };
    std::vector<std::string> bad;
    if (auto base = text("baseUrl"); base && valid_base(*base)) {
        settings.base_url = *base;
    } else {
        bad.push_back("baseUrl");
    }
    if (auto key = text("key")) settings.vision_key = decode_key(*key);
    if (!settings.vision_key) bad.push_back("key");
    if (auto ca = text("caFile")) settings.http.ca_file = *ca;
    for (const std::string& name : bad) {
        warning += (warning.empty() ? "vision.json: missing or malformed " : ", ") + name;
    }
    return settings;
}

}  // namespace tv
