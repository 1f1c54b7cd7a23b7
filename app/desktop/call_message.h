// The messages that cross the bridge: a call as the relay posts it, the origin rule for the
// application's commands, and the script that hands an event to the page.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace tv {

// The origin of the application's own pages.
inline constexpr std::string_view kAppScheme = "tvweb";
inline constexpr std::string_view kAppPageUri = "tvweb://localhost/";

struct CallMessage {
    std::string name;
    nlohmann::json args;  // an object; absent arguments are an empty object
    std::string page;     // the address of the calling page as the relay saw it
};

// Nothing when the text is not a call (not JSON, no name, arguments neither object nor absent).
std::optional<CallMessage> parse_call_message(std::string_view text);

// Whether an address lies at the application's origin, tvweb://localhost.
bool is_app_origin(std::string_view uri);
// Whether an address uses the application's scheme at all (any host).
bool is_app_scheme(std::string_view uri);

// The script, run in the bridge world, that delivers one event to the page's listeners.
std::string event_delivery_script(const std::string& event, const nlohmann::json& payload,
                                  std::optional<std::uint64_t> listener);

}  // namespace tv
