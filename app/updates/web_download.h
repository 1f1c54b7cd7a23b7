// The download of an interface bundle: fetched whole into memory, checked, unpacked into the
// staging folder, moved into its own folder and recorded as pending for the next start.
#pragma once

#include <cstdint>
#include <string_view>

#include "app/updates/web_boot.h"

namespace tv {

// The most an archive may weigh, announced or received.
inline constexpr std::uint64_t kMaxBundleArchiveBytes = 31457280;

// The body of `web_download`. A version folder that already exists is exchanged with the new
// one in one step; files and folders are synced before `pending` names them. Callers run one
// download at a time.
Result<void> web_download(const WebBundleHost& host, std::string_view url,
                          std::string_view version);

}  // namespace tv
