// The handler of the `tvweb` scheme: a request path in, a status, exactly two headers
// (Content-Type, then Cache-Control) and a body out. It serves the booted bundle's folder or,
// when no bundle was booted, the embedded interface files; every failure is a plain 404.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/config/embedded_assets.h"
#include "app/updates/web_boot.h"

namespace tv {

struct WebResponse {
    int status = 200;
    std::vector<std::pair<std::string, std::string>> headers;
    Bytes body;

    bool operator==(const WebResponse&) const = default;
};

inline constexpr std::string_view kCachePage = "no-cache";
inline constexpr std::string_view kCacheImmutable = "public, max-age=31536000, immutable";
inline constexpr std::string_view kCacheNotFound = "no-store";

// The Content-Type for the ending after the last '.' of a bundle-relative path (letters lowered);
// "application/octet-stream" for an unknown or empty ending.
std::string_view mime_for_extension(std::string_view path);

WebResponse web_bundle_response(int status, std::string_view content_type,
                                std::string_view cache_control, Bytes body);

// 404, "text/plain; charset=utf-8", "no-store", "not found".
WebResponse web_bundle_not_found();

// Answers one request. `request` is the request's URI ("tvweb://localhost/a.js?v=2") or its path
// ("/a.js"); only the path is used, its query and fragment dropped.
WebResponse web_bundle_serve(const WebBundles& bundles, std::string_view request,
                             EmbeddedAssetTable embedded = embedded_asset_table());

}  // namespace tv
