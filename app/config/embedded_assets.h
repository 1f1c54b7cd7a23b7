// The interface files carried inside the executable: a read-only table of Brotli streams keyed by
// their path in the built interface folder ("/index.html", "/assets/..."). The build generates the
// table; lookups decompress afresh into a buffer the caller owns.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tv {

struct EmbeddedAsset {
    std::string_view key;   // "/" + path in the built folder, compared exactly
    std::string_view data;  // the whole file as one Brotli stream
};

using EmbeddedAssetTable = std::span<const EmbeddedAsset>;

// The generated table, sorted by key in byte order.
EmbeddedAssetTable embedded_asset_table();

using Bytes = std::vector<std::uint8_t>;

// The decompressed file under exactly this key, or nothing.
// Every lookup searches `table`, the generated one unless a test hands its own.
std::optional<Bytes> find_embedded_file(std::string_view key,
                                        EmbeddedAssetTable table = embedded_asset_table());

struct EmbeddedFile {
    std::string key;
    Bytes bytes;
    std::string content_type;
};

// A path whose percent escapes are already decoded, turned into a key ("/" + its parts; the empty
// path names "index.html") and looked up with the fallbacks: the key, key + ".html",
// key + "/index.html", then "/index.html". Nothing only when the entry page is missing.
std::optional<EmbeddedFile> lookup_embedded_path(std::string_view decoded_path,
                                                 EmbeddedAssetTable table = embedded_asset_table());

// The same for a path taken from a request URL: percent escapes are decoded first.
std::optional<EmbeddedFile> resolve_embedded_path(
    std::string_view request_path, EmbeddedAssetTable table = embedded_asset_table());

}  // namespace tv
