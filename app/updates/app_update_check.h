// The check for a newer application: the service's offer compared with the running version.
#pragma once

#include <compare>
#include <string_view>

#include <nlohmann/json.hpp>

#include "app/updates/update_url.h"

namespace tv {

// Compares '.'-separated versions piece by piece; a piece that is not a whole unsigned 32-bit
// number once trimmed (one leading '+' allowed) counts as 0, a missing one too.
std::strong_ordering compare_versions(std::string_view a, std::string_view b);

// The body of `updater_check`: {"available": false}, or the newer offer with "date", "body",
// "forceUpdate" and "files". `currentVersion` = `app_version` is added to the address's query.
Result<nlohmann::json> updater_check(std::string_view url, std::string_view app_version,
                                     const UpdateSettings& settings);

}  // namespace tv
