// The download of an offered application update: resumed from the partial file of an earlier
// try, reported to the interface as "app_updater" events, checked and handed to the desktop's
// package installer, after which the application ends so that it can be replaced.
#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "app/shell/app_handle.h"
#include "app/updates/web_boot.h"

namespace tv {

inline constexpr std::string_view kUpdateFilePrefix = "tolvane-chess-update-";
inline constexpr std::chrono::seconds kInstallerRemovalDelay{30};

// $XDG_CACHE_HOME (else ~/.cache) + "/com.tolvane.jieqi.desktop/updates"; empty when neither
// is known.
std::filesystem::path program_update_folder();

// Deletes the files of the folder whose names begin with the update file prefix and end with
// ".deb" or ".part", except the two named; failures are ignored.
void remove_stale_update_files(const std::filesystem::path& folder, std::string_view keep1,
                               std::string_view keep2);

// The body of `updater_download`: {"ok": true, "path"} once the package installer has it and
// the exit has been asked for.
Result<nlohmann::json> download_update_installer(const WebBundleHost& host, AppHandle& app,
                                                 std::string_view url, std::string_view version);

}  // namespace tv
