#include "app/updates/update_url.h"

namespace tv {

UpdateSettings program_update_settings() {
    UpdateSettings settings;
    settings.hosts = {TV_UPDATE_API_HOST, TV_UPDATE_WEB_HOST};
    return settings;
}

Result<HttpUrl> update_url_allowed(std::string_view url, const UpdateSettings& settings) {
    AppError refused = AppError::bad_request(std::string(kUpdateUrlRefused));
    if (!url.starts_with("https://")) return refused;
    auto parsed = HttpUrl::parse(url);
    if (!parsed || parsed->has_user_info()) return refused;
    std::string host = parsed->host();
    for (char& c : host) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    for (const std::string& allowed : settings.hosts) {
        if (!host.empty() && host == allowed) return parsed;
    }
    return refused;
}

HttpGet update_request(HttpUrl url, const UpdateSettings& settings,
                       std::chrono::milliseconds timeout) {
    return {std::move(url), timeout, std::nullopt,
            [settings](std::string_view target) { return update_url_allowed(target, settings); },
            settings.http};
}

}  // namespace tv
