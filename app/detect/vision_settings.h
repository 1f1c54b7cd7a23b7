// The recognition service's settings, the user's own file "vision.json" in the storage folder:
// {"baseUrl": an https address ending "/vision", "key": 64 hexadecimal digits, optional
// "caFile": a PEM file trusted instead of the system's authorities}. Nothing is built in.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "app/net/http_client.h"

namespace tv {

using VisionKey = std::array<std::uint8_t, 32>;

struct VisionSettings {
    std::optional<std::string> base_url;  // unset when missing or malformed
    std::optional<VisionKey> vision_key;  // never logged or returned
    HttpSettings http;
};

// The settings in the file; a missing file gives none, and a malformed file or member gives
// none of that member with the reason in `warning`.
VisionSettings read_vision_settings(const std::filesystem::path& file, std::string& warning);

}  // namespace tv
