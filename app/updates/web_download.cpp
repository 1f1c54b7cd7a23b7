#include "app/updates/web_download.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <stdio.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <system_error>

#include "app/shell/json_reader.h"
#include "app/updates/bundle_format.h"
#include "app/updates/bundle_unpack.h"

namespace tv {

namespace fs = std::filesystem;

namespace {

void remove_tree(const fs::path& path) {
    std::error_code ignored;
    fs::remove_all(path, ignored);
}

Result<std::string> fetch_archive(const WebBundleHost& host, HttpUrl url) {
    HttpBody got = http_get_body(
        update_request(std::move(url), host.updates, host.updates.web_download_timeout),
        kMaxBundleArchiveBytes, [](const HttpHead& head) {
            bool success = head.status >= 200 && head.status <= 299;
            bool too_large = head.content_length && *head.content_length > kMaxBundleArchiveBytes;
            return success && !too_large ? BodyAction::Read : BodyAction::Stop;
        });
    const HttpExchange& exchange = got.exchange;
    if (!exchange.head) return AppError::io("前端资源下载失败: " + exchange.failure.value_or(""));
    int status = exchange.head->status;
    if (status < 200 || status > 299) {
        return AppError::http("前端资源下载失败: HTTP " + http_status_text(status));
    }
    auto length = exchange.head->content_length;
    if ((length && *length > kMaxBundleArchiveBytes) || got.too_large) {
        return AppError::bad_request("前端资源包过大");
    }
    if (exchange.failure) return AppError::io("前端资源下载失败: " + *exchange.failure);
    return std::move(got.body);
}

// Empties the staging folder and makes it again; one that is still there after its removal
// would mix old files into the new bundle.
Result<void> fresh_staging(const fs::path& staging) {
    std::error_code error;
    fs::remove_all(staging, error);
    if (error) return AppError::io(os_error_text(error.value()));
    fs::create_directories(staging, error);
    if (error) return AppError::io(os_error_text(error.value()));
    return {};
}

// The manifest of the unpacked bundle: missing or not JSON leaves the staging folder for the
// next download of the version to remove.
Result<Json> read_manifest(const fs::path& staging) {
    auto text = read_text_file(staging / kBundleManifestFile);
    if (!text || !valid_utf8(*text)) {
        return AppError::bad_request("前端资源包缺少 web-manifest.json");
    }
    auto manifest = parse_json(*text);
    if (!manifest) return AppError::bad_request("web-manifest.json 格式不对");
    return manifest;
}

bool text_equals(const Json& object, std::string_view key, std::string_view expected) {
    if (!object.is_object()) return false;
    auto it = object.find(key);
    return it != object.end() && it->is_string() && it->get<std::string>() == expected;
}

Result<void> check_bundle(const WebBundleHost& host, const Json& manifest, const fs::path& staging,
                          std::string_view version) {
    if (!text_equals(manifest, "platform", app_flavor_id(host.product_name)) ||
        !text_equals(manifest, "version", version)) {
        return AppError::bad_request("前端资源包与当前软件不匹配");
    }
    if (auto verified = web_bundle_verify(manifest, staging); !verified) return verified;
    std::error_code error;
    if (!fs::is_regular_file(fs::symlink_status(staging / kBundleEntryPage, error))) {
        return AppError::bad_request("前端资源包缺少入口页");
    }
    return {};
}

// Puts the staging folder in the place of the version folder. An existing version folder is
// exchanged with it in one step (or moved aside and back where the file system cannot
// exchange), so that a failure never leaves the version without its old folder; the old content
// is removed afterwards.
Result<void> move_into_place(const fs::path& staging, const fs::path& folder) {
    if (::renameat2(AT_FDCWD, staging.c_str(), AT_FDCWD, folder.c_str(), RENAME_NOREPLACE) == 0) {
        return sync_folder(folder.parent_path());
    }
    if (errno != EEXIST && errno != EINVAL) return AppError::io(os_error_text(errno));
    if (::renameat2(AT_FDCWD, staging.c_str(), AT_FDCWD, folder.c_str(), RENAME_EXCHANGE) == 0) {
        remove_tree(staging);
        return sync_folder(folder.parent_path());
    }
    if (errno != EINVAL) return AppError::io(os_error_text(errno));
    fs::path aside = folder.parent_path() / (".replaced-" + folder.filename().string());
    remove_tree(aside);
    if (::rename(folder.c_str(), aside.c_str()) != 0 && errno != ENOENT) {
        return AppError::io(os_error_text(errno));
    }
    if (::rename(staging.c_str(), folder.c_str()) != 0) {
        int code = errno;
        ::rename(aside.c_str(), folder.c_str());
        return AppError::io(os_error_text(code));
    }
    remove_tree(aside);
    return sync_folder(folder.parent_path());
}

}  // namespace

Result<void> web_download(const WebBundleHost& host, std::string_view url,
                          std::string_view version) {
    auto allowed = update_url_allowed(url, host.updates);
    if (!allowed) return std::move(allowed).error();
    if (!web_bundle_version_follows_rule(version)) {
        return AppError::bad_request("前端包版本号不合法");
    }
    if (!web_bundle_version_matches(version, host.app_version)) {
        return AppError::bad_request("前端资源包与当前软件不匹配");
    }
    auto archive = fetch_archive(host, std::move(*allowed));
    if (!archive) return std::move(archive).error();
    auto web_dir = web_bundle_dir(host.app_data_folder);
    if (!web_dir) return std::move(web_dir).error();

    fs::path staging = *web_dir / (".staging-" + std::string(version));
    if (auto made = fresh_staging(staging); !made) return made;
    if (auto unpacked = web_bundle_unpack(*archive, staging); !unpacked) {
        remove_tree(staging);
        return unpacked;
    }
    archive->clear();
    auto manifest = read_manifest(staging);
    if (!manifest) return std::move(manifest).error();
    if (auto checked = check_bundle(host, *manifest, staging, version); !checked) {
        remove_tree(staging);
        return checked;
    }
    if (auto moved = move_into_place(staging, *web_dir / version); !moved) return moved;

    WebState state = web_state_load(host.app_data_folder);
    state.pending = std::string(version);
    return web_state_save(host.app_data_folder, state);
}

}  // namespace tv
