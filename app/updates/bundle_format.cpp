#include "app/updates/bundle_format.h"

#include <openssl/evp.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>

#include "app/config/url_decode.h"
#include "app/updates/file_read.h"

namespace tv {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kMaxVersionBytes = 32;
constexpr std::size_t kHashBuffer = 8192;

// The first three '.'-separated parts, joined again with '.'.
std::string_view first_three_parts(std::string_view version) {
    std::size_t end = 0;
    std::size_t from = 0;
    for (int part = 0; part < 3; ++part) {
        end = version.find('.', from);
        if (end == std::string_view::npos) return version;
        from = end + 1;
    }
    return version.substr(0, end);
}

// The SHA-256 of the bundle file as 64 lowercase hexadecimal digits, or nothing when it cannot be
// read.
std::optional<std::string> sha256_hex(const fs::path& folder, std::string_view relative) {
    BundleFile file = open_bundle_file(folder, relative);
    if (!file) return std::nullopt;
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(),
                                                                    EVP_MD_CTX_free);
    bool ok = context && EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr) == 1;
    unsigned char buffer[kHashBuffer];
    while (ok) {
        ssize_t got = ::read(file.fd(), buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) {
            ok = got == 0;
            break;
        }
        ok = EVP_DigestUpdate(context.get(), buffer, static_cast<std::size_t>(got)) == 1;
    }
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (!ok || EVP_DigestFinal_ex(context.get(), digest, &length) != 1) return std::nullopt;
    static constexpr char kHex[] = "0123456789abcdef";
    std::string hex;
    for (unsigned int i = 0; i < length; ++i) {
        hex += kHex[digest[i] >> 4];
        hex += kHex[digest[i] & 15];
    }
    return hex;
}

bool equal_ignoring_ascii_case(std::string_view a, std::string_view b) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [&](char x, char y) { return lower(x) == lower(y); });
}

}  // namespace

bool web_bundle_version_follows_rule(std::string_view version) {
    if (version.empty() || version.size() > kMaxVersionBytes) return false;
    bool digits_and_points = std::all_of(version.begin(), version.end(),
                                         [](char c) { return (c >= '0' && c <= '9') || c == '.'; });
    return digits_and_points && std::count(version.begin(), version.end(), '.') == 3;
}

bool web_bundle_version_matches(std::string_view version, std::string_view app_version) {
    return first_three_parts(version) == first_three_parts(app_version);
}

std::optional<std::string> web_bundle_normalize_path(std::string_view name) {
    std::string path;
    std::size_t start = 0;
    while (start <= name.size()) {
        std::size_t end = std::min(name.find('/', start), name.size());
        std::string_view part = name.substr(start, end - start);
        start = end + 1;
        if (part.empty() || part == ".") continue;
        // A NUL byte would end the name the system sees before the part the rule checked.
        if (part == ".." || part.find_first_of(std::string_view("\\:\0", 3)) != part.npos) {
            return std::nullopt;
        }
        if (!path.empty()) path += '/';
        path += part;
    }
    if (path.empty()) return std::nullopt;
    return path;
}

std::optional<std::string> web_bundle_request_path(std::string_view path) {
    std::string decoded = decode_url_path(path);
    if (decoded.empty() || decoded == "/") return std::string(kBundleEntryPage);
    return web_bundle_normalize_path(decoded);
}

bool web_bundle_folder_ready(const fs::path& folder, std::string_view version) {
    if (!open_bundle_file(folder, kBundleEntryPage)) return false;
    auto text = read_bundle_file(folder, kBundleManifestFile);
    if (!text) return false;
    nlohmann::json manifest = nlohmann::json::parse(*text, nullptr, false);
    if (!manifest.is_object()) return false;
    auto it = manifest.find("version");
    return it != manifest.end() && it->is_string() && it->get<std::string>() == version;
}

Result<void> web_bundle_verify(const nlohmann::json& manifest, const fs::path& folder) {
    if (!manifest.is_object()) return {};
    auto files = manifest.find("files");
    if (files == manifest.end() || !files->is_object()) return {};
    // The object keeps its keys in ascending byte order, the order the entries are checked in.
    for (const auto& [key, value] : files->items()) {
        auto path = web_bundle_normalize_path(key);
        if (!path) return AppError::bad_request("前端资源包路径不合法");
        std::string expected = value.is_string() ? value.get<std::string>() : std::string();
        auto actual = sha256_hex(folder, *path);
        if (!actual) return AppError::bad_request("前端资源包缺少文件");
        if (!equal_ignoring_ascii_case(*actual, expected)) {
            return AppError::bad_request("前端资源包校验失败");
        }
    }
    return {};
}

}  // namespace tv
