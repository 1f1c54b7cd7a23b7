#include "app/config/embedded_assets.h"

#include <brotli/decode.h>

#include <algorithm>

#include "app/config/content_type.h"
#include "app/config/url_decode.h"

namespace tv {

namespace {

const EmbeddedAsset* find_asset(EmbeddedAssetTable table, std::string_view key) {
    auto it =
        std::lower_bound(table.begin(), table.end(), key,
                         [](const EmbeddedAsset& a, std::string_view k) { return a.key < k; });
    if (it == table.end() || it->key != key) return nullptr;
    return &*it;
}

// Decodes one whole Brotli stream into a buffer that starts at the compressed size and grows.
std::optional<Bytes> decompress(std::string_view stream) {
    BrotliDecoderState* decoder = BrotliDecoderCreateInstance(nullptr, nullptr, nullptr);
    if (decoder == nullptr) return std::nullopt;
    Bytes out(std::max<std::size_t>(stream.size(), 64));
    std::size_t available_in = stream.size();
    auto next_in = reinterpret_cast<const std::uint8_t*>(stream.data());
    std::size_t produced = 0;
    BrotliDecoderResult result;
    do {
        if (produced == out.size()) out.resize(out.size() * 2);
        std::size_t available_out = out.size() - produced;
        std::uint8_t* next_out = out.data() + produced;
        result = BrotliDecoderDecompressStream(decoder, &available_in, &next_in, &available_out,
                                               &next_out, nullptr);
        produced = out.size() - available_out;
    } while (result == BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT);
    BrotliDecoderDestroyInstance(decoder);
    if (result != BROTLI_DECODER_RESULT_SUCCESS) return std::nullopt;
    out.resize(produced);
    return out;
}

// "/" + the parts of the path, split at '/' and '\', empty parts and "." dropped.
std::string key_of(std::string_view path) {
    std::string key;
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find_first_of("/\\", start);
        if (end == std::string_view::npos) end = path.size();
        std::string_view part = path.substr(start, end - start);
        if (!part.empty() && part != ".") {
            key += '/';
            key += part;
        }
        start = end + 1;
    }
    return key.empty() ? std::string("/index.html") : key;
}

std::optional<EmbeddedFile> load(EmbeddedAssetTable table, std::string key) {
    const EmbeddedAsset* asset = find_asset(table, key);
    if (asset == nullptr) return std::nullopt;
    auto bytes = decompress(asset->data);
    if (!bytes) return std::nullopt;
    std::string type(embedded_content_type(*bytes, key));
    return EmbeddedFile{std::move(key), std::move(*bytes), std::move(type)};
}

// The path after its trailing '/' was dropped and its escapes decoded.
std::optional<EmbeddedFile> lookup_decoded(EmbeddedAssetTable table, std::string_view path) {
    if (path.empty()) path = "index.html";
    if (path.starts_with('/')) path.remove_prefix(1);
    std::string key = key_of(path);
    for (std::string candidate : {key, key + ".html", key + "/index.html"}) {
        if (auto file = load(table, std::move(candidate))) return file;
    }
    return load(table, "/index.html");
}

}  // namespace

std::optional<Bytes> find_embedded_file(std::string_view key, EmbeddedAssetTable table) {
    const EmbeddedAsset* asset = find_asset(table, key);
    if (asset == nullptr) return std::nullopt;
    return decompress(asset->data);
}

std::optional<EmbeddedFile> lookup_embedded_path(std::string_view decoded_path,
                                                 EmbeddedAssetTable table) {
    if (decoded_path.ends_with('/')) decoded_path.remove_suffix(1);
    return lookup_decoded(table, decoded_path);
}

std::optional<EmbeddedFile> resolve_embedded_path(std::string_view request_path,
                                                  EmbeddedAssetTable table) {
    if (request_path.ends_with('/')) request_path.remove_suffix(1);
    return lookup_decoded(table, decode_url_path(request_path));
}

}  // namespace tv
