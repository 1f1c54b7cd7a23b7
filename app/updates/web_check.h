// The check for a new interface bundle: one that this application can take and does not have.
#pragma once

#include <string_view>

#include <nlohmann/json.hpp>

#include "app/updates/web_boot.h"

namespace tv {

// The offered version follows the bundle version rule, matches the application and differs
// from the current one byte for byte (a lower one included).
bool web_bundle_update_applicable(std::string_view app_version, std::string_view current,
                                  std::string_view offered);

// The body of `web_check`: {"available": false}, or the offer with "version", "downloadUrl" and
// "changelog". The current version is the state file's, else the application version + ".0".
Result<nlohmann::json> web_check(const WebBundleHost& host, std::string_view url);

}  // namespace tv
