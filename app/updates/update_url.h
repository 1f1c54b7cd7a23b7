// Where updates may come from: the update service's two hosts over HTTPS, and the transport and
// time limits of its requests.
#pragma once

#include <array>
#include <chrono>
#include <string>
#include <string_view>

#include "app/net/http_client.h"
#include "app/shell/app_error.h"

namespace tv {

inline constexpr std::string_view kUpdateUrlRefused = "不允许的更新地址";

struct UpdateSettings {
    // The service's API host and web host in lower case; an empty one allows nothing.
    std::array<std::string, 2> hosts;
    HttpSettings http;
    std::chrono::milliseconds check_timeout{15000};
    std::chrono::milliseconds web_check_timeout{10000};
    std::chrono::milliseconds web_download_timeout{120000};
    std::chrono::milliseconds installer_timeout{600000};
};

// The hosts this build was configured with.
UpdateSettings program_update_settings();

// The address parsed as the request will use it, when it begins "https://", carries no user
// information and its host, ASCII lower-cased, equals one of the two hosts; else BadRequest
// "不允许的更新地址".
Result<HttpUrl> update_url_allowed(std::string_view url, const UpdateSettings& settings);

// A GET of an allowed address under the settings; redirects pass the same check.
HttpGet update_request(HttpUrl url, const UpdateSettings& settings,
                       std::chrono::milliseconds timeout);

}  // namespace tv
