#include "app/schemes/scheme_presets.h"

#include <algorithm>
#include <optional>
#include <set>

#include "app/schemes/scheme_file.h"
#include "app/shell/json_reader.h"
#include "app/shell/log.h"

namespace tv {

namespace {

constexpr const char* kManifest = ".builtin.json";

// The manifest's one member must be an array of strings, given once.
JsonMemberCheck manifest_check() {
    return [given = false](const std::string& key,
                           const Json* value) mutable -> std::optional<std::string> {
        if (key != "deleted") return std::nullopt;
        if (!value) {
            if (given) return "duplicate field `deleted`";
            given = true;
            return std::nullopt;
        }
        if (!value->is_array()) {
            return "invalid type: " + json_unexpected_text(*value) + ", expected a sequence";
        }
        for (const Json& id : *value) {
            if (!id.is_string()) {
                return "invalid type: " + json_unexpected_text(id) + ", expected a string";
            }
        }
        return std::nullopt;
    };
}

bool entry_exists(const std::filesystem::path& path) {
    std::error_code error;
    return std::filesystem::symlink_status(path, error).type() !=
           std::filesystem::file_type::not_found;
}

Result<void> create_folder(const std::filesystem::path& folder) {
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) return fs_error(error);
    return {};
}

}  // namespace

bool is_builtin_preset(const std::filesystem::path& presets, std::string_view id) {
    if (id.find('\0') != std::string_view::npos) return false;
    std::error_code error;
    return std::filesystem::is_regular_file(scheme_file_path(presets, id), error);
}

std::vector<std::string> read_builtin_manifest(const std::filesystem::path& schemes) {
    auto text = read_text_file(schemes / kManifest);
    if (!text || !valid_utf8(*text)) return {};
    auto manifest = parse_json(*text, manifest_check());
    if (manifest && !manifest->is_object()) {
        manifest = AppError::storage("invalid type: " + json_unexpected_text(*manifest) +
                                     ", expected a map");
    }
    if (!manifest) {
        log_warn("内置方案清单损坏，按未删除处理: " + manifest.error().text());
        return {};
    }
    auto deleted = manifest->find("deleted");
    if (deleted == manifest->end()) return {};
    return deleted->get<std::vector<std::string>>();
}

Result<void> write_builtin_manifest(const std::filesystem::path& schemes,
                                    const std::vector<std::string>& deleted) {
    if (auto created = create_folder(schemes); !created) return created;
    return write_pretty_json_file(schemes / kManifest, Json{{"deleted", deleted}});
}

Result<void> mark_builtin_deleted(const std::filesystem::path& schemes, std::string_view id) {
    std::vector<std::string> deleted = read_builtin_manifest(schemes);
    if (std::find(deleted.begin(), deleted.end(), id) == deleted.end()) {
        deleted.emplace_back(id);
    }
    return write_builtin_manifest(schemes, deleted);
}

Result<int> sync_builtin_schemes(const std::filesystem::path& presets,
                                 const std::filesystem::path& schemes) {
    std::error_code error;
    if (!std::filesystem::is_directory(presets, error)) return 0;
    if (auto created = create_folder(schemes); !created) return std::move(created).error();
    std::vector<std::string> deleted = read_builtin_manifest(schemes);

    std::vector<std::filesystem::path> files;
    std::filesystem::directory_iterator it(presets, error);
    if (error) return fs_error(error);
    for (; it != std::filesystem::directory_iterator(); it.increment(error)) {
        if (error) break;
        if (it->path().extension() == ".json") files.push_back(it->path());
    }
    std::sort(files.begin(), files.end(), [](const auto& a, const auto& b) {
        return a.filename().native() < b.filename().native();
    });

    int copied = 0;
    std::set<std::string> seen;
    for (const auto& file : files) {
        std::string stem = file.stem().native();
        if (stem.empty() || !valid_utf8(stem)) {
            log_warn("内置方案文件名无效已跳过: " + file.string());
            continue;
        }
        if (stem == kGenericId || stem == kGenericName) {
            log_warn("内置方案不能占用通用方案文件名: " + file.string());
            continue;
        }
        if (!seen.insert(stem).second) continue;
        if (std::find(deleted.begin(), deleted.end(), stem) != deleted.end()) continue;
        if (entry_exists(scheme_file_path(schemes, stem))) continue;
        auto value = read_json_file(file);
        if (!value) {
            log_warn("内置方案 JSON 无效已跳过 " + file.string() + ": " + value.error().text());
            continue;
        }
        if (value->is_object()) {
            (*value)["id"] = stem;
            (*value)["name"] = stem;
        }
        if (auto valid = validate_scheme(*value); !valid) {
            log_warn("内置方案格式无效已跳过 " + file.string() + ": " + valid.error().text());
            continue;
        }
        if (auto written = write_scheme_file(schemes, *value); !written) {
            return std::move(written).error();
        }
        ++copied;
    }
    if (auto written = write_builtin_manifest(schemes, deleted); !written) {
        return std::move(written).error();
    }
    return copied;
}

Result<int> restore_builtin_schemes(const std::filesystem::path& presets,
                                    const std::filesystem::path& schemes) {
    if (auto created = create_folder(schemes); !created) return std::move(created).error();
    if (!read_builtin_manifest(schemes).empty()) {
        if (auto written = write_builtin_manifest(schemes, {}); !written) {
            return std::move(written).error();
        }
    }
    return sync_builtin_schemes(presets, schemes);
}

}  // namespace tv
