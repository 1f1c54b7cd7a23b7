#include "app/updates/web_serve.h"

#include <array>

#include "app/updates/bundle_format.h"
#include "app/updates/file_read.h"

namespace tv {

namespace {

struct Mime {
    std::string_view extension;
    std::string_view type;
};

constexpr std::array kMimeTypes{
    Mime{"js", "text/javascript; charset=utf-8"},
    Mime{"mjs", "text/javascript; charset=utf-8"},
    Mime{"css", "text/css; charset=utf-8"},
    Mime{"html", "text/html; charset=utf-8"},
    Mime{"json", "application/json; charset=utf-8"},
    Mime{"md", "text/plain; charset=utf-8"},
    Mime{"txt", "text/plain; charset=utf-8"},
    Mime{"svg", "image/svg+xml"},
    Mime{"png", "image/png"},
    Mime{"jpg", "image/jpeg"},
    Mime{"jpeg", "image/jpeg"},
    Mime{"gif", "image/gif"},
    Mime{"webp", "image/webp"},
    Mime{"ico", "image/x-icon"},
    Mime{"woff", "font/woff"},
    Mime{"woff2", "font/woff2"},
    Mime{"ttf", "font/ttf"},
    Mime{"otf", "font/otf"},
    Mime{"mp3", "audio/mpeg"},
    Mime{"wav", "audio/wav"},
    Mime{"mp4", "video/mp4"},
    Mime{"wasm", "application/wasm"},
};

constexpr std::string_view kHtmlType = "text/html; charset=utf-8";

// The path part of a request URI or path, without query and fragment; "/" when empty.
std::string_view request_path_of(std::string_view request) {
    if (auto scheme = request.find("://"); scheme != std::string_view::npos) {
        std::string_view rest = request.substr(scheme + 3);
        auto path = rest.find_first_of("/?#");
        request = path == std::string_view::npos ? std::string_view() : rest.substr(path);
    }
    request = request.substr(0, request.find_first_of("?#"));
    return request.empty() ? "/" : request;
}

WebResponse serve_bundle(const WebBundles& bundles, const std::string& version,
                         const std::string& path, std::string_view cache) {
    auto folder = web_bundle_version_valid(bundles.host().app_data_folder, version);
    if (!folder) return web_bundle_not_found();
    if (auto bytes = read_bundle_file(*folder, path)) {
        return web_bundle_response(200, mime_for_extension(path), cache, std::move(*bytes));
    }
    // A path without '.' is a route of the interface: its entry page answers it.
    if (path.find('.') != std::string::npos) return web_bundle_not_found();
    if (auto page = read_bundle_file(*folder, kBundleEntryPage)) {
        return web_bundle_response(200, kHtmlType, kCachePage, std::move(*page));
    }
    return web_bundle_not_found();
}

WebResponse serve_embedded(const std::string& path, std::string_view cache,
                           EmbeddedAssetTable table) {
    // The path is decoded already: the lookup must not decode it a second time.
    std::string_view key = path.find('.') != std::string::npos ? path : kBundleEntryPage;
    if (auto file = lookup_embedded_path(key, table)) {
        return web_bundle_response(200, file->content_type, cache, std::move(file->bytes));
    }
    if (key == kBundleEntryPage) return web_bundle_not_found();
    if (auto page = lookup_embedded_path(kBundleEntryPage, table)) {
        return web_bundle_response(200, page->content_type, kCachePage, std::move(page->bytes));
    }
    return web_bundle_not_found();
}

}  // namespace

std::string_view mime_for_extension(std::string_view path) {
    std::string ending(path.substr(path.rfind('.') + 1));
    for (char& c : ending) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    for (const Mime& mime : kMimeTypes) {
        if (mime.extension == ending) return mime.type;
    }
    return "application/octet-stream";
}

WebResponse web_bundle_response(int status, std::string_view content_type,
                                std::string_view cache_control, Bytes body) {
    return {status,
            {{"Content-Type", std::string(content_type)},
             {"Cache-Control", std::string(cache_control)}},
            std::move(body)};
}

WebResponse web_bundle_not_found() {
    constexpr std::string_view kBody = "not found";
    return web_bundle_response(404, "text/plain; charset=utf-8", kCacheNotFound,
                               Bytes(kBody.begin(), kBody.end()));
}

WebResponse web_bundle_serve(const WebBundles& bundles, std::string_view request,
                             EmbeddedAssetTable embedded) {
    auto path = web_bundle_request_path(request_path_of(request));
    if (!path) return web_bundle_not_found();
    std::string_view cache = path->ends_with(".html") ? kCachePage : kCacheImmutable;
    if (auto version = bundles.booted_version())
        return serve_bundle(bundles, *version, *path, cache);
    return serve_embedded(*path, cache, embedded);
}

}  // namespace tv
