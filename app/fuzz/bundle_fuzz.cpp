// Interface bundles: request paths from pages and the manifest's file names. A path that passes
// the rule never climbs out of the bundle, and verification of any manifest ends in a verdict.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string_view>

#include <nlohmann/json.hpp>

#include "app/updates/bundle_format.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (auto path = tv::web_bundle_request_path(text)) {
        for (std::string_view rest = *path; !rest.empty();) {
            std::string_view part = rest.substr(0, rest.find('/'));
            if (part.empty() || part == "." || part == "..") __builtin_trap();
            rest.remove_prefix(std::min(rest.size(), part.size() + 1));
        }
    }
    auto manifest = nlohmann::json::parse(text, nullptr, false);
    if (!manifest.is_discarded()) {
        static const std::filesystem::path empty = std::filesystem::temp_directory_path();
        (void)tv::web_bundle_verify(manifest, empty / "no-bundle-here");
    }
    return 0;
}
